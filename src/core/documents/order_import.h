#pragma once

#include "documents/bill.h"
#include "documents/bill_descriptor.h"

#include <QList>
#include <QSqlQuery>
#include <QStringList>

namespace tavomi {
class Session;
}

namespace tavomi::docs {

// Open orders turned into bills: a customer order into a sales shipment, a purchase order into a
// purchase receipt. The bill's 发票号 names the order; the bill's audit completes it.
struct OrderSource
{
    struct Filter
    {
        QString caption; // 客户编码
        QString column;  // 客户编码
    };

    BillKind order;
    BillKind target;
    QStringList listColumns;  // the order list
    QStringList lineColumns;  // the lines of the selected order
    QList<Filter> filters;    // after 单据号: the note filter, then partner code and name
    QStringList sortColumns;  // the only columns the list may be sorted by
    QString defaultSort;
};

const OrderSource &orderSource(BillKind order);

struct OrderFilter
{
    QString from; // delivery dates, yyyy-MM-dd
    QString to;
    QString number;
    QStringList texts; // one per OrderSource::filters entry
    QString sort;      // a sort column; anything else sorts by the default
};

// The orders that may still be imported (not audited, not completed) whose delivery date lies in
// the range, filtered by what each text contains; an empty text adds no condition.
QSqlQuery openOrders(Session &session, const OrderSource &source, const OrderFilter &filter);
QSqlQuery orderLines(Session &session, const OrderSource &source, const QString &number);

// The whole order as a new bill of the target kind takes it: the header (partner, salesperson,
// order number, invoice number, the order's advance as the write-off) and the lines as they stand.
// Reads everything before anything is shown; throws Error when the order cannot be read.
Bill billFromOrder(Session &session, const OrderSource &source, const QString &number);

// Unaudited bills of the target kind that already name this order.
QStringList unauditedBillsNaming(Session &session, const OrderSource &source, const QString &number);

} // namespace tavomi::docs
