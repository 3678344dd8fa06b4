#pragma once

#include <QFrame>

class QLineEdit;
class QTableWidget;

namespace tavomi {

// The goods quick search of the report forms: a panel over the form with the prompt, a text
// field, "开始查找" and the goods found (编码, 品名, 批价, 售价). Double-click or Enter on a goods
// hands its name on and hides the panel; Esc or leaving the panel hides it.
class GoodsQuickSearch : public QFrame
{
    Q_OBJECT
public:
    explicit GoodsQuickSearch(QWidget *form);

    // Shows the panel under the anchor with every goods not discontinued, the text field focused.
    void open(QWidget *anchor);
    // Searches by the shape of the text.
    void search();
    // Takes the goods of the row: emits chosen with its name and hides.
    void choose(int row);

    QLineEdit *textField() const { return m_text; }
    QTableWidget *table() const { return m_table; }

Q_SIGNALS:
    void chosen(const QString &goodsName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QString &text);
    QLineEdit *m_text;
    QTableWidget *m_table;
};

} // namespace tavomi
