#include "reports/analysis_common.h"

#include "common/session.h"
#include "common/transaction.h"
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
            shown << QStringLiteral("(select g.%1 from 商品 g where g.编码=t.编码) as %1").arg(c.field);
            continue;
        }
        kept.append({c.field, c.kind == ValueKind::Text ? schema::Kind::Text : schema::Kind::Number});
        shown << QStringLiteral("t.") + c.field;
    }
    ResultTable table(name, kept);
    // Each goods column a look-up on the goods' unique code (at most one row, as a left join
    // would give): a statement over the rows that reads no goods column (the footer totals, the
    // chart) loses the look-up altogether, where SQLite keeps an unused left join in an aggregate.
    if (!goodsColumns.isEmpty())
        table.setDisplay({QStringLiteral("select %1 from %2 t").arg(shown.join(QLatin1Char(',')), name), {}});
    return table;
}

std::function<Query(Session &, const ReportParams &)> keptIn(const QString &resultName, const QList<ReportColumn> &columns,
                                                             std::function<Query(Session &, const ReportParams &)> select,
                                                             const QStringList &goodsColumns)
{
    const ResultTable table = resultFor(resultName, columns, goodsColumns);
    return [table, select](Session &s, const ReportParams &p) {
        // One transaction for making the statement and running it: what the select reads to
        // shape itself (which branches have rows) is the state its rows are read from.
        TransactionGuard tx(s);
        const Query rows = table.replaceWith(s, select(s, p));
        tx.commit();
        return rows;
    };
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

Query partnerSummary(Session &s, const PartnerSummary &d, const Conditions &bills, const ReportParams &p)
{
    Conditions returned(s);
    returned.add(QStringLiteral("m.审核标志=1")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    Conditions given(s);
    given.add(QStringLiteral("m.审核标志=1 and l.金额<=0")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    QStringList columns = {QStringLiteral("x.") + d.name, QStringLiteral("x.品名"), QStringLiteral("x.编码"),
                           QStringLiteral("x.") + d.quantity, QStringLiteral("x.") + d.amount};
    QString sql = QStringLiteral("(select %1 as %2,l.品名 as 品名,l.编码 as 编码,sum(l.数量) as %3,sum(l.金额) as %4%5%6 "
                                 "group by %1,l.品名,l.编码) x")
                      .arg(d.partner, d.name, d.quantity, d.amount, d.billsFrom, bills.where());
    QVariantList values = bills.values();
    // A branch with no line in the range is left out, its columns NULL as its left join would
    // give them: on a range without returns or give-aways (the usual case) no group pays a
    // look-up into them.
    const QString none = QStringLiteral("cast(null as %1)").arg(schema::sqlType(s, schema::Kind::Number));
    using Sums = QList<QPair<QString, QString>>; // the line column, the result column
    auto beside = [&](const QString &alias, const QString &from, const Conditions &c, const Sums &sums) {
        if (!s.exists(QStringLiteral("select 1") + from + c.where(), c.values())) {
            for (const auto &[line, name] : sums)
                columns << QStringLiteral("%1 as %2").arg(none, name);
            return;
        }
        QStringList summed;
        for (const auto &[line, name] : sums) {
            summed << QStringLiteral("sum(l.%1) as %2").arg(line, name);
            columns << alias + QLatin1Char('.') + name;
        }
        sql += QStringLiteral(" left join (select %1 as %2,l.编码 as 编码,%3%4%5 group by %1,l.编码) %6 on %6.%2=x.%2 and %6.编码=x.编码")
                   .arg(d.partner, d.name, summed.join(QLatin1Char(',')), from, c.where(), alias);
        values << c.values();
    };
    beside(QStringLiteral("r"), d.returnsFrom, returned,
           {{QStringLiteral("数量"), QStringLiteral("退货数量")}, {QStringLiteral("金额"), QStringLiteral("退货金额")}});
    beside(QStringLiteral("z"), d.billsFrom, given, {{QStringLiteral("数量"), QStringLiteral("赠送数量")}});
    return {QStringLiteral("select %1 from %2%3").arg(columns.join(QLatin1Char(',')), sql, kGoodsExists), values};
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
