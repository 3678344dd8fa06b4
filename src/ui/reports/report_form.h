#pragma once

#include "reports/report_def.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimer;

namespace tavomi {

class DataGrid;
class GoodsQuickSearch;
class ReportChart;

// The one form of every report and analysis: the filter panel its descriptor names, then either
// straight to the print preview (the document reports) or a grid with footer totals, title-click
// sort, export, print and a chart beside it.
class ReportForm : public QDialog
{
    Q_OBJECT
public:
    ReportForm(const reports::ReportDef &def, QWidget *parent = nullptr);

    const reports::ReportDef &descriptor() const { return m_def; }
    // The panel as it stands.
    reports::ReportParams params() const;
    // "开始汇总报表" / "刷新下面条件记录" / "开始汇总".
    void run();
    // "打印预览": runs first, then the type's template.
    void printPreview();
    // "导出EXCEL".
    void exportGrid();
    // "设计明细表" / "设计汇总表".
    void designTemplate(bool detail);
    // A click on one of the sort choices of the document reports.
    void chooseSort(int choice);

    DataGrid *grid() const { return m_grid; }
    ReportChart *chart() const { return m_chart; }
    GoodsQuickSearch *goodsSearch() const { return m_goodsSearch; }
    QLabel *heading() const { return m_heading; }
    // How often the report ran (tests).
    int runs() const { return m_runs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel(QLayout *layout);
    void connectReruns();
    void typeChanged();
    void choosePartner();
    void showGridRows(const reports::ReportRun &run);
    void showPreview(const reports::Query &rows);
    bool refuseBrackets();

    const reports::ReportDef &m_def;
    reports::ReportParams m_sort; // the sort columns the choices have set
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_goods = nullptr;
    QLineEdit *m_partner = nullptr;
    QRadioButton *m_allPartners = nullptr;
    QRadioButton *m_somePartners = nullptr;
    QWidget *m_partnerBox = nullptr;
    QComboBox *m_warehouse = nullptr;
    QComboBox *m_salesperson = nullptr;
    QComboBox *m_area = nullptr;
    QComboBox *m_street = nullptr;
    QRadioButton *m_weighted = nullptr;
    QRadioButton *m_fifo = nullptr;
    QRadioButton *m_detail = nullptr;
    QRadioButton *m_summary = nullptr;
    QList<QRadioButton *> m_sortChoices;
    QLabel *m_heading = nullptr;
    QPushButton *m_runButton = nullptr;
    DataGrid *m_grid = nullptr;
    ReportChart *m_chart = nullptr;
    GoodsQuickSearch *m_goodsSearch = nullptr;
    QTimer *m_typing = nullptr;
    bool m_ran = false;
    int m_runs = 0;
};

} // namespace tavomi
