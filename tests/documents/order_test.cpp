/*
 * Checks purchase and customer orders: saving and auditing them moves no stock and writes no
 * receivable or payable, and each kind's audit returns its own text. It also checks which orders
 * openOrders lists under an OrderFilter, and how billFromOrder turns an order into a receipt or a
 * shipment. The fixture gives one warehouse holding 10 B01 worth 15, a supplier GYS and a customer
 * KH1. saveOrder builds orders of one or more identical lines and moves the clock one second after
 * each. The last test follows one order through billFromOrder, save, audit and unaudit, watching
 * its 完成标志 switch between 未完成 and 已完成.
 */
#include "common/clock.h"
#include "common/error.h"
#include "documents/bill_store.h"
#include "documents/order_import.h"
#include "documents/stock_ledger.h"
#include "support/test_db.h"

using namespace tavomi;
using namespace tavomi::docs;
using tavomi::test::DbTest;

namespace {

// One goods in stock, a supplier and a customer; orders of either side made through the store.
class OrderTest : public DbTest
{
protected:
    // The 10 bottles worth 15 are posted directly, so any later change to stock would come from
    // the orders under test.
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("一号仓"));
        addSupplier(QStringLiteral("GYS"), QStringLiteral("供应商甲"));
        addCustomer(QStringLiteral("KH1"), QStringLiteral("客户甲"));
        addGoods(QStringLiteral("B01"), QStringLiteral("啤酒"), 1.5, 3);
        StockLedger(db()).postLine(QStringLiteral("一号仓"), QStringLiteral("B01"), 10, 15, 1, true, QString());
    }

    // Only these two kinds get the supplier; every other kind is given the customer.
    static bool purchase(BillKind kind) { return kind == BillKind::PurchaseOrder || kind == BillKind::PurchaseReceipt; }

    // Each line is 4 瓶 at 2.5 with a 0.9 discount from 一号仓, numbered from 1. The salesperson and
    // invoice number are set so that billFromOrder's copying of them can be checked.
    QString saveOrder(BillKind kind, const QString &delivery, int lines = 1, const QString &remark = QString())
    {
        Bill b;
        b.header.partnerCode = purchase(kind) ? QStringLiteral("GYS") : QStringLiteral("KH1");
        b.header.partnerName = purchase(kind) ? QStringLiteral("供应商甲") : QStringLiteral("客户甲");
        b.header.deliveryDate = delivery;
        b.header.remark = remark;
        b.header.salesperson = QStringLiteral("张三");
        b.header.invoiceNumber = QStringLiteral("FP01");
        for (int i = 1; i <= lines; ++i) {
            BillLine l;
            l.row = i;
            l.code = QStringLiteral("B01");
            l.unit = QStringLiteral("瓶");
            l.quantity = 4;
            l.price = 2.5;
            l.discount = 0.9;
            l.warehouse = QStringLiteral("一号仓");
            b.lines.append(l);
        }
        const QString number = BillStore(db(), kind).save(b, false).number;
        Clock::advanceSeconds(1);
        return number;
    }
    // Reads one column of a bill's master table by number; both the column and the table name are
    // put into the SQL text.
    QVariant value(const BillDescriptor &d, const QString &column, const QString &number)
    {
        return db().scalar(QStringLiteral("select %1 from %2 where 单号=?").arg(column, d.masterTable), {number});
    }
    // An empty from becomes 30 days before today and an empty to becomes today, so the default
    // filter skips an order due tomorrow. The first column of each row is the order number.
    QStringList listed(BillKind order, OrderFilter f)
    {
        if (f.from.isEmpty())
            f.from = Clock::now().date().addDays(-30).toString(QString::fromLatin1(kDateFormat));
        if (f.to.isEmpty())
            f.to = Clock::today();
        QSqlQuery q = openOrders(db(), orderSource(order), f);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

// Saving and auditing an order moves no stock and writes no money; the audit only closes it by
// hand, and a customer order stays (or becomes again) 未完成 when closed that way.
TEST_F(OrderTest, OrdersPostNothingAndAreClosedByHand)
{
    for (const BillKind kind : {BillKind::PurchaseOrder, BillKind::CustomerOrder}) {
        SCOPED_TRACE(int(kind));
        const BillDescriptor &d = bill(kind);
        const QString number = saveOrder(kind, Clock::today());
        EXPECT_EQ(value(d, QStringLiteral("完成标志"), number).toString(), QStringLiteral("未完成"));
        EXPECT_EQ(value(d, QStringLiteral("交货日期"), number).toString(), Clock::today());
        // An order its shipment completed, then un-audited in the order form.
        db().execute(QStringLiteral("update %1 set 完成标志='已完成' where 单号=?").arg(d.masterTable), {number});
        // The audit resets a customer order to 未完成, while a purchase order keeps 已完成.
        BillStore(db(), kind).audit(number);
        EXPECT_EQ(value(d, QStringLiteral("审核标志"), number).toInt(), 1);
        EXPECT_EQ(value(d, QStringLiteral("完成标志"), number).toString(),
                  kind == BillKind::CustomerOrder ? QStringLiteral("未完成") : QStringLiteral("已完成"));
        BillStore(db(), kind).unaudit(number);
        EXPECT_EQ(value(d, QStringLiteral("审核标志"), number).toInt(), 0);
        // The only 一号仓 row is the one SetUp posted, and neither payable nor receivable table has a
        // row.
        EXPECT_EQ(db().scalar(QStringLiteral("select 数量 from 库存 where 编码='B01'")).toDouble(), 10);
        EXPECT_EQ(count(QStringLiteral("一号仓")), 1);
        EXPECT_EQ(count(QStringLiteral("采购应付款表")) + count(QStringLiteral("销售应收款表")), 0);
    }
    // Nothing fills in what a purchase order line has received.
    QSqlQuery q = db().run(QStringLiteral("select 完成数量,完成金额 from 采购订单子"));
    ASSERT_TRUE(q.next());
    // The saved purchase order line holds −1 in both columns, and neither audit nor unaudit
    // changes them.
    EXPECT_EQ(q.value(0).toDouble(), -1);
    EXPECT_EQ(q.value(1).toDouble(), -1);
}

// Each order's audit closes with its own text; a purchase order line keeps no cost price of its
// own (原进价 0), where a receipt line keeps the goods' 进价.
TEST_F(OrderTest, OrderAuditTextsAndTheOrderLinesCost)
{
    // No audit text is checked for the receipt, only its line's 原进价, which is the 1.5 given to
    // addGoods. The customer order's text ends with a full-width exclamation mark, and the texts
    // are compared exactly.
    const struct
    {
        BillKind kind;
        const char *done;
        double originalCost; // 原进价 of the saved line; -1: the line table has none
    } cases[] = {
        {BillKind::PurchaseOrder, "审核成功!", 0},
        {BillKind::CustomerOrder, "审核成功！", -1},
        {BillKind::PurchaseReceipt, nullptr, 1.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const BillDescriptor &d = bill(c.kind);
        const QString number = saveOrder(c.kind, Clock::today());
        if (c.originalCost >= 0) {
            EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 原进价 from %1 where 单号=?").arg(d.lineTable), {number}).toDouble(),
                             c.originalCost);
        }
        if (c.done) {
            EXPECT_EQ(BillStore(db(), c.kind).audit(number), QString::fromUtf8(c.done));
        }
    }
}

// Of five customer orders, only open and noted are listed by default, in save order. tomorrow
// falls outside the range, closed is audited, and done is 已完成. open has its 备注 set to null.
TEST_F(OrderTest, OpenOrdersAreThoseOfTheDeliveryRangeNotAuditedNorCompleted)
{
    const QString today = Clock::today();
    const QString open = saveOrder(BillKind::CustomerOrder, today);
    const QString noted = saveOrder(BillKind::CustomerOrder, today, 1, QStringLiteral("急用 100%"));
    const QString tomorrow = saveOrder(BillKind::CustomerOrder, Clock::now().date().addDays(1).toString(QString::fromLatin1(kDateFormat)));
    const QString closed = saveOrder(BillKind::CustomerOrder, today);
    BillStore(db(), BillKind::CustomerOrder).audit(closed);
    const QString done = saveOrder(BillKind::CustomerOrder, today);
    db().execute(QStringLiteral("update 客户订单主 set 完成标志='已完成' where 单号=?"), {done});
    db().execute(QStringLiteral("update 客户订单主 set 备注=null where 单号=?"), {open});

    // Empty filters add no condition: an order without a note is listed too.
    EXPECT_EQ(listed(BillKind::CustomerOrder, {}), (QStringList{open, noted}));
    // The texts go in order to 备注, 客户编码 and 客户名称, and empty entries add no condition. "kh" finds
    // KH1, so that match ignores case. The last six characters of a number list that order alone.
    const struct
    {
        QString number;
        QStringList texts; // 备注, 客户编码, 客户名称
        QStringList expected;
    } cases[] = {
        {QString(), {QStringLiteral("100%")}, {noted}},
        {QString(), {QString(), QStringLiteral("kh"), QStringLiteral("客户")}, {open, noted}},
        {QString(), {QString(), QString(), QStringLiteral("客户乙")}, {}},
        {open.right(6), {}, {open}},
    };
    for (const auto &c : cases) {
        OrderFilter f;
        f.number = c.number;
        f.texts = c.texts;
        EXPECT_EQ(listed(BillKind::CustomerOrder, f), c.expected) << c.texts.join(QLatin1Char('|')).toStdString();
    }
    OrderFilter later;
    later.to = Clock::now().date().addDays(1).toString(QString::fromLatin1(kDateFormat));
    EXPECT_TRUE(listed(BillKind::CustomerOrder, later).contains(tomorrow));
    // The purchase side lists purchase orders only.
    const QString purchaseOrder = saveOrder(BillKind::PurchaseOrder, today);
    EXPECT_EQ(listed(BillKind::PurchaseOrder, {}), QStringList{purchaseOrder});
}

// An order line without a warehouse comes over as it is; the bill it became is refused at save,
// naming the line, and is never left to fail at its audit.
TEST_F(OrderTest, AnImportedLineWithoutAWarehouseIsRefusedAtSave)
{
    const struct
    {
        BillKind order;
        const char *refusal;
    } cases[] = {
        {BillKind::PurchaseOrder, "第2行没有选择存放仓库!"},
        {BillKind::CustomerOrder, "第2行没有选择出货仓库!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.order));
        const BillDescriptor &d = bill(c.order);
        const QString order = saveOrder(c.order, Clock::today(), 2);
        db().execute(QStringLiteral("update %1 set %2='' where 单号=? and 序号='2'").arg(d.lineTable, d.lineWarehouseColumn), {order});
        Bill b = billFromOrder(db(), orderSource(c.order), order);
        ASSERT_EQ(b.lines.size(), 2);
        const BillKind target = orderSource(c.order).target;
        QString refusal;
        try {
            BillStore(db(), target).save(b, false);
        } catch (const Error &e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        // The target kind's master table has no row, so the refusal came before anything was
        // written.
        EXPECT_EQ(count(bill(target).masterTable), 0);
    }
}

// A shipment made from an order names it; its audit completes the order and its un-audit
// reopens it.
TEST_F(OrderTest, BillFromOrderCarriesTheOrderThroughTheShipment)
{
    // 预发生款 is set to 5 so that it can be seen carried into the shipment's writeOff.
    const QString order = saveOrder(BillKind::CustomerOrder, Clock::today(), 2);
    db().execute(QStringLiteral("update 客户订单主 set 预发生款=5 where 单号=?"), {order});
    Bill b = billFromOrder(db(), orderSource(BillKind::CustomerOrder), order);
    EXPECT_EQ(b.header.partnerCode, QStringLiteral("KH1"));
    EXPECT_EQ(b.header.salesperson, QStringLiteral("张三"));
    EXPECT_EQ(b.header.orderNumber, order);
    EXPECT_EQ(b.header.invoiceNumber, QStringLiteral("FP01"));
    EXPECT_EQ(b.header.writeOff, 5);
    ASSERT_EQ(b.lines.size(), 2);
    EXPECT_EQ(b.lines.at(1).price, 2.5);
    EXPECT_EQ(b.lines.at(1).discount, 0.9);

    BillStore shipments(db(), BillKind::SalesShipment);
    const QString shipment = shipments.save(b, false).number;
    // The unaudited shipment names the order until its audit.
    EXPECT_EQ(unauditedBillsNaming(db(), orderSource(BillKind::CustomerOrder), order), QStringList{shipment});
    shipments.audit(shipment);
    EXPECT_TRUE(unauditedBillsNaming(db(), orderSource(BillKind::CustomerOrder), order).isEmpty());
    EXPECT_EQ(value(bill(BillKind::CustomerOrder), QStringLiteral("完成标志"), order).toString(), QStringLiteral("已完成"));
    // Once completed, the order drops out of the default listing; the unaudit brings it back as
    // 未完成.
    EXPECT_TRUE(listed(BillKind::CustomerOrder, {}).isEmpty());
    shipments.unaudit(shipment);
    EXPECT_EQ(value(bill(BillKind::CustomerOrder), QStringLiteral("完成标志"), order).toString(), QStringLiteral("未完成"));
    EXPECT_EQ(listed(BillKind::CustomerOrder, {}), QStringList{order});

    // An order number that does not exist makes billFromOrder throw.
    EXPECT_THROW(billFromOrder(db(), orderSource(BillKind::PurchaseOrder), QStringLiteral("G000")), Error);
}
