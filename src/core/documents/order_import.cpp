/*
 * Imports open orders into new bills: customer orders become sales shipments and purchase orders
 * become purchase receipts. A fixed table of two sources names, for each order kind, its target
 * kind, the columns listed for orders and lines, the text filters and the allowed sort columns.
 * openOrders and orderLines read the order list and a chosen order's lines through a source.
 * billFromOrder copies a stored order into an unsaved bill, and unauditedBillsNaming finds target
 * bills that already carry the order's number.
 */
#include "documents/order_import.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/session.h"
#include "documents/bill_store.h"

namespace tavomi::docs {

namespace {

// Builds the two sources once; the filter and sort lists hold the column names each order table
// actually has.
QList<OrderSource> build()
{
    OrderSource customer;
    customer.order = BillKind::CustomerOrder;
    customer.target = BillKind::SalesShipment;
    customer.listColumns = {QStringLiteral("单号"),   QStringLiteral("发票号"),   QStringLiteral("货位"),     QStringLiteral("客户编码"),
                            QStringLiteral("客户名称"), QStringLiteral("数量合计"), QStringLiteral("金额合计"), QStringLiteral("审核标志"),
                            QStringLiteral("交货日期"), QStringLiteral("时间"),     QStringLiteral("操作员"),   QStringLiteral("业务员"),
                            QStringLiteral("帐户"),     QStringLiteral("本次收款"), QStringLiteral("摘要"),     QStringLiteral("备注"),
                            QStringLiteral("结算标志"), QStringLiteral("预发生款"), QStringLiteral("发票号码"), QStringLiteral("附加说明")};
    customer.lineColumns = {QStringLiteral("序号"),   QStringLiteral("单号"),   QStringLiteral("编码"),     QStringLiteral("品名"),
                            QStringLiteral("单位"),   QStringLiteral("售价"),   QStringLiteral("数量"),     QStringLiteral("金额"),
                            QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("进率"),     QStringLiteral("件售价"),
                            QStringLiteral("原售价"), QStringLiteral("出货仓库"), QStringLiteral("备注"),   QStringLiteral("成本价"),
                            QStringLiteral("客户编码"), QStringLiteral("颜色")};
    customer.filters = {{QStringLiteral("备注"), QStringLiteral("备注")},
                        {QStringLiteral("客户编码"), QStringLiteral("客户编码")},
                        {QStringLiteral("客户名称"), QStringLiteral("客户名称")}};
    customer.sortColumns = {QStringLiteral("单号"),     QStringLiteral("客户编码"), QStringLiteral("客户名称"),
                            QStringLiteral("金额合计"), QStringLiteral("审核标志"), QStringLiteral("交货日期"),
                            QStringLiteral("时间"),     QStringLiteral("操作员"),   QStringLiteral("业务员")};
    customer.defaultSort = QStringLiteral("客户名称");

    OrderSource purchase;
    purchase.order = BillKind::PurchaseOrder;
    purchase.target = BillKind::PurchaseReceipt;
    purchase.listColumns = {QStringLiteral("单号"),   QStringLiteral("发票号"),   QStringLiteral("货位"),     QStringLiteral("供应商"),
                            QStringLiteral("公司名"), QStringLiteral("数量合计"), QStringLiteral("金额合计"), QStringLiteral("审核标志"),
                            QStringLiteral("交货日期"), QStringLiteral("时间"),   QStringLiteral("操作员"),   QStringLiteral("账户"),
                            QStringLiteral("本次付款"), QStringLiteral("摘要"),   QStringLiteral("备注"),     QStringLiteral("发票号码"),
                            QStringLiteral("附加说明")};
    purchase.lineColumns = {QStringLiteral("序号"),   QStringLiteral("单号"),   QStringLiteral("编码"),     QStringLiteral("品名"),
                            QStringLiteral("单位"),   QStringLiteral("进价"),   QStringLiteral("数量"),     QStringLiteral("金额"),
                            QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("进率"),     QStringLiteral("件进价"),
                            QStringLiteral("入库仓库"), QStringLiteral("颜色")};
    purchase.filters = {{QStringLiteral("附加说明"), QStringLiteral("附加说明")},
                        {QStringLiteral("供商编码"), QStringLiteral("供应商")},
                        {QStringLiteral("供商名称"), QStringLiteral("公司名")}};
    // 业务员 is offered as on the customer side; purchase orders have no such column, so it sorts
    // by the default.
    purchase.sortColumns = {QStringLiteral("单号"),     QStringLiteral("供应商"),   QStringLiteral("公司名"),
                            QStringLiteral("金额合计"), QStringLiteral("审核标志"), QStringLiteral("交货日期"),
                            QStringLiteral("时间"),     QStringLiteral("操作员")};
    purchase.defaultSort = QStringLiteral("公司名");
    return {customer, purchase};
}

} // namespace

const OrderSource &orderSource(BillKind order)
{
    // Built on the first call and shared after that, so the returned reference stays valid for the
    // program's life.
    static const QList<OrderSource> sources = build();
    for (const OrderSource &s : sources)
        if (s.order == order)
            return s;
    // Any kind other than the two order kinds has no source.
    throw Error(QStringLiteral("未知的订单类型"));
}

QSqlQuery openOrders(Session &s, const OrderSource &source, const OrderFilter &filter)
{
    const BillDescriptor &d = bill(source.order);
    const QString like = likeOperator(s);
    // Only unaudited orders whose completion flag reads 未完成 within the delivery-date range can be
    // imported; the three values below bind in this order.
    QString where = QStringLiteral(" where 交货日期>=? and 交货日期<=? and 审核标志=0 and 完成标志=?");
    QVariantList values = {filter.from, filter.to, QStringLiteral("未完成")};
    // Adds one "contains" condition per non-empty trimmed text, with the escape clause that
    // likeEscapeFor gives for that text. An empty or blank text adds neither a condition nor a
    // value, so the marks and values stay in step.
    auto contains = [&](const QString &column, const QString &text) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        where += QStringLiteral(" and %1 %2 ?%3").arg(column, like, likeEscapeFor(t));
        values << containsPattern(t);
    };
    contains(QStringLiteral("单号"), filter.number);
    // Texts pair with the source's filters by position. Extra texts are ignored, and a missing
    // text adds no condition.
    for (int i = 0; i < source.filters.size() && i < filter.texts.size(); ++i)
        contains(source.filters.at(i).column, filter.texts.at(i));
    // The sort column is spliced into the SQL text rather than bound, so only a listed column is
    // used. For example, 业务员 on the purchase side falls back to 公司名.
    const QString sort = source.sortColumns.contains(filter.sort.trimmed()) ? filter.sort.trimmed() : source.defaultSort;
    // 单号 breaks ties, so orders with equal sort values keep a stable order.
    return s.run(QStringLiteral("select %1 from %2%3 order by %4,单号").arg(source.listColumns.join(QLatin1Char(',')), d.masterTable, where, sort),
                 values);
}

