/*
 * Declares the operation-log dialog, whose conditions, grid, notice and delete panel are child
 * widgets created in the constructor. query(), exportRows() and deleteRows() are the slots behind
 * its buttons. The accessors return those same widgets, so callers can set conditions and press
 * buttons without the mouse.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tavomi {

class DataGrid;

// "系统操作日志查询": the operation log by period, work number and category; export; deleting old rows.
class Tfrm_option_system_rz : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_option_system_rz(QWidget *parent = nullptr);

    // "刷新下面条件记录"
    void query();
    // "导出EXCEL"
    void exportRows();
    // "删 除" of the delete panel
    void deleteRows();

    DataGrid *grid() const { return m_grid; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QComboBox *workNumberCombo() const { return m_workNumber; }
    QComboBox *categoryCombo() const { return m_category; }
    QPushButton *deleteButton() const { return m_delete; }
    QGroupBox *deletePanel() const { return m_panel; }
    QDateEdit *deleteFromEdit() const { return m_deleteFrom; }
    QDateEdit *deleteToEdit() const { return m_deleteTo; }
    QComboBox *deleteWorkNumberCombo() const { return m_deleteWorkNumber; }
    QComboBox *deleteCategoryCombo() const { return m_deleteCategory; }

private:
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_workNumber;
    QComboBox *m_category;
    DataGrid *m_grid;
    QLabel *m_notice;
    // Disabled until query() finds at least one row, and query() never disables it again.
    QPushButton *m_delete;
    QGroupBox *m_panel;
    QDateEdit *m_deleteFrom;
    QDateEdit *m_deleteTo;
    QComboBox *m_deleteWorkNumber;
    QComboBox *m_deleteCategory;
};

} // namespace tavomi
