/*
 * Tests the sales shipment and customer return forms, their lookups and the helper actions behind
 * their buttons. Most tests use the keyboard: TBO5B starts a bill, the customer code and Enter
 * fill the customer, typeLine adds lines, F6 saves and F9 audits. The tests then check stored
 * rows, stock, debt and message texts. Where a button would open another form, a
 * FormRegistry::Override records the opening so the test can check it.
 */
#include "common/permissions.h"
#include "documents/sales_rules.h"
#include "documents/stock_ledger.h"
#include "form_fixture.h"
#include "ui/app/form_registry.h"
#include "ui/documents/locate_sell_frm.h"
#include "ui/documents/sell_frm.h"
#include "ui/documents/xsthgl_modi_loc_frm.h"
#include "ui/documents/xsthgl_modi_frm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using namespace tavomi;
using tavomi::test::BillFormTest;

namespace {

// A customer buying at 批价 with a remembered price for B02, default warehouse 一号仓 and a
// default discount of 0.95.
class SalesFormTest : public BillFormTest
{
protected:
    // The ini entries give the default warehouse for each bill kind and a default discount. Only
    // the shipment form applies the discount; the return test expects 1.00.
    void SetUp() override
    {
        BillFormTest::SetUp();
        addCustomer(QStringLiteral("KH1"), QStringLiteral("客户甲"), QStringLiteral("批价"));
        db().execute(QStringLiteral("update 商品 set 批价=2 where 编码='B01'"));
        db().execute(QStringLiteral("insert into 客户售价(商品编码,客户编码,最近售价) values('B02','KH1',0.8)"));
        IniFile::write(kBdchangeIni, QStringLiteral("销售出货"), QStringLiteral("一号仓"));
        IniFile::write(kBdchangeIni, QStringLiteral("销售退货"), QStringLiteral("二号仓"));
        IniFile::write(kBdchangeIni, QStringLiteral("销售出货默认折扣"), QStringLiteral("0.95"));
    }
    // A toolbar key: the button shows itself pressed for a moment before it acts.
    static void command(QWidget &f, Qt::Key k)
    {
        // The wait lets the button's short pressed display end before the command runs, so the
        // checks that follow see its result.
        key(f, k);
        QTest::qWait(200);
    }
    // Assumes the new bill puts focus on the customer code field, so typing then Enter fills the
    // customer.
    void startSale(DocumentForm &f)
    {
        click(f, "TBO5B");
        type(f, QStringLiteral("KH1"));
        key(f, Qt::Key_Enter);
    }
};

} // namespace