QSqlQuery orderLines(Session &s, const OrderSource &source, const QString &number)
{
    return s.run(QStringLiteral("select %1 from %2 where 单号=? order by cast(序号 as integer)")
                     .arg(source.lineColumns.join(QLatin1Char(',')), bill(source.order).lineTable),
                 {number});
}

Bill billFromOrder(Session &s, const OrderSource &source, const QString &number)
{
    // load throws Error when the order is gone, before any part of the bill is built.
    const Bill order = BillStore(s, source.order).load(number);
    Bill b;
    BillHeader &h = b.header;
    h.partnerCode = order.header.partnerCode;
    h.partnerName = order.header.partnerName;
    h.salesperson = order.header.salesperson;
    h.orderNumber = order.header.number;
    h.invoiceNumber = order.header.invoiceNumber;
    // For a sales-shaped order the write-off is the order's 预发生款, read directly, with a null read
    // as 0. Other orders keep the write-off that was loaded.
    if (bill(source.order).shape == Shape::Sales)
        h.writeOff = s.scalar(QStringLiteral("select coalesce(预发生款,0) from 客户订单主 where 单号=?"), {number}).toDouble();
    else
        h.writeOff = order.header.writeOff;
    h.remark = order.header.remark;
    h.extra = order.header.extra;
    h.account = order.header.account;
    // The lines are copied as stored. The new bill's own number stays unset, and orderNumber
    // carries the order's number instead.
    b.lines = order.lines;
    return b;
}

QStringList unauditedBillsNaming(Session &s, const OrderSource &source, const QString &number)
{
    QStringList out;
    // Target bills record the order in 发票号; only unaudited ones are listed, ordered by number.
    QSqlQuery q = s.run(QStringLiteral("select 单号 from %1 where 发票号=? and 审核标志=0 order by 单号").arg(bill(source.target).masterTable),
                        {number});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace tavomi::docs
