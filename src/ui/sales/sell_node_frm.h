#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavomi {

// The sales sites (销售站点设置): a list of 站点 with its fields below; "增加" and "修改" turn
// into "保存" while a site is entered, "取消" leaves that without writing.
class Tfrm_sell_node : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_sell_node(QWidget *parent = nullptr);

    void addPressed();
    void changePressed();
    void deletePressed();
    void cancelPressed();
    QTableWidget *list() const { return m_list; }

private:
    enum class Mode { Browse, Adding, Changing };
    void reload();
    void loadRow(int row);
    void setMode(Mode mode);

    QTableWidget *m_list;
    QLineEdit *m_name;        // Edit1
    QLineEdit *m_kind;        // Edit2
    QComboBox *m_warehouse;   // ComboBox1
    QLineEdit *m_remark;      // Edit3
    QPushButton *m_add;
    QPushButton *m_change;
    QPushButton *m_delete;
    Mode m_mode = Mode::Browse;
};

} // namespace tavomi