TEST_F(SalesFormTest, KeyboardOnlyShipmentSavesAuditsAndShowsTheDebt)
{
    auto f = open<Tfrm_sell>();
    EXPECT_EQ(f->grid()->horizontalHeaderItem(BillGrid::Note)->text(), QStringLiteral("备注/条形码"));
    startSale(*f);
    EXPECT_EQ(field(*f, "Edit4"), QStringLiteral("KH1"));
    EXPECT_EQ(field(*f, "Edit13"), QStringLiteral("批价"));
    // Edit14 shows the customer's debt; it is 0.00 before any bill is audited.
    EXPECT_EQ(field(*f, "Edit14"), QStringLiteral("0.00"));
    EXPECT_EQ(f->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("现金"));

    // B01's price cell is per 件: 2 per 瓶 × 24 瓶 per 件 = 48.00.
    typeLine(*f, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2")); // 2 件 at 批价 2 per 瓶
    typeLine(*f, QStringLiteral("B02"), QString(), QStringLiteral("5"));            // the remembered 0.8 per 支
    EXPECT_EQ(cell(*f, 0, BillGrid::Price), QStringLiteral("48.00"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("0.95"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Warehouse), QStringLiteral("一号仓"));
    // B02 uses the remembered price for the customer, 0.80, not a price class.
    EXPECT_EQ(cell(*f, 1, BillGrid::Price), QStringLiteral("0.80"));
    // End reaches the note column; Enter there goes to the next line.
    key(*f, Qt::Key_Up);
    key(*f, Qt::Key_Up);
    key(*f, Qt::Key_End);
    EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Note));
    type(*f, QStringLiteral("TM01"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(f->grid()->currentRow(), 1);
    EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Code));

    // If the save fails, the ASSERT message shows the last message the form gave.
    command(*f, Qt::Key_F6);
    ASSERT_FALSE(f->isEditing()) << messages().lastText().toStdString();
    QSqlQuery m = db().run(QStringLiteral("select 客户编码,客户名称,帐户,金额合计,结算标志,摘要 from 销售主"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("KH1"));
    EXPECT_EQ(m.value(2).toString(), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(m.value(3).toDouble(), 95); // 0.95 × (96 + 4)
    EXPECT_EQ(m.value(4).toString(), QStringLiteral("未付清"));
    EXPECT_EQ(m.value(5).toString(), QStringLiteral("销售出货"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 备注 from 销售子 where 编码='B01'")).toString(), QStringLiteral("TM01"));
    // The remembered price is stored per 瓶 as 2, not as the per-件 48.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 最近售价 from 客户售价 where 商品编码='B01'")).toDouble(), 2);

    // Answers yes to the question the audit asks before it runs.
    messages().answer(true);
    command(*f, Qt::Key_F9);
    EXPECT_EQ(messages().lastText(), QStringLiteral("应收款已生成!审核成功."));
    // The audit takes 2 件 × 24 = 48 瓶 out of 一号仓, which held no stock of B01, so stock becomes
    // -48.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), -48);

    // The next bill for the customer shows what it owes.
    startSale(*f);
    // The next bill shows the 95.00 the audit left as the customer's debt.
    EXPECT_EQ(field(*f, "Edit14"), QStringLiteral("95.00"));
}

TEST_F(SalesFormTest, StockCheckRefusesTheSaveAndZeroesTheLine)
{
    // Posts 30 瓶 of B01 into 一号仓 as the only stock.
    docs::StockLedger(db()).postLine(QStringLiteral("一号仓"), QStringLiteral("B01"), 30, 45, 1, true, QString());
    auto f = open<Tfrm_sell>();
    startSale(*f);
    // The checkbox lkcxs is cleared for this test.
    f->findChild<QCheckBox *>(QStringLiteral("lkcxs"))->setChecked(false);
    typeLine(*f, QStringLiteral("B01"), QString(), QStringLiteral("20"));
    // The first 20 fit within the 30 in stock; the second 20 would bring the total to 40. Entering
    // the second line's warehouse column warns and sets that quantity to 0.
    typeLine(*f, QStringLiteral("B01"), QString(), QStringLiteral("20"));
    const QString warning = QStringLiteral("警告:[一号仓]的B01商品库存已经不够你现在要出货的数量了,现在库存为：30瓶");
    EXPECT_TRUE(messages().texts().contains(warning)); // entering the second line's warehouse column
    EXPECT_EQ(cell(*f, 1, BillGrid::Quantity), QStringLiteral("0"));
    // The quantity goes back to 20 so the save runs into the same stock check; the save is
    // refused, the form keeps editing and no header row is written.
    f->grid()->setText(1, BillGrid::Quantity, QStringLiteral("20"));
    messages().clear();
    command(*f, Qt::Key_F6);
    EXPECT_EQ(messages().lastText(), warning);
    EXPECT_TRUE(f->isEditing());
    EXPECT_EQ(count(QStringLiteral("销售主")), 0);
}

TEST_F(SalesFormTest, ReturnHasItsOwnTextsAndAuditsWithoutAQuestion)
{
    auto f = open<Tfrm_xsthgl_modi>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("客户退货管理"));
    EXPECT_EQ(f->grid()->horizontalHeaderItem(BillGrid::Warehouse)->text(), QStringLiteral("存放仓库"));
    EXPECT_EQ(f->grid()->horizontalHeaderItem(BillGrid::Amount)->text(), QStringLiteral("实退金额"));
    // The return form has no debt field Edit14.
    EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("Edit14")), nullptr);
    startSale(*f);
    typeLine(*f, QStringLiteral("B02"), QString(), QStringLiteral("10"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("1.00"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Warehouse), QStringLiteral("二号仓"));
    command(*f, Qt::Key_F6);
    ASSERT_FALSE(f->isEditing()) << messages().lastText().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select 摘要 from 销售退货主")).toString(), QStringLiteral("良品入库"));
    // No answer is queued before this audit, and it still succeeds, so the return audit asks no
    // question.
    command(*f, Qt::Key_F9);
    EXPECT_EQ(messages().lastText(), QStringLiteral("应收款已生成!审核成功."));
    // The returned 10 × 0.8 = 8 leaves the customer owing -8, and 二号仓 gains 10.
    EXPECT_DOUBLE_EQ(docs::customerDebt(db(), QStringLiteral("客户甲")), -8);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B02")), 10);
}

TEST_F(SalesFormTest, UnknownCustomerIsRefused)
{
    auto f = open<Tfrm_sell>();
    click(*f, "TBO5B");
    type(*f, QStringLiteral("NOBODY"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有此客户资料!"));
    // A refused code leaves the customer name empty, and the save is then refused too.
    EXPECT_EQ(field(*f, "Edit3"), QString());
    command(*f, Qt::Key_F6);
    EXPECT_EQ(messages().lastText(), QStringLiteral("请正确输入客户名称!"));
    EXPECT_EQ(count(QStringLiteral("销售主")), 0);
}

TEST_F(SalesFormTest, LookupHandsAnAuditedShipmentToItsFormForUnaudit)
{
    docs::BillStore store(db(), docs::BillKind::SalesShipment);
    docs::Bill b;
    b.header.partnerCode = QStringLiteral("KH1");
    b.header.partnerName = QStringLiteral("客户甲");
    docs::BillLine l;
    l.row = 1;
    l.code = QStringLiteral("B01");
    l.unit = QStringLiteral("瓶");
    l.quantity = 4;
    l.price = 2.5;
    l.warehouse = QStringLiteral("一号仓");
    b.lines = {l};
    // The shipment is saved and audited directly, so the lookup lists it with the unaudit text on
    // its button.
    const QString number = store.save(b, false).number;
    store.audit(number);

    auto lookup = open<Tfrm_locate_sell>();
    EXPECT_EQ(lookup->windowTitle(), QStringLiteral("销售单据查询"));
    auto *bills = lookup->findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
    ASSERT_EQ(bills->rowCount(), 1);
    QStringList shown;
    // Collects only visible headers, in logical order, to check which columns the lookup shows.
    for (int c = 0; c < bills->columnCount(); ++c)
        if (!bills->isColumnHidden(c))
            shown << bills->horizontalHeaderItem(c)->text();
    EXPECT_EQ(shown.mid(0, 2), (QStringList{QStringLiteral("单号"), QStringLiteral("订单号")}));
    EXPECT_TRUE(shown.contains(QStringLiteral("销售类型")));
    EXPECT_FALSE(shown.contains(QStringLiteral("附加说明")));
    auto *audit = lookup->findChild<QPushButton *>(QStringLiteral("BitBtn5"));
    EXPECT_EQ(audit->text(), QStringLiteral("反审核"));

    auto f = open<Tfrm_sell>();
    // Connects the lookup's signal by hand, so the shipment form receives the hand-over from
    // auditClicked directly.
    QObject::connect(lookup.get(), &BillLookupForm::handedOver, f.get(), &DocumentForm::locate);
    lookup->auditClicked();
    EXPECT_EQ(f->number(), number);
    messages().answer(true);
    f->unauditBill();
    // Unaudit asks first, then removes the receivable the audit created, leaving 销售应收款表 empty.
    EXPECT_TRUE(messages().asked.contains(QStringLiteral("真的要反审单据吗？(如果存在相应的应收款也会被同时删除)")));
    EXPECT_EQ(messages().lastText(), QStringLiteral("反审核成功!"));
    EXPECT_EQ(count(QStringLiteral("销售应收款表")), 0);

    auto returns = open<Tfrm_xsthgl_modi_loc>();
    EXPECT_EQ(returns->windowTitle(), QStringLiteral("退货单据查询"));
}

TEST_F(SalesFormTest, CollectFromTheCustomerOpensTheCashDeskOnlyWhenHeOwes)
{
    auto f = open<Tfrm_sell>();
    startSale(*f);
    QStringList opened;
    // The overrides replace opening these forms. The desk override records its first argument, the
    // customer name.
    FormRegistry::Override desk(QStringLiteral("Tfrm_xsskgl_addsk"),
                                [&opened](QWidget *, const QStringList &args) { opened << QStringLiteral("desk:") + args.value(0); });
    FormRegistry::Override list(QStringLiteral("Tfrm_xsskgl"), [&opened](QWidget *, const QStringList &) { opened << QStringLiteral("list"); });
    auto *collect = f->findChild<QPushButton *>(QStringLiteral("LbSpeedButton1"));
    ASSERT_NE(collect, nullptr);
    collect->click();
    // Without debt only a message is shown and no form opens.
    EXPECT_EQ(messages().lastText(), QStringLiteral("此客户没有欠款!"));
    EXPECT_TRUE(opened.isEmpty());

    // A 50 debt for 客户甲 makes the button open the cash desk for that customer, then the receivable
    // list.
    db().execute(QStringLiteral("insert into 销售应收款表(处理单据,客户名称,应收款编码,应收款,已收款,欠款,付清状态) "
                                "values('X1','客户甲','YS1',50,0,50,'未付清')"));
    collect->click();
    EXPECT_EQ(opened, QStringList({QStringLiteral("desk:客户甲"), QStringLiteral("list")}));
}

namespace {

// The picker's columns as the user sees them, left to right (the tick column aside).
QStringList shownPickerColumns(const QTableWidget *list)
{
    QStringList out;
    const QHeaderView *header = list->horizontalHeader();
    // Goes through visual positions from 1, so the tick column in visual position 0 is left out.
    // logicalIndex maps each position to its column, which gives the order the user sees after any
    // column moves.
    for (int v = 1; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!list->isColumnHidden(c))
            out << list->horizontalHeaderItem(c)->text();
    }
    return out;
}

} // namespace

// "<<导入商品" brings goods in at their 售价 through the customer's price choice, in the bill's
// default warehouse whatever warehouse was picked last.
TEST_F(SalesFormTest, ImportedGoodsArePricedAsTypedOnesInTheDefaultWarehouse)
{
    db().execute(QStringLiteral("update 商品 set 售价=3 where 编码='B01'"));
    db().execute(QStringLiteral("update 商品 set 售价=1 where 编码='B02'"));
    // KH2's class names no price column, so its goods fall back to 售价.
    addCustomer(QStringLiteral("KH2"), QStringLiteral("客户乙"), QStringLiteral("会员价")); // names no price column
    const struct
    {
        const char *customer;
        const char *b01;
        const char *b02;
    } cases[] = {{"KH1", "2.00", "0.80"}, {"KH2", "3.00", "1.00"}}; // 批价 and the remembered price; 售价
    for (const auto &c : cases) {
        SCOPED_TRACE(c.customer);
        auto f = open<Tfrm_sell>();
        click(*f, "TBO5B");
        type(*f, QString::fromLatin1(c.customer));
        key(*f, Qt::Key_Enter);
        // A first line taken from 二号仓.
        type(*f, QStringLiteral("B02"));
        // The key sequence picks 二号仓 for the first line, and the ASSERT confirms that before the
        // import.
        for (int i = 0; i < 3; ++i)
            key(*f, Qt::Key_Enter);
        key(*f, Qt::Key_Down);
        key(*f, Qt::Key_Enter);
        ASSERT_EQ(cell(*f, 0, BillGrid::Warehouse), QStringLiteral("二号仓"));
        key(*f, Qt::Key_Enter);
        key(*f, Qt::Key_Enter);

        key(*f, Qt::Key_F3);
        auto *list = f->findChild<QTableWidget *>(QStringLiteral("DBGrid2"));
        // Clearing the search field and pressing Enter lists every goods record, which is two
        // here.
        f->findChild<QLineEdit *>(QStringLiteral("Edit12"))->clear();
        key(*f, Qt::Key_Enter);
        ASSERT_EQ(list->rowCount(), 2);
        // Ctrl-clicks select both rows together.
        for (int r : {0, 1})
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(r, 1)).center());
        // LbSpeedButton2 adds the selected goods after the first line, as rows 1 and 2, in the
        // bill's default warehouse and not in 二号仓.
        QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("LbSpeedButton2")), Qt::LeftButton);
        ASSERT_EQ(cell(*f, 1, BillGrid::Code), QStringLiteral("B01"));
        ASSERT_EQ(cell(*f, 2, BillGrid::Code), QStringLiteral("B02"));
        EXPECT_EQ(cell(*f, 1, BillGrid::Price), QString::fromLatin1(c.b01));
        EXPECT_EQ(cell(*f, 2, BillGrid::Price), QString::fromLatin1(c.b02));
        for (int r : {1, 2})
            EXPECT_EQ(cell(*f, r, BillGrid::Warehouse), QStringLiteral("一号仓"));
    }
}

