#pragma once

#include "reports/aggregator.h"
#include "reports/analysis_result.h"
#include "reports/report_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavomi {
class Session;
}

namespace tavomi::reports {

// Which unit cost the gross-profit and promotion analyses use.
enum class CostBasis {
    Recorded, // "采用先进先出算法": the cost recorded on each line
    Weighted, // "采用加权平均算法": the weighted purchase price of the goods name
};

// What the filter panel of a report holds when it runs.
struct ReportParams
{
    QString from;             // yyyy-MM-dd, inclusive
    QString to;
    QString goods;            // 品名 contains
    QString partner;          // customer or supplier name contains
    bool somePartners = false; // "汇总部分客户": the partner text restricts the rows
    QString warehouse;        // warehouse column contains
    QString salesperson;      // 业务员 contains
    QString area;             // 客户.所处片区 contains
    QString street;           // 客户.所处街区 contains
    CostBasis cost = CostBasis::Recorded;
    bool detail = true;       // 明细 or 汇总
    QString detailSort = QStringLiteral("日期"); // line reports: the sort column of each type
    QString summarySort = QStringLiteral("品名");
};

// The filters a report's panel shows, and the ones whose change runs it again.
enum Filter : unsigned {
    GoodsFilter = 1,          // 商品名称 with the goods quick search
    PartnerFilter = 2,        // a partner name field that always applies
    PartnerSubset = 4,        // "统计全部…" / "汇总部分…" with the partner name field
    PartnerText = 8,          // (re-run only) the partner name text of the subset
    WarehouseFilter = 16,
    SalespersonFilter = 32,
    AreaFilter = 64,
    StreetFilter = 128,
    CostFilter = 256,
    TypeChoice = 512,         // 明细 / 汇总
    SortChoice = 1024,        // line reports: 品名, 商品编码, date, number
};

enum class PartnerSide { None, Customer, Supplier };

// How a column's values read.
enum class ValueKind {
    Text,
    Number, // quantities, rates: the general number form
    Amount, // money: two decimals
};

struct ReportColumn
{
    QString field;
    QString title;
    ValueKind kind = ValueKind::Text;
    bool sum = false;    // footer total
    bool hidden = false; // read but not shown
};

// A chart beside the grid: the rows grouped by one column, the largest first, the rest summed up.
struct ChartDef
{
    struct Series
    {
        QString field; // a column of the result
        QString name;  // the legend
    };
    QString title;
    QString category;       // the column whose values label the bars
    QList<Series> bars;     // the first one orders the categories
    QString rateName;       // a line on its own axis: numerator ÷ denominator × 100 per category
    QString rateNumerator;
    QString rateDenominator;
    int top = 20;           // categories shown; the rest become one "其它" bar (0: all)
    // The category is not a column of the result (业务员): the result's side totals, one per bar.
    bool side = false;

    bool enabled() const { return !category.isEmpty(); }
};

// What a report type (detail or summary) is called and printed with.
struct ReportType
{
    QString choice;      // the radio button
    QString heading;     // the heading label (order reports)
    QString exportTitle;
    QString templatePath; // zcfrf/…frf
};

// One report or analysis of the reports menu. One form shows every member from this.
struct ReportDef
{
    enum class Output {
        Preview, // straight to the print preview through its templates (the line reports)
        Grid,    // rows in a grid with footer totals, export and print or chart
    };

    QString form;        // Tfrm_spjytj
    QString caption;     // 客户销售毛利核算
    QString permission;  // checked before the form opens
    Output output = Output::Grid;
    unsigned filters = 0;
    unsigned rerunOn = 0; // filters whose change runs the report again
    PartnerSide partner = PartnerSide::None;

    // Texts of the panel.
    QString fromCaption = QStringLiteral("起始日期");
    QString toCaption = QStringLiteral("至");
    QString goodsCaption = QStringLiteral("商品名称");
    QString partnerCaption;   // 客户名称
    QString findPartnerText;  // 查找客户
    QString allPartnersText;  // 统计全部客户
    QString somePartnersText; // 汇总部分客户
    QString subsetTitle;      // 客户汇总性质
    QString warehouseCaption;
    QString runText = QStringLiteral("刷新下面条件记录");
    QStringList sortChoices;  // 品名, 商品编码, date, number
    ReportType detailType;
    ReportType summaryType;

    // Messages. A goods filter with a bracket is refused with bracketText (none when empty).
    QString bracketText = QStringLiteral("请先将商品的(中括号)[  ]和括号里面的内容删除后!再进行商品查询!");
    QString bracketTitle;
    QString emptyText = QStringLiteral("没有找到符合此条件的记录!");
    QString emptyTitle;       // the caption when empty
    QString waitText;         // the waiting note while it runs; empty: none

    QString exportTitle;
    QList<ReportColumn> columns;       // the grid (the summary grid when the type differs)
    QList<ReportColumn> detailColumns; // the detail grid, when it differs
    QString footerColumn;              // where "合计：" stands

    // Runs the report for these filters and returns the statement of its rows, each row one
    // line of the grid or of the printed report. It may fill a per-connection result first.
    std::function<Query(Session &, const ReportParams &)> build;
    // An analysis instead: the lines it reads and how it adds them up in memory (aggregator.h);
    // its result's columns are the descriptor's columns.
    std::function<AnalysisPlan(Session &, const ReportParams &)> analysis;

    ChartDef chart;

    bool has(Filter f) const { return (filters & f) != 0; }
    bool rerunsOn(Filter f) const { return (rerunOn & f) != 0; }
    const QList<ReportColumn> &columnsFor(bool detail) const
    {
        return detail && !detailColumns.isEmpty() ? detailColumns : columns;
    }
    const ReportType &type(bool detail) const { return detail ? detailType : summaryType; }
};

// Every report and analysis, in menu order.
const QList<ReportDef> &allReports();
const ReportDef *reportByForm(const QString &form);

// The members, by area (each file defines its own).
QList<ReportDef> lineReports();
QList<ReportDef> orderReports();
QList<ReportDef> salesAnalyses();
QList<ReportDef> purchaseAnalyses();
QList<ReportDef> stockAnalyses();

// A click on a sort choice of the line reports (0 品名, 1 商品编码, 2 the date, 3 the number):
// the first two sort both types, the others only the detail.
void chooseSort(ReportParams &params, int choice);

// A report run: the statement of its rows, or for an analysis the rows themselves.
struct ReportRun
{
    Query rows;
    AnalysisResultPtr result;

    bool isAnalysis() const { return result != nullptr; }
    operator const Query &() const { return rows; }
};

// The plan of an analysis for these filters, its result columns those of the descriptor.
AnalysisPlan analysisPlan(Session &session, const ReportDef &def, const ReportParams &params);

// Runs a report; a goods filter with a bracket is refused (Error carrying the member's text)
// before anything runs.
ReportRun runReport(Session &session, const ReportDef &def, const ReportParams &params);

} // namespace tavomi::reports
