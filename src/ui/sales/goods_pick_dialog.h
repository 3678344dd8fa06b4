#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tavomi {

// The front counter's goods picker: a search box and the active goods it finds (编码, 速记码,
// 品名, 售价, 批价). Enter or a double click takes the current goods; Ctrl+click marks several and
// "<<导入商品" takes the marked ones.
class PosGoodsPicker : public QDialog
{
    Q_OBJECT
public:
    explicit PosGoodsPicker(const QString &text, QWidget *parent = nullptr);

    // The goods codes taken, in order.
    QStringList chosen() const { return m_chosen; }
    void search(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeCurrent();
    void takeMarked();
    void toggleMark(int row);

    QLineEdit *m_search;
    QTableWidget *m_list;
    QLabel *m_more;
    QStringList m_marked;
    QStringList m_chosen;
};

} // namespace tavomi
