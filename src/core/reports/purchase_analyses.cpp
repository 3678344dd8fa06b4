// The supplier purchase summary with returns, and the value of goods received free.
#include "reports/analysis_common.h"

#include "common/session.h"

namespace tavomi::reports {

namespace {

using V = ValueKind;

// The receipts' header and line tables joined on the bill number as m and l; the conditions below
// name their columns through these aliases, so any statement using them must keep the same
// aliases.
const QString kReceiptsFrom = QStringLiteral(" from 进货主 m join 进货子 l on l.单号=m.单号");

// Rows start from the supplier's purchases; returns and free goods of the same supplier and
// goods in the range are added beside them.
AnalysisPlan supplierSummary(Session &s, const ReportParams &p)
{
    // The bill conditions, narrowed to lines with a positive amount and, when the supplier subset
    // is chosen, to the matching suppliers.
    Conditions bought = billConditions(s, p);
    bought.add(QStringLiteral("l.金额>0"));
    addSupplierSubset(bought, p);
    // The partner column, the receipts' from clause and the returns' from clause, which joins its
    // tables with the same aliases m and l as kReceiptsFrom.
    const PartnerSummary d{QStringLiteral("m.公司名"), kReceiptsFrom, QStringLiteral(" from 退货主 m join 退货子 l on l.单号=m.单号")};
    return partnerSummary(s, d, bought, p);
}

// One row per supplier, goods, day and recorded price; the free quantity valued at the price
// recorded on the line or at the weighted purchase price.
AnalysisPlan purchasePromotion(Session &s, const ReportParams &p)
{
    Conditions c = billConditions(s, p);
    c.add(kFreeLines);
    addSupplierSubset(c, p);
    AnalysisPlan a;
    LineSource lines;
    // Six selected columns: supplier, date, code and name are the four texts, then the recorded
    // price and the quantity.
    lines.lines = linesOf(QStringLiteral("m.公司名,m.日期,l.编码,l.品名,l.原进价,l.数量"), kReceiptsFrom, c);
    lines.texts = 4;
    lines.numberKey = true;
    lines.into = {0};
    // Index 2 of the key texts is l.编码; when the goods are known, the result maker looks the goods
    // up by it and drops groups whose goods are not in 商品.
    lines.codeKey = 2;
    a.sources = {lines};
    // Seven rules, one per entry of promotion.columns in the same order, since analysisPlan
    // appends the descriptor's fields by position: four key texts, the unit of the goods at key 2,
    // the summed quantity, and the promotion value from costRule.
    a.columns = {rule::keyText(0), rule::keyText(1), rule::keyText(2), rule::keyText(3), rule::goodsUnit(2), rule::sum(0), costRule(p, 0, 3)};
    // Weighted purchase prices are only asked for when the weighted cost basis is chosen.
    a.weightedPrices = p.cost == CostBasis::Weighted;
    return a;
}

} // namespace

QList<ReportDef> purchaseAnalyses()
{
    QList<ReportDef> out;
    ReportDef summary = analysis(QStringLiteral("Tfrm_gyshzb"), QStringLiteral("供应商进货汇总表"), QStringLiteral("采购报表汇总"),
                                 QStringLiteral("供应商进货汇总表"));
    summary.filters = GoodsFilter;
    // PartnerText only re-runs the report and is not a panel filter, so it appears here and not in
    // filters.
    summary.rerunOn = GoodsFilter | PartnerText;
    partnerSubset(summary, PartnerSide::Supplier);
    // The fifth member of 编码 and 赠送数量 is hidden: read but not shown. Only the four rows with a
    // fourth member of true get a footer total.
    summary.columns = {{QStringLiteral("供商名称"), QStringLiteral("供商名称")},
                       {QStringLiteral("品名"), QStringLiteral("品名")},
                       {QStringLiteral("编码"), QStringLiteral("编码"), V::Text, false, true},
                       {QStringLiteral("单位"), QStringLiteral("小单位")},
                       {QStringLiteral("进货数量"), QStringLiteral("进货数量[最小单位统计]"), V::Number, true},
                       {QStringLiteral("进货金额"), QStringLiteral("进货金额"), V::Amount, true},
                       {QStringLiteral("退货数量"), QStringLiteral("退货数量[最小单位统计]"), V::Number, true},
                       {QStringLiteral("退货金额"), QStringLiteral("退货金额"), V::Amount, true},
                       {QStringLiteral("赠送数量"), QStringLiteral("赠送促销数量"), V::Number, false, true}};
    summary.analysis = supplierSummary;
    // The chart's top defaults to 20, matching the title; the first bar, 进货金额, orders the
    // suppliers.
    summary.chart.title = QStringLiteral("供应商进货与退货金额（前20位）");
    summary.chart.category = QStringLiteral("供商名称");
    summary.chart.bars = {{QStringLiteral("进货金额"), QStringLiteral("进货金额")}, {QStringLiteral("退货金额"), QStringLiteral("退货金额")}};
    out << summary;

    ReportDef promotion = analysis(QStringLiteral("Tfrm_jhcxqk"), QStringLiteral("供商进货促销情况"), QStringLiteral("供商促销汇总"),
                                   QStringLiteral("供商进货促销情况"));
    promotion.filters = GoodsFilter | CostFilter;
    promotion.rerunOn = GoodsFilter | PartnerText | CostFilter;
    partnerSubset(promotion, PartnerSide::Supplier);
    // Because GoodsFilter is set, runReport refuses a goods text with a bracket using this message
    // instead of the default one.
    promotion.bracketText = kFuzzyGoodsText;
    promotion.bracketTitle = kFuzzyGoodsTitle;
    promotion.footerColumn = QStringLiteral("进货品名");
    // Must stay in step with the rule list in purchasePromotion: same count, same order.
    promotion.columns = {{QStringLiteral("公司名"), QStringLiteral("促销供应商")},
                         {QStringLiteral("日期"), QStringLiteral("进货日期")},
                         {QStringLiteral("编码"), QStringLiteral("编码")},
                         {QStringLiteral("进货品名"), QStringLiteral("进货品名")},
                         {QStringLiteral("单位"), QStringLiteral("小单位")},
                         {QStringLiteral("数量"), QStringLiteral("促销数量[最小单位统计]"), V::Number, true},
                         {QStringLiteral("促销金额"), QStringLiteral("促销金额"), V::Amount, true}};
    promotion.analysis = purchasePromotion;
    promotion.chart.title = QStringLiteral("供应商促销金额（前20位）");
    promotion.chart.category = QStringLiteral("公司名");
    promotion.chart.bars = {{QStringLiteral("促销金额"), QStringLiteral("促销金额")}};
    out << promotion;
    return out;
}

} // namespace tavomi::reports
