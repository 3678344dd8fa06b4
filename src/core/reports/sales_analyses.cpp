// Gross profit per customer and goods, per goods, the cost of goods given away, the customer
// sales summary with returns, and the sales of the salespeople.
#include "reports/analysis_common.h"

#include "common/session.h"

namespace tavomi::reports {

namespace {

using V = ValueKind;

const QString kSalesFrom = QStringLiteral(" from 销售主 m join 销售子 l on l.单号=m.单号");

// Sales lines of the panel's filters, whose amount satisfies the condition, per group.
Conditions salesLines(Session &s, const ReportParams &p, const QString &amountCondition)
{
    Conditions c = billConditions(s, p);
    c.add(amountCondition);
    addSalesFilters(c, p);
    return c;
}

// Gross profit per group: amount, quantity, cost per the cost basis, profit and margin to
// 3 decimals. With a customer the groups are per customer as well. The profit is rounded once,
// within the groups, and the margin read from it. The weighted price belongs to the goods name,
// one per name: grouping by it as well splits no group.
Query grossProfit(Session &s, const ReportParams &p, bool perCustomer)
{
    const Conditions c = salesLines(s, p, QStringLiteral("l.金额>0"));
    const bool weighted = p.cost == CostBasis::Weighted;
    const QString cost = costExpression(p, QStringLiteral("sum(l.数量)"), QStringLiteral("l.成本价"));
    const QString profit = roundSql(s, QStringLiteral("sum(l.金额)-%1").arg(cost), 3);
    const QString margin = roundSql(s, QStringLiteral("(x.毛利)*100/x.金额"), 3);
    QString inner = QStringLiteral("l.品名 as 品名,l.编码 as 编码,sum(l.数量) as 数量,sum(l.金额) as 金额,%1 as 成本价,%2 as 毛利")
                        .arg(cost, profit);
    QString group = QStringLiteral("l.品名,l.编码,l.成本价") + (weighted ? QStringLiteral(",w.加权价") : QString());
    QString outer = QStringLiteral("x.品名,x.编码,x.数量,x.金额,x.成本价,x.毛利");
    if (perCustomer) {
        inner.prepend(QStringLiteral("m.客户名称 as 客户名称,"));
        group.prepend(QStringLiteral("m.客户名称,"));
        outer.prepend(QStringLiteral("x.客户名称,"));
    }
    return {QStringLiteral("select %1,%2 from (select %3%4%5%6 group by %7) x%8")
                .arg(outer, margin, inner, kSalesFrom, weightedJoin(p, QStringLiteral("l.品名")), c.where(), group, kGoodsExists),
            c.values()};
}

Query promotionCost(Session &s, const ReportParams &p)
{
    const Conditions c = salesLines(s, p, kFreeLines);
    return {QStringLiteral("select x.客户名称,x.编码,x.品名,x.数量,%1 from "
                           "(select m.客户名称 as 客户名称,l.品名 as 品名,l.编码 as 编码,l.成本价 as 单位成本,sum(l.数量) as 数量%2%3 "
                           "group by m.客户名称,l.品名,l.编码,l.成本价) x%4")
                .arg(costExpression(p, QStringLiteral("x.数量"), QStringLiteral("x.单位成本")), kSalesFrom, c.where(),
                     weightedJoin(p, QStringLiteral("x.品名")) + kGoodsExists),
            c.values()};
}

// Rows start from the customer's sales; returns and give-aways of the same customer and goods
// in the range are added beside them.
Query customerSummary(Session &s, const ReportParams &p)
{
    const PartnerSummary d{QStringLiteral("m.客户名称"), QStringLiteral("客户名称"), kSalesFrom,
                           QStringLiteral(" from 销售退货主 m join 销售退货子 l on l.单号=m.单号"), QStringLiteral("销售数量"),
                           QStringLiteral("销售金额")};
    return partnerSummary(s, d, salesLines(s, p, QStringLiteral("l.金额>0")), p);
}

Query salespersonSales(Session &s, const ReportParams &p)
{
    const Conditions c = salesLines(s, p, QStringLiteral("l.金额>0"));
    return {QStringLiteral("select x.客户名称,x.品名,x.编码,x.数量,x.金额 from "
                           "(select m.客户名称 as 客户名称,l.品名 as 品名,l.编码 as 编码,sum(l.数量) as 数量,sum(l.金额) as 金额%1%2 "
                           "group by m.客户名称,l.品名,l.编码) x%3")
                .arg(kSalesFrom, c.where(), kGoodsExists),
            c.values()};
}

// The chart of the salespeople: the same sales per 业务员.
Query perSalesperson(Session &s, const ReportParams &p)
{
    const Conditions c = salesLines(s, p, QStringLiteral("l.金额>0"));
    return {QStringLiteral("select m.业务员,sum(l.金额)%1%2 and l.编码 in (select 编码 from 商品) group by m.业务员")
                .arg(kSalesFrom, c.where()),
            c.values()};
}

const ReportColumn kUnit{QStringLiteral("单位"), QStringLiteral("小单位")};
const ReportColumn kCodeHidden{QStringLiteral("编码"), QStringLiteral("编码"), V::Text, false, true};

QList<ReportColumn> profitColumns(bool perCustomer)
{
    QList<ReportColumn> c;
    if (perCustomer)
        c << ReportColumn{QStringLiteral("客户名称"), QStringLiteral("客户名称")};
    c << ReportColumn{QStringLiteral("品名"), QStringLiteral("品名")} << kCodeHidden << kUnit
      << ReportColumn{QStringLiteral("数量"), perCustomer ? QStringLiteral("销售数量[最小单位统计]") : QStringLiteral("数量"), V::Number, true}
      << ReportColumn{QStringLiteral("金额"), QStringLiteral("销售金额"), V::Amount, true}
      << ReportColumn{QStringLiteral("成本价"), perCustomer ? QStringLiteral("成本价") : QStringLiteral("成本金额"), V::Amount, true}
      << ReportColumn{QStringLiteral("毛利"), QStringLiteral("毛利"), V::Amount, true}
      << ReportColumn{QStringLiteral("毛利率"), QStringLiteral("毛利率%"), V::Number};
    return c;
}

ChartDef profitChart(const QString &category, const QString &title)
{
    ChartDef chart;
    chart.title = title;
    chart.category = category;
    chart.bars = {{QStringLiteral("毛利"), QStringLiteral("毛利")}};
    chart.rateName = QStringLiteral("毛利率%");
    chart.rateNumerator = QStringLiteral("毛利");
    chart.rateDenominator = QStringLiteral("金额");
    return chart;
}

} // namespace

QList<ReportDef> salesAnalyses()
{
    const unsigned panel = GoodsFilter | SalespersonFilter | AreaFilter;
    const unsigned rerun = GoodsFilter | SalespersonFilter | AreaFilter | CostFilter;
    QList<ReportDef> out;

    ReportDef byCustomer = analysis(QStringLiteral("Tfrm_spjytj"), QStringLiteral("客户销售毛利核算"), QStringLiteral("毛利核算"),
                                    QStringLiteral("客户销售毛利核算"));
    byCustomer.filters = panel | CostFilter;
    byCustomer.rerunOn = rerun;
    partnerSubset(byCustomer, PartnerSide::Customer);
    byCustomer.bracketText = kFuzzyGoodsText;
    byCustomer.bracketTitle = kFuzzyGoodsTitle;
    byCustomer.columns = profitColumns(true);
    byCustomer.build = keptIn(QStringLiteral("tmp_spjytj"), byCustomer.columns,
                              [](Session &s, const ReportParams &p) { return grossProfit(s, p, true); });
    byCustomer.chart = profitChart(QStringLiteral("客户名称"), QStringLiteral("客户毛利与毛利率（前20位）"));
    out << byCustomer;

    ReportDef byGoods = analysis(QStringLiteral("Tfrm_spxshs"), QStringLiteral("商品销售毛利核算"), QStringLiteral("毛利核算"),
                                 QStringLiteral("商品销售毛利核算"));
    byGoods.filters = panel | CostFilter;
    byGoods.rerunOn = rerun;
    byGoods.bracketText = kFuzzyGoodsText;
    byGoods.bracketTitle = kFuzzyGoodsTitle;
    byGoods.columns = profitColumns(false);
    byGoods.build = keptIn(QStringLiteral("tmp_spxshs"), byGoods.columns,
                           [](Session &s, const ReportParams &p) { return grossProfit(s, p, false); });
    byGoods.chart = profitChart(QStringLiteral("品名"), QStringLiteral("商品毛利与毛利率（前20位）"));
    out << byGoods;

    ReportDef promotion = analysis(QStringLiteral("Tfrm_spcxqk"), QStringLiteral("商品销售促销情况"), QStringLiteral("促销查询"),
                                   QStringLiteral("商品销售促销情况"));
    promotion.filters = panel | CostFilter;
    promotion.rerunOn = rerun;
    partnerSubset(promotion, PartnerSide::Customer);
    promotion.bracketText = kFuzzyGoodsText;
    promotion.bracketTitle = kFuzzyGoodsTitle;
    promotion.columns = {{QStringLiteral("客户名称"), QStringLiteral("客户名称")},
                         {QStringLiteral("编码"), QStringLiteral("编码")},
                         {QStringLiteral("品名"), QStringLiteral("品名")},
                         kUnit,
                         {QStringLiteral("数量"), QStringLiteral("促销数量[最小单位统计]"), V::Number, true},
                         {QStringLiteral("成本价"), QStringLiteral("促销成本金额"), V::Amount, true}};
    promotion.build = keptIn(QStringLiteral("tmp_spcxqk"), promotion.columns, promotionCost);
    promotion.chart.title = QStringLiteral("促销成本金额（前20位商品）");
    promotion.chart.category = QStringLiteral("品名");
    promotion.chart.bars = {{QStringLiteral("成本价"), QStringLiteral("促销成本金额")}};
    out << promotion;

    ReportDef summary = analysis(QStringLiteral("Tfrm_khxshzb"), QStringLiteral("客户销售汇总表"), QStringLiteral("销售报表汇总"),
                                 QStringLiteral("客户销售汇总表"));
    summary.filters = panel;
    summary.rerunOn = GoodsFilter | SalespersonFilter | AreaFilter;
    partnerSubset(summary, PartnerSide::Customer);
    summary.bracketText = kFuzzyGoodsText;
    summary.bracketTitle = kFuzzyGoodsTitle;
    summary.columns = {{QStringLiteral("客户名称"), QStringLiteral("客户名称")},
                       {QStringLiteral("品名"), QStringLiteral("品名")},
                       kCodeHidden,
                       kUnit,
                       {QStringLiteral("销售数量"), QStringLiteral("销售数量[最小单位统计]"), V::Number, true},
                       {QStringLiteral("销售金额"), QStringLiteral("销售金额"), V::Amount, true},
                       {QStringLiteral("退货数量"), QStringLiteral("退货数量[最小单位统计]"), V::Number, true},
                       {QStringLiteral("退货金额"), QStringLiteral("退货金额"), V::Amount, true},
                       {QStringLiteral("赠送数量"), QStringLiteral("赠送促销数量"), V::Number, false, true}};
    summary.build = keptIn(QStringLiteral("tmp_khxshzb"), summary.columns, customerSummary);
    summary.chart.title = QStringLiteral("客户销售与退货金额（前20位）");
    summary.chart.category = QStringLiteral("客户名称");
    summary.chart.bars = {{QStringLiteral("销售金额"), QStringLiteral("销售金额")}, {QStringLiteral("退货金额"), QStringLiteral("退货金额")}};
    out << summary;

    ReportDef salespeople = analysis(QStringLiteral("Tfrm_ywy_yj"), QStringLiteral("业务员业绩"), QStringLiteral("业务员销售明细"),
                                     QStringLiteral("业务员业绩"));
    salespeople.filters = SalespersonFilter | AreaFilter | StreetFilter;
    salespeople.rerunOn = SalespersonFilter | AreaFilter | StreetFilter;
    partnerSubset(salespeople, PartnerSide::Customer);
    salespeople.bracketText.clear();
    salespeople.columns = {{QStringLiteral("客户名称"), QStringLiteral("客户名称")},
                           {QStringLiteral("品名"), QStringLiteral("品名")},
                           kCodeHidden,
                           kUnit,
                           {QStringLiteral("数量"), QStringLiteral("销售数量[最小单位统计]"), V::Number, true},
                           {QStringLiteral("金额"), QStringLiteral("销售金额"), V::Amount, true}};
    salespeople.build = keptIn(QStringLiteral("tmp_ywy_yj"), salespeople.columns, salespersonSales);
    salespeople.chart.title = QStringLiteral("业务员销售金额");
    salespeople.chart.category = QStringLiteral("业务员");
    salespeople.chart.bars = {{QStringLiteral("金额"), QStringLiteral("销售金额")}};
    salespeople.chart.top = 0;
    salespeople.chart.build = perSalesperson;
    out << salespeople;
    return out;
}

} // namespace tavomi::reports
