#include "reports/analysis_common.h"

#include "common/session.h"
#include "stock/weighted_cost.h"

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

ResultTable resultFor(const QString &name, const QList<ReportColumn> &columns, const QStringList &goodsColumns)
{
    QList<schema::Column> kept;
    QStringList shown;
    for (const ReportColumn &c : columns) {
        if (goodsColumns.contains(c.field)) {
            shown << QStringLiteral("g.") + c.field;
            continue;
        }
        kept.append({c.field, c.kind == ValueKind::Text ? schema::Kind::Text : schema::Kind::Number});
        shown << QStringLiteral("t.") + c.field;
    }
    ResultTable table(name, kept);
    // A left join on the goods' unique code: the database leaves it out where no goods column is
    // read (the totals).
    if (!goodsColumns.isEmpty())
        table.setDisplay({QStringLiteral("select %1 from %2 t left join 商品 g on g.编码=t.编码").arg(shown.join(QLatin1Char(',')), name), {}});
    return table;
}

std::function<Query(Session &, const ReportParams &)> keptIn(const QString &resultName, const QList<ReportColumn> &columns,
                                                             std::function<Query(Session &, const ReportParams &)> select,
                                                             const QStringList &goodsColumns)
{
    const ResultTable table = resultFor(resultName, columns, goodsColumns);
    return [table, select](Session &s, const ReportParams &p) { return table.replaceWith(s, select(s, p)); };
}

Conditions billConditions(Session &s, const ReportParams &p)
{
    Conditions c(s);
    c.add(QStringLiteral("m.审核标志=1")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    c.contains(QStringLiteral("l.品名"), p.goods);
    return c;
}

void addSalesFilters(Conditions &c, const ReportParams &p)
{
    c.contains(QStringLiteral("m.业务员"), p.salesperson);
    if (!p.area.trimmed().isEmpty() || !p.street.trimmed().isEmpty()) {
        // 客户 may hold two rows of one code (with different names): exists() counts a sale once.
        Conditions customer(c.session());
        customer.add(QStringLiteral("k.编码=m.客户编码"));
        customer.contains(QStringLiteral("k.所处片区"), p.area).contains(QStringLiteral("k.所处街区"), p.street);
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

QString costExpression(const ReportParams &p, const QString &quantity, const QString &recordedUnitCost)
{
    return p.cost == CostBasis::Weighted ? quantity + QStringLiteral("*w.加权价") : quantity + QLatin1Char('*') + recordedUnitCost;
}

QString weightedJoin(const ReportParams &p, const QString &nameColumn)
{
    if (p.cost != CostBasis::Weighted)
        return QString();
    return QStringLiteral(" left join %1 w on w.品名=%2").arg(stock::weightedPriceTable(), nameColumn);
}

} // namespace tavomi::reports
