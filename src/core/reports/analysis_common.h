#pragma once

#include "reports/report_def.h"

namespace tavomi::reports {

// What the analyses share: their panel texts, their per-connection results and the conditions
// on the bills they read.

inline const QString kWaitText = QStringLiteral("正在处理数据 请稍后......");
inline const QString kFuzzyGoodsText =
    QStringLiteral("如果你要模糊汇总商品，请先将商品的(中括号)[  ]和括号里面的内容删除再进行商品汇总!");
inline const QString kFuzzyGoodsTitle = QStringLiteral("模糊汇总商品");

// An analysis with the shared panel texts; the caller adds its filters, columns and query.
ReportDef analysis(const QString &form, const QString &caption, const QString &permission, const QString &exportTitle);
// The customer or supplier subset group ("统计全部客户" / "汇总部分客户").
void partnerSubset(ReportDef &d, PartnerSide side);

// The per-connection result of a report: one column per grid column, except the goods columns
// (单位 …), which are looked up in 商品 by 编码 when the rows are shown (the result keeps 编码).
ResultTable resultFor(const QString &name, const QList<ReportColumn> &columns, const QStringList &goodsColumns);
// A build that fills the report's result from the select (its columns those of the result, in
// order) and shows it.
std::function<Query(Session &, const ReportParams &)> keptIn(const QString &resultName, const QList<ReportColumn> &columns,
                                                             std::function<Query(Session &, const ReportParams &)> select,
                                                             const QStringList &goodsColumns = {QStringLiteral("单位")});
// Rows x whose goods exists: the analyses leave out lines of goods deleted since.
// (An IN on the goods' code index is a plain look-up; a correlated exists() costs SQLite a
// subroutine call per row as well.)
inline const QString kGoodsExists = QStringLiteral(" where x.编码 in (select 编码 from 商品)");

// Lines l of goods given away or received free: an amount of 0. The redundant first term lets
// the engine find them through the small index of lines of an amount of 0 or less.
inline const QString kFreeLines = QStringLiteral("l.金额<=0 and l.金额=0");

// Audited bills of master m and lines l dated in the range, with the goods filter on l.品名.
Conditions billConditions(Session &s, const ReportParams &p);
// The sales filters of the panel on 销售主 m: salesperson, the customer's area and street (only
// when set: a sale whose customer row is missing, such as a POS sale, still counts otherwise),
// and the customer name when only some customers are summed.
void addSalesFilters(Conditions &c, const ReportParams &p);
// The supplier name on 进货主 m when only some suppliers are summed.
void addSupplierSubset(Conditions &c, const ReportParams &p);

// A partner's summary: its bills' lines grouped per partner, goods name and code, with the returns
// and the give-aways (lines of an amount of 0 or less) of the same partner and goods in the range
// beside each group. Columns: name, 品名, 编码, the two sums, 退货数量, 退货金额, 赠送数量.
struct PartnerSummary
{
    QString partner;     // the masters' partner column: m.客户名称
    QString name;        // its column in the result: 客户名称
    QString billsFrom;   // " from 销售主 m join 销售子 l on l.单号=m.单号"
    QString returnsFrom;
    QString quantity;    // 销售数量
    QString amount;      // 销售金额
};
// bills: the conditions on the summed lines (amount above 0 and the panel's filters).
Query partnerSummary(Session &s, const PartnerSummary &d, const Conditions &bills, const ReportParams &p);

// Cost of a group: its quantity times the recorded unit cost, or times the weighted purchase
// price of its goods name (alias w, joined with weightedJoin).
QString costExpression(const ReportParams &p, const QString &quantity, const QString &recordedUnitCost);
QString weightedJoin(const ReportParams &p, const QString &nameColumn);

} // namespace tavomi::reports
