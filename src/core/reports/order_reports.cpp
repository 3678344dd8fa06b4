// The order reports: what was ordered against what has been delivered, per goods (and per day).
#include "reports/report_def.h"

#include "common/session.h"
#include "common/transaction.h"
#include "reports/report_functions.h"

#include <QSqlQuery>

namespace tavomi::reports {

namespace {

// One order report's settings: the order tables, the delivery tables compared against them, the
// partner column, and the table the rows are written into.
struct OrderMember
{
    QString form;
    QString caption;
    QString permission;
    QString orderMaster;
    QString orderLines;
    QString deliveryMaster;
    QString deliveryLines;
    QString partnerColumn; // on both masters
    PartnerSide partner;
    QString word;          // 采购 / 销售
    QString resultTable;
};

ResultTable resultTable(const QString &name)
{
    using schema::Kind;
    return ResultTable(name, {{QStringLiteral("编码"), Kind::Text},
                              {QStringLiteral("日期"), Kind::Text},
                              {QStringLiteral("品名"), Kind::Text},
                              {QStringLiteral("数量合计"), Kind::Text},
                              {QStringLiteral("金额合计"), Kind::Number},
                              {QStringLiteral("完成数量"), Kind::Text},
                              {QStringLiteral("完成金额"), Kind::Number},
                              {QStringLiteral("数量合计1"), Kind::Number}});
}

// Ordered per goods (and day) in one aggregate, delivered per goods (and day) in another,
// joined once; the package texts are made here, before anything is shown.
Query orderQuery(Session &s, const OrderMember &member, const ReportParams &p)
{
    // In the summary the day is the constant '', so each subquery gives one row per goods, and the
    // join on 日期 still matches because '' equals ''.
    const QString day = p.detail ? QStringLiteral("m.日期") : QStringLiteral("''");
    Conditions ordered(s);
    ordered.add(QStringLiteral("m.审核标志=1")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    ordered.contains(QStringLiteral("l.品名"), p.goods).contains(QStringLiteral("m.") + member.partnerColumn, p.partner);
    Conditions delivered(s);
    // Only audited deliveries with a non-empty invoice number count as done.
    delivered.add(QStringLiteral("m.审核标志=1 and m.发票号<>''")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    delivered.contains(QStringLiteral("l.品名"), p.goods).contains(QStringLiteral("m.") + member.partnerColumn, p.partner);

    // The left join keeps ordered goods that have no delivery yet, so their d columns are NULL.
    // Ordered codes that are missing from 商品 drop out at the inner join.
    const QString sql =
        QStringLiteral("select o.编码,o.日期,o.品名,o.数量,o.金额,d.数量,d.金额,g.小包装,g.柜组,g.换算数 from "
                       "(select l.编码,%1 as 日期,l.品名,sum(l.数量) as 数量,sum(l.金额) as 金额 from %2 m join %3 l on l.单号=m.单号%4 "
                       "group by l.编码,l.品名%5) o "
                       "join 商品 g on g.编码=o.编码 "
                       "left join (select l.编码,%1 as 日期,sum(l.数量) as 数量,sum(l.金额) as 金额 from %6 m join %7 l on l.单号=m.单号%8 "
                       "group by l.编码%5) d on d.编码=o.编码 and d.日期=o.日期 "
                       "order by o.编码,o.日期,o.品名")
            .arg(day, member.orderMaster, member.orderLines, ordered.where(), p.detail ? QStringLiteral(",m.日期") : QString(),
                 member.deliveryMaster, member.deliveryLines, delivered.where());
    // The ordered subquery's marks come first in the SQL text, so its values must come before the
    // delivered values.
    QVariantList values = ordered.values();
    values << delivered.values();

    const ResultTable table = resultTable(member.resultTable);
    // The reset and the inserts run inside one transaction, which is committed only after every
    // row has been written.
    TransactionGuard tx(s);
    table.reset(s);
    // Every row is read before the first is written back: the connection runs one statement at a
    // time (PostgreSQL drops the rest of a result that another statement interrupts).
    QList<QVariantList> rows;
    {
        QSqlQuery q = s.run(sql, values);
        while (q.next()) {
            // Columns 7 to 9 are the goods' package size and units, used to turn quantities into
            // package texts.
            const double size = q.value(7).toDouble();
            const QString packing = q.value(8).toString(), units = q.value(9).toString();
            const double quantity = q.value(3).toDouble();
            // A NULL delivered quantity means the left join found no delivery for that goods and
            // day.
            const bool done = !q.value(5).isNull();
            // Undelivered goods show "0" and 0.0. The last value is the quantity in packages, for
            // example 24 with a size of 6 gives 4. It is NULL when the size is 0, so no division
            // by zero happens.
            rows.append({q.value(0), p.detail ? q.value(1) : QVariant(), q.value(2), packageTextFor(quantity, size, packing, units),
                         q.value(4).toDouble(), done ? packageTextFor(q.value(5).toDouble(), size, packing, units) : QStringLiteral("0"),
                         done ? q.value(6).toDouble() : 0.0, size == 0 ? QVariant() : QVariant(quantity / size)});
        }
    }
    for (const QVariantList &row : rows)
        table.insert(s, row);
    tx.commit();
    Query all = table.all();
    // The report reads the filled table back, ordered by code and then day.
    all.sql += QStringLiteral(" order by 编码,日期");
    return all;
}

ReportDef orderReport(const OrderMember &member)
{
    ReportDef d;
    d.form = member.form;
    d.caption = member.caption;
    d.permission = member.permission;
    d.filters = GoodsFilter | PartnerFilter | TypeChoice;
    d.partner = member.partner;
    d.fromCaption = QStringLiteral("日期");
    d.partnerCaption = member.partner == PartnerSide::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
    d.findPartnerText = member.partner == PartnerSide::Customer ? QStringLiteral("查找客户") : QStringLiteral("查找供应商");
    d.goodsCaption = QStringLiteral("商品");
    d.detailType = {QStringLiteral("明细报表"), member.word + QStringLiteral("订单明细报表"), member.word + QStringLiteral("订单明细"),
                    member.word == QStringLiteral("采购") ? QStringLiteral("zcfrf/cgdd_zt_report1.frf") : QStringLiteral("zcfrf/xsdd_zt_report1.frf")};
    d.summaryType = {QStringLiteral("总体汇总表"), member.word + QStringLiteral("订单总体汇总表"), member.word + QStringLiteral("订单总体汇总"),
                     member.word == QStringLiteral("采购") ? QStringLiteral("zcfrf/cgdd_zt_report2.frf") : QStringLiteral("zcfrf/xsdd_zt_report2.frf")};
    d.emptyText.clear(); // the grid simply stays empty
    // Both layouts start with the code column. Only the detail layout adds the date after it, and
    // both then take the same remaining columns.
    const ReportColumn code{QStringLiteral("编码"), QStringLiteral("编码")};
    const ReportColumn rest[] = {
        {QStringLiteral("品名"), QStringLiteral("品名")},
        {QStringLiteral("数量合计"), QStringLiteral("订单数量合计")},
        {QStringLiteral("金额合计"), QStringLiteral("订单金额合计"), ValueKind::Amount, true},
        {QStringLiteral("完成数量"), QStringLiteral("完成数量")},
        {QStringLiteral("完成金额"), QStringLiteral("完成金额"), ValueKind::Amount, true},
    };
    d.columns = {code};
    d.detailColumns = {code, {QStringLiteral("日期"), QStringLiteral("日期")}};
    for (const ReportColumn &c : rest) {
        d.columns << c;
        d.detailColumns << c;
    }
    d.footerColumn = QStringLiteral("品名");
    d.build = [member](Session &s, const ReportParams &p) { return orderQuery(s, member, p); };
    return d;
}

} // namespace

// Two reports: purchase orders against goods received, and customer orders against sales.
QList<ReportDef> orderReports()
{
    return {orderReport({QStringLiteral("Tfrm_report_cgddgl"), QStringLiteral("采购订单报表"), QStringLiteral("采购报表汇总"),
                         QStringLiteral("采购订单主"), QStringLiteral("采购订单子"), QStringLiteral("进货主"), QStringLiteral("进货子"),
                         QStringLiteral("公司名"), PartnerSide::Supplier, QStringLiteral("采购"), QStringLiteral("tmp_cgddgl")}),
            orderReport({QStringLiteral("Tfrm_report_selldd"), QStringLiteral("销售订单报表"), QStringLiteral("销售订单汇总"),
                         QStringLiteral("客户订单主"), QStringLiteral("客户订单子"), QStringLiteral("销售主"), QStringLiteral("销售子"),
                         QStringLiteral("客户名称"), PartnerSide::Customer, QStringLiteral("销售"), QStringLiteral("tmp_selldd")})};
}

} // namespace tavomi::reports
