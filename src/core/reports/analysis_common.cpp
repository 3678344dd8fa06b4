/*
 * Builds what the analyses share: a ReportDef with the common panel texts, the customer or
 * supplier subset texts, the Conditions on audited bills, the select statement of a line source,
 * the three-source plan of a partner summary, and the cost, profit and margin column rules. The
 * condition helpers build on each other. billConditions starts from auditedInRange and adds the
 * goods filter, and callers may add the sales or supplier filters to either. The column rules are
 * closures called per group in column order, so profit and margin read cells already made earlier
 * in the same row.
 */
#include "reports/analysis_common.h"

#include "common/session.h"

namespace tavomi::reports {

ReportDef analysis(const QString &form, const QString &caption, const QString &permission, const QString &exportTitle)
{
    ReportDef d;
    d.form = form;
    d.caption = caption;
    d.permission = permission;
    d.exportTitle = exportTitle;
    d.emptyTitle = caption;
    d.waitText = kWaitText;
    d.footerColumn = QStringLiteral("品名");
    return d;
}

void partnerSubset(ReportDef &d, PartnerSide side)
{
    // ORed in, so filter flags the caller has already set stay set.
    d.filters |= PartnerSubset;
    d.partner = side;
    if (side == PartnerSide::Customer) {
        d.partnerCaption = QStringLiteral("客户名称");
        d.findPartnerText = QStringLiteral("查找客户");
        d.allPartnersText = QStringLiteral("统计全部客户");
        d.somePartnersText = QStringLiteral("汇总部分客户");
        d.subsetTitle = QStringLiteral("客户汇总性质");
    } else {
        d.partnerCaption = QStringLiteral("供商名称");
        d.findPartnerText = QStringLiteral("查找供应商");
        d.allPartnersText = QStringLiteral("统计全部供商");
        d.somePartnersText = QStringLiteral("汇总部分供商");
        d.subsetTitle = QStringLiteral("供商汇总性质");
    }
}

Conditions auditedInRange(Session &s, const ReportParams &p)
{
    Conditions c(s);
    // Both terms name the master alias m, so any statement given these conditions must call its
    // master table m.
    c.add(QStringLiteral("m.审核标志=1")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    return c;
}

Conditions billConditions(Session &s, const ReportParams &p)
{
    Conditions c = auditedInRange(s, p);
    // The goods term names the line alias l, so these conditions fit only statements that join the
    // lines as l.
    c.contains(QStringLiteral("l.品名"), p.goods);
    return c;
}

void addSalesFilters(Conditions &c, const ReportParams &p)
{
    c.contains(QStringLiteral("m.业务员"), p.salesperson);
    // Trimmed, so an area or street of spaces alone adds no customer test.
    if (!p.area.trimmed().isEmpty() || !p.street.trimmed().isEmpty()) {
        // 客户 may hold two rows of one code (with different names): exists() counts a sale once.
        Conditions customer(c.session());
        customer.add(QStringLiteral("k.编码=m.客户编码"));
        customer.contains(QStringLiteral("k.所处片区"), p.area).contains(QStringLiteral("k.所处街区"), p.street);
        // The customer conditions' where() text follows the alias k, and their values() are passed
        // along so the placeholders inside the subquery get their bound values.
        c.add(QStringLiteral("exists(select 1 from 客户 k%1)").arg(customer.where()), customer.values());
    }
    if (p.somePartners)
        c.contains(QStringLiteral("m.客户名称"), p.partner);
}

void addSupplierSubset(Conditions &c, const ReportParams &p)
{
    if (p.somePartners)
        c.contains(QStringLiteral("m.公司名"), p.partner);
}

Query linesOf(const QString &columns, const QString &from, const Conditions &c)
{
    // Nothing is inserted between the parts, so from must begin with a space, as billsFrom does.
    return {QStringLiteral("select ") + columns + from + c.where(), c.values()};
}

AnalysisPlan partnerSummary(Session &s, const PartnerSummary &d, const Conditions &bills, const ReportParams &p)
{
    AnalysisPlan a;
    LineSource sold;
    sold.lines = linesOf(d.partner + QStringLiteral(",l.品名,l.编码,l.数量,l.金额"), d.billsFrom, bills);
    // Text keys: partner, 品名, 编码; 数量 and 金额 add into slots 0 and 1; key 2 is the goods code.
    sold.texts = 3;
    sold.into = {0, 1};
    sold.codeKey = 2;
    // Returns and give-aways of the same partner and goods code in the range, whatever the
    // panel's other filters.
    LineSource returned;
    returned.lines = linesOf(d.partner + QStringLiteral(",l.编码,l.数量,l.金额"), d.returnsFrom, auditedInRange(s, p));
    returned.texts = 2;
    returned.into = {2, 3};
    // This source's keys are partner and 编码; match pairs them with the sold groups' keys 0 and 2,
    // so these lines add to sold groups of the same partner and code, with 品名 not compared.
    returned.match = {0, 2};
    Conditions free = auditedInRange(s, p);
    // Only 数量 is read here, so the give-aways add a quantity into slot 4 and no amount.
    free.add(QStringLiteral("l.金额<=0"));
    LineSource given;
    given.lines = linesOf(d.partner + QStringLiteral(",l.编码,l.数量"), d.billsFrom, free);
    given.texts = 2;
    given.into = {4};
    given.match = {0, 2};
    // Only sold has an empty match, so only its lines make groups: a partner and code with returns
    // or give-aways but no sold line in the filtered bills shows no row.
    a.sources = {sold, returned, given};
    // Nine columns: the three keys, the unit looked up from key 2 (the code), then the five sums
    // in slot order.
    a.columns = {rule::keyText(0), rule::keyText(1), rule::keyText(2), rule::goodsUnit(2), rule::sum(0),
                 rule::sum(1),     rule::sum(2),     rule::sum(3),     rule::sum(4)};
    return a;
}

ColumnRule costRule(const ReportParams &p, int quantitySlot, int nameKey)
{
    if (p.cost == CostBasis::Weighted)
        return [quantitySlot, nameKey](const GroupView &g, const Lookups &l, const Cell *) {
            const Lookups::Weighted *w = l.weighted(g.keys[nameKey]);
            // No weighted price or no summed quantity leaves the cost empty, and then profit and
            // margin are empty too.
            if (!w || !g.has(quantitySlot))
                return Cell{};
            return Cell::number(g.sums[quantitySlot].timesRatio(w->amount, w->quantity));
        };
    // Otherwise the source's number key holds the recorded unit cost; a group whose unit cost was
    // NULL gets no cost.
    return [quantitySlot](const GroupView &g, const Lookups &, const Cell *) {
        if (g.numberKeyNull || !g.has(quantitySlot))
            return Cell{};
        return Cell::number(g.sums[quantitySlot].times(g.numberKey));
    };
}

ColumnRule profitRule(int amountColumn, int costColumn)
{
    return [amountColumn, costColumn](const GroupView &, const Lookups &, const Cell *earlier) {
        const Cell &amount = earlier[amountColumn], &cost = earlier[costColumn];
        if (amount.kind != Cell::Number || cost.kind != Cell::Number)
            return Cell{};
        // For example 12.3456 − 10 = 2.3456 becomes 2.346.
        return Cell::number((amount.value - cost.value).rounded(3));
    };
}

ColumnRule marginRule(int profitColumn, int amountColumn)
{
    return [profitColumn, amountColumn](const GroupView &, const Lookups &, const Cell *earlier) {
        const Cell &profit = earlier[profitColumn], &amount = earlier[amountColumn];
        // An amount of exactly 0 would divide by zero, so it gives an empty cell, as does an empty
        // profit or amount.
        if (profit.kind != Cell::Number || amount.kind != Cell::Number || amount.value.isZero())
            return Cell{};
        // Times 100 first, then one rounding in ratioRounded: profit 2.346 on amount 12.3456 gives
        // 234.6 ÷ 12.3456 = 19.0027…, kept as 19.003.
        return Cell::number(profit.value.times(Exact::fromInteger(100)).ratioRounded(amount.value, 3));
    };
}

} // namespace tavomi::reports
