// Gross profit per customer and goods, per goods, the cost of goods given away, the customer
// sales summary with returns, and the sales of the salespeople.
#include "reports/analysis_common.h"

#include "common/session.h"

namespace tavomi::reports {

namespace {

using V = ValueKind;

// The from clause shared by the gross-profit, give-away, summary and salesperson plans; it joins
// each sales master row 销售主 to its lines 销售子 on 单号, with the aliases m and l that the select lists
// and conditions use.
const QString kSalesFrom = QStringLiteral(" from 销售主 m join 销售子 l on l.单号=m.单号");

// Sales lines of the panel's filters whose amount satisfies the condition.
Conditions salesLines(Session &s, const ReportParams &p, const QString &amountCondition)
{
    // Starts from the session's bill conditions for the panel, then adds the caller's amount
    // condition and the sales filters. The callers pass either l.金额>0 (paying lines) or kFreeLines
    // (give-away lines).
    Conditions c = billConditions(s, p);
    c.add(amountCondition);
    addSalesFilters(c, p);
    return c;
}

// Gross profit per group (customer when per customer, goods name and code, recorded unit cost):
// quantity, amount, cost per the cost basis, profit and margin to 3 decimals. The weighted price
// belongs to the goods name, one per name: it splits no group.
AnalysisPlan grossProfit(Session &s, const ReportParams &p, bool perCustomer)
{
    AnalysisPlan a;
    LineSource lines;
    // The customer name comes first only per customer, so every later column index moves up by
    // one.
    const QString customer = perCustomer ? QStringLiteral("m.客户名称,") : QString();
    lines.lines = linesOf(customer + QStringLiteral("l.品名,l.编码,l.成本价,l.数量,l.金额"), kSalesFrom,
                          salesLines(s, p, QStringLiteral("l.金额>0")));
    // Per customer, the select list is 0 客户名称, 1 品名, 2 编码, then 成本价, 数量, 金额: name = 1, code = 2,
    // texts = 3. Per goods, it is name = 0, code = 1, texts = 2. The numbers after the texts are
    // the same three in both cases.
    const int name = perCustomer ? 1 : 0, code = name + 1;
    lines.texts = code + 1;
    lines.numberKey = true;
    // into names the slots the line numbers fill. Slots 0 and 1 are the ones summed by
    // rule::sum(0) and rule::sum(1), and costRule reads slot 0.
    lines.into = {0, 1};
    lines.codeKey = code;
    a.sources = {lines};
    if (perCustomer)
        a.columns << rule::keyText(0);
    // This must be worked out before the append below, because it counts the columns already
    // there. Per customer, the columns are 0 customer, 1 品名, 2 编码, 3 单位, 4 数量, so the amount is
    // column 5, the cost 6 and the profit 7. profitRule(5, 6) takes the profit from the amount and
    // the cost, and marginRule(7, 5) takes the margin from the profit and the amount. Per goods,
    // every index is one lower.
    const int amount = int(a.columns.size()) + 4; // after 品名, 编码, 单位, 数量
    a.columns << rule::keyText(name) << rule::keyText(code) << rule::goodsUnit(code) << rule::sum(0) << rule::sum(1)
              << costRule(p, 0, name) << profitRule(amount, amount + 1) << marginRule(amount + 2, amount);
    // Weighted prices are requested only under the weighted cost basis; other bases cost from the
    // lines.
    a.weightedPrices = p.cost == CostBasis::Weighted;
    return a;
}

// Give-away lines (kFreeLines) per customer and goods, keyed like the gross profit plus the
// recorded 成本价. The rules list code before name (keyText(2) before keyText(1)), matching the
// promotion report's column order.
AnalysisPlan promotionCost(Session &s, const ReportParams &p)
{
    AnalysisPlan a;
    LineSource lines;
    lines.lines = linesOf(QStringLiteral("m.客户名称,l.品名,l.编码,l.成本价,l.数量"), kSalesFrom, salesLines(s, p, kFreeLines));
    lines.texts = 3;
    lines.numberKey = true;
    lines.into = {0};
    lines.codeKey = 2;
    a.sources = {lines};
    a.columns = {rule::keyText(0), rule::keyText(2), rule::keyText(1), rule::goodsUnit(2), rule::sum(0), costRule(p, 0, 1)};
    a.weightedPrices = p.cost == CostBasis::Weighted;
    return a;
}

// Rows start from the customer's sales; returns and give-aways of the same customer and goods
// in the range are added beside them.
AnalysisPlan customerSummary(Session &s, const ReportParams &p)
{
    // The returns clause keeps the aliases m and l of kSalesFrom, so the partner column m.客户名称 and
    // the m./l. conditions read the same over both tables.
    const PartnerSummary d{QStringLiteral("m.客户名称"), kSalesFrom, QStringLiteral(" from 销售退货主 m join 销售退货子 l on l.单号=m.单号")};
    return partnerSummary(s, d, salesLines(s, p, QStringLiteral("l.金额>0")), p);
}

// The sales per customer and goods; beside them, for the chart, the amounts per 业务员.
AnalysisPlan salespersonSales(Session &s, const ReportParams &p)
{
    AnalysisPlan a;
    LineSource lines;
    lines.lines = linesOf(QStringLiteral("m.客户名称,l.品名,l.编码,l.数量,l.金额,m.业务员"), kSalesFrom,
                          salesLines(s, p, QStringLiteral("l.金额>0")));
    lines.texts = 3;
    lines.into = {0, 1};
    lines.codeKey = 2;
    a.sources = {lines};
    a.columns = {rule::keyText(0), rule::keyText(1), rule::keyText(2), rule::goodsUnit(2), rule::sum(0), rule::sum(1)};
    // sideCategory and sideSlots give the chart's side series: slot 1, the amount, gathered per
    // 业务员, the sixth select column after the texts and numbers. This matches chart.category and
    // chart.side of the salespeople report.
    a.sideCategory = QStringLiteral("业务员");
    a.sideSlots = {1};
    return a;
}

// Shared by every report here; kCodeHidden carries the same two trailing flags as the summary's
// 赠送数量 column.
const ReportColumn kUnit{QStringLiteral("单位"), QStringLiteral("小单位")};
const ReportColumn kCodeHidden{QStringLiteral("编码"), QStringLiteral("编码"), V::Text, false, true};

// The columns line up one to one, in order, with grossProfit's rules: nine per customer and eight
// per goods. Any change to one list must be made in the other. Only the titles of 数量 and 成本价
// differ between the two variants.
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

// The bars show 毛利. The rate 毛利率% is computed from the column keys 毛利 over 金额, which both variants
// of profitColumns provide.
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

// Builds each report definition, pairing its columns with the analysis plan that fills them and a
// chart over those column keys.
QList<ReportDef> salesAnalyses()
{
    // panel | CostFilter equals rerun, so the three costed reports show and rerun on the same
    // filters. The summary has no cost column and leaves CostFilter out of both.
    const unsigned panel = GoodsFilter | SalespersonFilter | AreaFilter;
    const unsigned rerun = GoodsFilter | SalespersonFilter | AreaFilter | CostFilter;
    QList<ReportDef> out;

    ReportDef byCustomer = analysis(QStringLiteral("Tfrm_spjytj"), QStringLiteral("客户销售毛利核算"), QStringLiteral("毛利核算"),
                                    QStringLiteral("客户销售毛利核算"));
    byCustomer.filters = panel | CostFilter;
    byCustomer.rerunOn = rerun;
    // Each report except byGoods is limited to the customer side of partners, which fits their
    // customer key columns.
    partnerSubset(byCustomer, PartnerSide::Customer);
    byCustomer.bracketText = kFuzzyGoodsText;
    byCustomer.bracketTitle = kFuzzyGoodsTitle;
    byCustomer.columns = profitColumns(true);
    byCustomer.analysis = [](Session &s, const ReportParams &p) { return grossProfit(s, p, true); };
    byCustomer.chart = profitChart(QStringLiteral("客户名称"), QStringLiteral("客户毛利与毛利率（前20位）"));
    out << byCustomer;

    ReportDef byGoods = analysis(QStringLiteral("Tfrm_spxshs"), QStringLiteral("商品销售毛利核算"), QStringLiteral("毛利核算"),
                                 QStringLiteral("商品销售毛利核算"));
    byGoods.filters = panel | CostFilter;
    byGoods.rerunOn = rerun;
    byGoods.bracketText = kFuzzyGoodsText;
    byGoods.bracketTitle = kFuzzyGoodsTitle;
    byGoods.columns = profitColumns(false);
    byGoods.analysis = [](Session &s, const ReportParams &p) { return grossProfit(s, p, false); };
    byGoods.chart = profitChart(QStringLiteral("品名"), QStringLiteral("商品毛利与毛利率（前20位）"));
    out << byGoods;

    ReportDef promotion = analysis(QStringLiteral("Tfrm_spcxqk"), QStringLiteral("商品销售促销情况"), QStringLiteral("促销查询"),
                                   QStringLiteral("商品销售促销情况"));
    promotion.filters = panel | CostFilter;
    promotion.rerunOn = rerun;
    partnerSubset(promotion, PartnerSide::Customer);
    promotion.bracketText = kFuzzyGoodsText;
    promotion.bracketTitle = kFuzzyGoodsTitle;
    // The promotion's order (客户名称, 编码, 品名) follows promotionCost's rules, which take the key texts
    // as 0, 2, 1.
    promotion.columns = {{QStringLiteral("客户名称"), QStringLiteral("客户名称")},
                         {QStringLiteral("编码"), QStringLiteral("编码")},
                         {QStringLiteral("品名"), QStringLiteral("品名")},
                         kUnit,
                         {QStringLiteral("数量"), QStringLiteral("促销数量[最小单位统计]"), V::Number, true},
                         {QStringLiteral("成本价"), QStringLiteral("促销成本金额"), V::Amount, true}};
    promotion.analysis = promotionCost;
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
    // These nine columns follow the rows partnerSummary builds: sales, then returns, then
    // give-aways.
    summary.columns = {{QStringLiteral("客户名称"), QStringLiteral("客户名称")},
                       {QStringLiteral("品名"), QStringLiteral("品名")},
                       kCodeHidden,
                       kUnit,
                       {QStringLiteral("销售数量"), QStringLiteral("销售数量[最小单位统计]"), V::Number, true},
                       {QStringLiteral("销售金额"), QStringLiteral("销售金额"), V::Amount, true},
                       {QStringLiteral("退货数量"), QStringLiteral("退货数量[最小单位统计]"), V::Number, true},
                       {QStringLiteral("退货金额"), QStringLiteral("退货金额"), V::Amount, true},
                       {QStringLiteral("赠送数量"), QStringLiteral("赠送促销数量"), V::Number, false, true}};
    summary.analysis = customerSummary;
    summary.chart.title = QStringLiteral("客户销售与退货金额（前20位）");
    summary.chart.category = QStringLiteral("客户名称");
    summary.chart.bars = {{QStringLiteral("销售金额"), QStringLiteral("销售金额")}, {QStringLiteral("退货金额"), QStringLiteral("退货金额")}};
    out << summary;

    ReportDef salespeople = analysis(QStringLiteral("Tfrm_ywy_yj"), QStringLiteral("业务员业绩"), QStringLiteral("业务员销售明细"),
                                     QStringLiteral("业务员业绩"));
    // The salespeople report has no goods filter and no fuzzy goods bracket text (cleared below);
    // it adds the street filter instead.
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
    salespeople.analysis = salespersonSales;
    salespeople.chart.title = QStringLiteral("业务员销售金额");
    salespeople.chart.category = QStringLiteral("业务员");
    salespeople.chart.bars = {{QStringLiteral("金额"), QStringLiteral("销售金额")}};
    // top is set to 0 and side to true only here; every other chart keeps its defaults.
    salespeople.chart.top = 0;
    salespeople.chart.side = true;
    out << salespeople;
    return out;
}

} // namespace tavomi::reports
