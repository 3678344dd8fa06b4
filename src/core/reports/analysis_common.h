#pragma once

#include "reports/aggregator.h"
#include "reports/report_def.h"

namespace tavomi::reports {

// What the analyses share: their panel texts, the conditions on the bills they read and the
// column rules of their costs.

inline const QString kWaitText = QStringLiteral("正在处理数据 请稍后......");
inline const QString kFuzzyGoodsText =
    QStringLiteral("如果你要模糊汇总商品，请先将商品的(中括号)[  ]和括号里面的内容删除再进行商品汇总!");
inline const QString kFuzzyGoodsTitle = QStringLiteral("模糊汇总商品");

// An analysis with the shared panel texts; the caller adds its filters, columns and plan.
ReportDef analysis(const QString &form, const QString &caption, const QString &permission, const QString &exportTitle);
// The customer or supplier subset group ("统计全部客户" / "汇总部分客户").
void partnerSubset(ReportDef &d, PartnerSide side);

// Lines l of goods given away or received free: an amount of 0. The redundant first term lets
// the engine find them through the small index of lines of an amount of 0 or less.
inline const QString kFreeLines = QStringLiteral("l.金额<=0 and l.金额=0");

// Audited bills of master m and lines l dated in the range, with the goods filter on l.品名.
Conditions billConditions(Session &s, const ReportParams &p);
// Audited bills of master m dated in the range, nothing else.
Conditions auditedInRange(Session &s, const ReportParams &p);
// The sales filters of the panel on 销售主 m: salesperson, the customer's area and street (only
// when set: a sale whose customer row is missing, such as a POS sale, still counts otherwise),
// and the customer name when only some customers are summed.
void addSalesFilters(Conditions &c, const ReportParams &p);
// The supplier name on 进货主 m when only some suppliers are summed.
void addSupplierSubset(Conditions &c, const ReportParams &p);

// "select <columns> <from><where>".
Query linesOf(const QString &columns, const QString &from, const Conditions &c);

// A partner's summary: its bills' lines per partner, goods name and code (sums in slots 0 and 1),
// with the returns (slots 2, 3) and the give-aways (lines of an amount of 0 or less, slot 4) of
// the same partner and goods code in the range beside each group. Columns: name, 品名, 编码,
// 单位, the two sums, 退货数量, 退货金额, 赠送数量.
struct PartnerSummary
{
    QString partner;     // the masters' partner column: m.客户名称
    QString billsFrom;   // " from 销售主 m join 销售子 l on l.单号=m.单号"
    QString returnsFrom;
};
// bills: the conditions on the summed lines (amount above 0 and the panel's filters).
AnalysisPlan partnerSummary(Session &s, const PartnerSummary &d, const Conditions &bills, const ReportParams &p);

// Cost of a group: its quantity (a sum) times the recorded unit cost (the number key), or times
// the weighted purchase price of its goods name (a text key).
ColumnRule costRule(const ReportParams &p, int quantitySlot, int nameKey);
// earlier[amount] − earlier[cost], to 3 decimals (halves away from zero).
ColumnRule profitRule(int amountColumn, int costColumn);
// earlier[profit] × 100 ÷ earlier[amount], to 3 decimals; empty when the amount is 0.
ColumnRule marginRule(int profitColumn, int amountColumn);

} // namespace tavomi::reports
