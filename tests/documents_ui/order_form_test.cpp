#include "documents/order_import.h"
#include "form_fixture.h"
#include "ui/documents/cggl_modi_frm.h"
#include "ui/documents/input_modi_frm.h"
#include "ui/documents/order_import_frm.h"
#include "ui/documents/sell_frm.h"
#include "ui/documents/xsdjgl_modi_frm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace tavomi;
using tavomi::test::BillFormTest;

namespace {

class OrderFormTest : public BillFormTest
{
protected:
    void SetUp() override
    {
        BillFormTest::SetUp();
        addCustomer(QStringLiteral("KH1"), QStringLiteral("客户甲"), QStringLiteral("批价"));
        db().execute(QStringLiteral("update 商品 set 批价=2,售价=3,价格一=2.2,价格七=2.7 where 编码='B01'"));
        IniFile::write(kBdchangeIni, QStringLiteral("销售出货"), QStringLiteral("一号仓"));
        docs::StockLedger(db()).postLine(QStringLiteral("一号仓"), QStringLiteral("B01"), 240, 360, 1, true, QString());
    }
    static void command(QWidget &f, Qt::Key k)
    {
        key(f, k);
        QTest::qWait(200);
    }
    // Presses the order import button of a bill form being entered and, in the dialog it opens,
    // runs `inDialog` on the dialog before it closes.
    static void importThrough(DocumentForm &f, const std::function<void(OrderImportDialog &)> &inDialog)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<OrderImportDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                seen = true;
                inDialog(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        auto *button = f.findChild<QPushButton *>(QStringLiteral("SBO3BC"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(seen);
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    QString orderFlag(const QString &number)
    {
        return db().scalar(QStringLiteral("select 完成标志 from 客户订单主 where 单号=?"), {number}).toString();
    }
};

} // namespace

// A customer order typed from the keyboard, imported into a shipment, which is audited: the order
// is completed, and open again once the shipment is un-audited.
TEST_F(OrderFormTest, CustomerOrderImportedIntoAShipmentIsCompletedByItsAudit)
{
    QString order;
    {
        auto f = open<Tfrm_xsdjgl_modi>();
        click(*f, "TBO5B");
        f->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(Clock::now().date().addDays(3));
        f->findChild<QComboBox *>(QStringLiteral("ComboBox4"))->setCurrentText(QStringLiteral("急送"));
        QTest::qWait(50);
        f->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setFocus();
        type(*f, QStringLiteral("KH1"));
        key(*f, Qt::Key_Enter);
        typeLine(*f, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2")); // 2 件 at 批价 2 per 瓶
        EXPECT_EQ(cell(*f, 0, BillGrid::Price), QStringLiteral("48.00"));
        command(*f, Qt::Key_F6);
        ASSERT_FALSE(f->isEditing()) << messages().lastText().toStdString();
        order = f->number();
    }
    QSqlQuery m = db().run(QStringLiteral("select 摘要,交货日期,完成标志,金额合计 from 客户订单主 where 单号=?"), {order});
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("急送"));
    EXPECT_EQ(m.value(1).toString(), Clock::now().date().addDays(3).toString(QString::fromLatin1(kDateFormat)));
    EXPECT_EQ(m.value(2).toString(), QStringLiteral("未完成"));
    EXPECT_EQ(m.value(3).toDouble(), 96);
    EXPECT_EQ(count(QStringLiteral("客户售价")), 0); // an order remembers no price

    auto s = open<Tfrm_sell>();
    click(*s, "TBO5B");
    importThrough(*s, [&](OrderImportDialog &d) {
        // The delivery date lies ahead: the default range (today - 30 … today) does not list it.
        EXPECT_EQ(d.orders()->rowCount(), 0);
        d.toEdit()->setDate(Clock::now().date().addDays(5));
        d.runQuery();
        ASSERT_EQ(d.orders()->rowCount(), 1);
        EXPECT_EQ(d.lines()->rowCount(), 1);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn3")), Qt::LeftButton);
    });
    EXPECT_TRUE(s->isEditing());
    EXPECT_EQ(field(*s, "Edit1"), order);
    EXPECT_EQ(field(*s, "Edit4"), QStringLiteral("KH1"));
    EXPECT_EQ(field(*s, "Edit3"), QStringLiteral("客户甲"));
    EXPECT_EQ(cell(*s, 0, BillGrid::Code), QStringLiteral("B01"));
    EXPECT_EQ(cell(*s, 0, BillGrid::Quantity), QStringLiteral("2"));
    EXPECT_EQ(field(*s, "Edit7"), QStringLiteral("96.00"));
    command(*s, Qt::Key_F6);
    ASSERT_FALSE(s->isEditing()) << messages().lastText().toStdString();
    messages().answer(true);
    command(*s, Qt::Key_F9);
    EXPECT_EQ(orderFlag(order), QStringLiteral("已完成"));
    docs::BillStore(db(), docs::BillKind::SalesShipment).unaudit(s->number());
    EXPECT_EQ(orderFlag(order), QStringLiteral("未完成"));
}

// Only the classes 批价, 售价, 进价 and 价格一 … 价格五 price an order line; another class leaves the
// cell as a line without a price has it. A remembered price comes first.
TEST_F(OrderFormTest, CustomerOrderPriceClasses)
{
    const struct
    {
        const char *priceClass;
        bool remembered;
        QString expected; // per 瓶, the line in 瓶
    } cases[] = {
        {"批价", false, QStringLiteral("2.00")},  {"售价", false, QStringLiteral("3.00")},
        {"价格一", false, QStringLiteral("2.20")}, {"价格7", false, QString()},
        {"价格7", true, QStringLiteral("1.90")},
    };
    QString unpriced;
    {
        // What a line of a goods with no price shows.
        db().execute(QStringLiteral("update 客户 set 性质='价格7'"));
        db().execute(QStringLiteral("update 商品 set 价格七=0 where 编码='B01'"));
        auto f = open<Tfrm_sell>();
        click(*f, "TBO5B");
        type(*f, QStringLiteral("KH1"));
        key(*f, Qt::Key_Enter);
        typeLine(*f, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("1"));
        unpriced = cell(*f, 0, BillGrid::Price);
        messages().setDefaultAnswer(true);
        f->reject();
        db().execute(QStringLiteral("update 商品 set 价格七=2.7 where 编码='B01'"));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.priceClass);
        db().execute(QStringLiteral("update 客户 set 性质=?"), {QString::fromUtf8(c.priceClass)});
        db().execute(QStringLiteral("delete from 客户售价"));
        if (c.remembered)
            db().execute(QStringLiteral("insert into 客户售价(商品编码,客户编码,最近售价) values('B01','KH1',1.9)"));
        auto f = open<Tfrm_xsdjgl_modi>();
        click(*f, "TBO5B");
        type(*f, QStringLiteral("KH1"));
        key(*f, Qt::Key_Enter);
        typeLine(*f, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("1"));
        EXPECT_EQ(cell(*f, 0, BillGrid::Price), c.expected.isEmpty() ? unpriced : c.expected);
        messages().setDefaultAnswer(true);
        f->reject();
    }
}

// An order without lines leaves a new, empty bill; importing an order an unaudited bill already
// names asks first; a purchase order goes into a receipt the same way.
TEST_F(OrderFormTest, ImportEdgesAndThePurchaseSide)
{
    docs::Bill po;
    po.header.partnerCode = QStringLiteral("GYS");
    po.header.partnerName = QStringLiteral("供应商甲");
    po.header.deliveryDate = Clock::today();
    po.header.extra = QStringLiteral("月底前送到");
    docs::BillLine l;
    l.row = 1;
    l.code = QStringLiteral("B02");
    l.unit = QStringLiteral("盒");
    l.quantity = 3;
    l.price = 5;
    l.warehouse = QStringLiteral("二号仓");
    po.lines.append(l);
    const QString order = docs::BillStore(db(), docs::BillKind::PurchaseOrder).save(po, false).number;
    Clock::advanceSeconds(5);

    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO5B");
    f->takeOrder(docs::Bill{});
    EXPECT_TRUE(f->isEditing());
    EXPECT_TRUE(cell(*f, 0, BillGrid::Code).isEmpty());
    EXPECT_TRUE(field(*f, "Edit4").isEmpty());

    importThrough(*f, [&](OrderImportDialog &d) {
        ASSERT_EQ(d.orders()->rowCount(), 1);
        EXPECT_TRUE(d.importCurrent());
        d.accept();
    });
    EXPECT_EQ(field(*f, "Edit1"), order);
    EXPECT_EQ(field(*f, "Edit4"), QStringLiteral("GYS"));
    EXPECT_EQ(field(*f, "Edit14"), QStringLiteral("月底前送到"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Warehouse), QStringLiteral("二号仓"));
    EXPECT_EQ(field(*f, "Edit7"), QStringLiteral("15.00"));
    command(*f, Qt::Key_F6);
    ASSERT_FALSE(f->isEditing()) << messages().lastText().toStdString();

    // Again, into a second receipt: the first one still names the order, so it asks (No: nothing).
    click(*f, "TBO5B");
    const QString second = f->number();
    messages().answer(false);
    importThrough(*f, [&](OrderImportDialog &d) { EXPECT_FALSE(d.importCurrent()); });
    ASSERT_FALSE(messages().asked.isEmpty());
    EXPECT_TRUE(messages().asked.last().contains(order));
    EXPECT_EQ(f->number(), second);
    EXPECT_TRUE(field(*f, "Edit1").isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select 完成标志 from 采购订单主 where 单号=?"), {order}).toString(), QStringLiteral("未完成"));
}