// The sales goods picker lists what a salesperson prices by; the purchase price only for those
// who may see it.
TEST_F(SalesFormTest, GoodsPickerShowsTheCostOnlyWithItsRight)
{
    // The new user has only the right named here, which does not show the purchase price; the
    // admin sees the extra 进价 column.
    addUser(QStringLiteral("0201"), QStringLiteral("开单员"), {QStringLiteral("出货单开票")});
    const QStringList sales = {QStringLiteral("编码"), QStringLiteral("速记码"), QStringLiteral("品名"), QStringLiteral("售价"),
                               QStringLiteral("批价")};
    const struct
    {
        QString user;
        QStringList columns;
    } cases[] = {{QStringLiteral("0201"), sales}, {kAdminWorkNumber, sales + QStringList{QStringLiteral("进价")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // Logging in before opening the form lets the form use that user's rights.
        loginAs(c.user);
        auto f = open<Tfrm_sell>();
        startSale(*f);
        key(*f, Qt::Key_F3);
        EXPECT_EQ(shownPickerColumns(f->findChild<QTableWidget *>(QStringLiteral("DBGrid2"))), c.columns);
    }
}

TEST_F(SalesFormTest, DesignMenuPrintRefusalAndTheCustomerCode)
{
    // "▲": the bill template under the member's own name, and the report title (the company data).
    const struct
    {
        // Builds each form through a factory so that both forms' menus can be checked in one loop.
        std::function<std::unique_ptr<DocumentForm>()> make;
        QStringList entries;
    } menus[] = {
        {[this] { return std::unique_ptr<DocumentForm>(open<Tfrm_sell>()); }, {QStringLiteral("设计销售报表"), QStringLiteral("设计报表标题")}},
        {[this] { return std::unique_ptr<DocumentForm>(open<Tfrm_xsthgl_modi>()); }, {QStringLiteral("设计打印报表"), QStringLiteral("设计报表标题")}},
    };
    for (const auto &m : menus) {
        auto f = m.make();
        QStringList entries;
        for (QAction *a : f->findChild<QToolButton *>(QStringLiteral("Label_design"))->menu()->actions())
            entries << a->text();
        EXPECT_EQ(entries, m.entries);
    }
    auto f = open<Tfrm_sell>();
    int companyOpened = 0;
    FormRegistry::Override company(QStringLiteral("Tfrm_reprot"), [&](QWidget *, const QStringList &) { ++companyOpened; });
    // Action 1 is the report-title entry; it opens Tfrm_reprot.
    f->findChild<QToolButton *>(QStringLiteral("Label_design"))->menu()->actions().at(1)->trigger();
    EXPECT_EQ(companyOpened, 1);

    // Enter in the customer code takes the customer of exactly that code, or says there is none.
    click(*f, "TBO5B");
    auto *code = f->findChild<QLineEdit *>(QStringLiteral("Edit4"));
    // A partial code such as KH is refused: only an exact code fills the customer.
    code->setText(QStringLiteral("KH"));
    QTest::keyClick(code, Qt::Key_Enter);
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有此客户资料!"));
    EXPECT_EQ(field(*f, "Edit3"), QString());
    code->setText(QStringLiteral("KH1"));
    QTest::keyClick(code, Qt::Key_Enter);
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("客户甲"));
    EXPECT_EQ(field(*f, "Edit13"), QStringLiteral("批价"));

    // A saved bill without its customer is not printed.
    db().execute(QStringLiteral("insert into 销售主(单号,客户编码,客户名称,审核标志,日期,时间,金额合计) values('X1','','',0,'2026-03-15','09:00:00',0)"));
    db().execute(QStringLiteral("insert into 销售子(序号,单号,编码,大单位,件数量,出货仓库,进率,件售价,金额) values('1','X1','B01','瓶',1,'一号仓',1,1,1)"));
    click(*f, "SBO2BC");
    // Assigning a new form destroys the old one; the new form then reaches X1 through TBO1B.
    f = open<Tfrm_sell>();
    click(*f, "TBO1B");
    ASSERT_EQ(f->number(), QStringLiteral("X1"));
    click(*f, "TBO16C");
    EXPECT_EQ(messages().lastText(), QStringLiteral("对不起你客户资料没有正确输入，不能打印!"));
}
