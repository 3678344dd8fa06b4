#include "pos_fixture.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/program_folder.h"
#include "ini_file.h"
#include "maintenance/consistency.h"
#include "receipt/receipt_printer.h"
#include "sales/pos_counter.h"
#include "ui/app/form_registry.h"
#include "ui/app/main_frm.h"
#include "ui/app/user_login_frm.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_grid.h"
#include "ui/masterdata/hyxx_frm.h"
#include "ui/sales/pos_frm.h"
#include "ui/sales/pos_grid.h"
#include "ui/sales/sell_node_frm.h"
#include "ui/sales/sell_pos_frm.h"
#include "ui/sales/xjshouk_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

using namespace tavomi;
using tavomi::test::PosTest;

namespace {

class PosFormTest : public PosTest
{
protected:
    void TearDown() override
    {
        Tfrm_sell_pos::setDialogRunner({});
        PosTest::TearDown();
    }

    std::unique_ptr<Tfrm_sell_pos> open()
    {
        auto f = std::make_unique<Tfrm_sell_pos>(QStringLiteral("门店"), QStringLiteral("现金柜"));
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        QTest::qWait(20); // the start-up check runs once the form shows
        return f;
    }
    static QWidget *focused(QWidget &f)
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w : &f;
    }
    static void key(QWidget &f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // A dialog that just closed hands the keyboard back to the form.
        if (!f.window()->isActiveWindow()) {
            f.window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f.window()));
        }
        QTest::keyClick(focused(f), k, m);
        QTest::qWait(5);
    }
    // Each key to whatever has the keyboard at that moment (the first key may open a cell editor).
    static void type(QWidget &f, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(focused(f), QString(c));
    }
    // What a scanner does: the code and Enter into the scan box.
    static void scan(Tfrm_sell_pos &f, const QString &code)
    {
        auto *box = f.findChild<QLineEdit *>(QStringLiteral("Txminput"));
        box->setFocus();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::qWait(5);
    }
    static QString cell(const Tfrm_sell_pos &f, int row, int column) { return f.grid()->text(row, column); }
    static QString field(const QWidget &f, const char *name) { return f.findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

    // A dialog over the form counts as active while its parent is; wait until it has the keyboard.
    static void showActive(QDialog &d)
    {
        d.show();
        d.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &d; ++i)
            QTest::qWait(5);
        ASSERT_EQ(QApplication::activeWindow(), &d);
    }
    // The tender dialog answered from the keyboard: the amount and one Enter.
    static Tfrm_sell_pos::DialogRunner pay(const QString &amount, QString *change = nullptr, QString *due = nullptr)
    {
        return [amount, change, due](QDialog &d) {
            auto *tender = qobject_cast<Tfrm_xjshouk *>(&d);
            ASSERT_NE(tender, nullptr) << d.objectName().toStdString();
            showActive(d);
            if (due)
                *due = d.findChild<QLabel *>(QStringLiteral("Edit1"))->text();
            auto *paid = d.findChild<QLineEdit *>(QStringLiteral("Edit2"));
            paid->selectAll();
            QTest::keyClicks(paid, amount);
            if (change)
                *change = tender->changeText();
            QTest::keyClick(paid, Qt::Key_Enter);
            EXPECT_TRUE(tender->confirmed());
        };
    }
    // What a scanner does at the counter: the code and Enter, typed fast into whatever has the keyboard.
    static void scanner(Tfrm_sell_pos &f, const QString &code)
    {
        if (!f.isActiveWindow()) {
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        }
        QWidget *at = focused(f);
        EXPECT_EQ(at->objectName(), QStringLiteral("Txminput")) << code.toStdString();
        QTest::keyClicks(at, code);
        QTest::keyClick(at, Qt::Key_Enter);
        QTest::qWait(5);
    }
    static QByteArray fixture(const char *name)
    {
        QFile file(QStringLiteral(TAVOMI_SALES_FIXTURES "/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
    static Tfrm_sell_pos::DialogRunner cancelTender()
    {
        return [](QDialog &d) {
            showActive(d);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
    }
    QByteArray outputFile()
    {
        QFile f(ProgramFolder::filePath(QStringLiteral("output.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int goodsLines(const Tfrm_sell_pos &f)
    {
        int n = 0;
        for (int r = 0; r < f.grid()->rowCount(); ++r)
            n += cell(f, r, BillGrid::Code).isEmpty() ? 0 : 1;
        return n;
    }
};

// Passes every message on to the test's script and notes what the scan box held when it showed.
class ScanBoxAtMessage : public Messages
{
public:
    ScanBoxAtMessage(QWidget &form, ScriptedMessages &script)
        : m_box(form.findChild<QLineEdit *>(QStringLiteral("Txminput")))
        , m_script(script)
    {
        Messages::install(this);
    }
    ~ScanBoxAtMessage() override { Messages::install(&m_script); }
    void show(MessageKind kind, const QString &caption, const QString &text) override
    {
        texts << m_box->text();
        m_script.show(kind, caption, text);
    }
    bool ask(const QString &caption, const QString &text, Default enter) override { return m_script.ask(caption, text, enter); }

    QStringList texts;

private:
    QLineEdit *m_box;
    ScriptedMessages &m_script;
};

} // namespace

TEST_F(PosFormTest, ScannerAndKeyboardBuildTheSale)
{
    auto f = open();
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("Label20"))->text(), QStringLiteral("NO：POS20260315093000"));
    EXPECT_EQ(f->grid()->horizontalHeaderItem(BillGrid::Amount)->text(), QStringLiteral("实收金额"));
    EXPECT_TRUE(f->grid()->isColumnHidden(BillGrid::Warehouse));
    EXPECT_EQ(count(QStringLiteral("客户"), QStringLiteral("编码='SCPOS01()'")), 1);

    scan(*f, QStringLiteral("6901"));
    scan(*f, QStringLiteral("6901")); // the same goods again: its line counts up
    EXPECT_EQ(goodsLines(*f), 1);
    EXPECT_EQ(cell(*f, 0, BillGrid::Quantity), QStringLiteral("2"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Price), QStringLiteral("3.00"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("1.00"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Name), QStringLiteral("可口可乐"));
    EXPECT_EQ(f->totalText(), QStringLiteral("6"));

    // "]]" reaches the quantity multiplier; 3 of the next scan.
    scan(*f, QStringLiteral("]]"));
    type(*f, QStringLiteral("3"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Txminput"));
    scan(*f, QStringLiteral("6902"));
    EXPECT_EQ(cell(*f, 1, BillGrid::Quantity), QStringLiteral("3"));
    EXPECT_EQ(f->totalText(), QStringLiteral("21"));
    EXPECT_EQ(field(*f, "Edit7"), QStringLiteral("1")); // for that scan only

    {
        // What the cashier sees while the message is up: the rejected code is gone already.
        ScanBoxAtMessage seen(*f, messages());
        scan(*f, QStringLiteral("9999"));
        EXPECT_EQ(seen.texts, QStringList{QString()});
    }
    EXPECT_EQ(messages().lastText(), QStringLiteral("此商品条形码还未登记!"));
    EXPECT_EQ(field(*f, "Txminput"), QString());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Txminput"));

    // The first line turned into 件 (unit key 1): a scan of its goods starts a line in 瓶 again.
    f->posGrid()->moveTo(0, BillGrid::Unit);
    f->grid()->setFocus();
    type(*f, QStringLiteral("1"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Unit), QStringLiteral("件"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Price), QStringLiteral("72.00"));
    f->findChild<QLineEdit *>(QStringLiteral("Edit7"))->setText(QStringLiteral("1"));
    scan(*f, QStringLiteral("6901"));
    EXPECT_EQ(goodsLines(*f), 3);
    EXPECT_EQ(cell(*f, 2, BillGrid::Unit), QStringLiteral("瓶"));

    // A shorthand code typed into the grid fills the line as in the shipment.
    f->grid()->setFocus();
    f->posGrid()->moveTo(3, BillGrid::Code);
    type(*f, QStringLiteral("SP"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 3, BillGrid::Code), QStringLiteral("G02"));
    EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Unit));
    key(*f, Qt::Key_Enter);
    type(*f, QStringLiteral("2"));
    key(*f, Qt::Key_Enter); // the discount column: the line amount is worked out
    EXPECT_EQ(cell(*f, 3, BillGrid::Amount), QStringLiteral("10.00"));
    // The edited line leaves the keyboard to the scanner; the grid's cursor moved on.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Txminput"));
    EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Discount));
    f->grid()->setFocus();
    key(*f, Qt::Key_Enter);
    key(*f, Qt::Key_Enter); // Enter in the price column goes on to a new line
    EXPECT_EQ(f->grid()->currentRow(), 4);
    EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Code));
    EXPECT_EQ(f->totalText(), QStringLiteral("172")); // 2 件 at 72, 3 袋, 1 瓶, 2 袋
}

// Function keys and scan-box codes that open other forms, the goods picker for a code that names
// several goods, and leaving the counter.
// A multiplier that cannot be a quantity says why, and the counter goes back to 1.
TEST_F(PosFormTest, TheMultiplierSaysWhatIsWrongWithIt)
{
    auto f = open();
    auto *multiplier = f->findChild<QLineEdit *>(QStringLiteral("Edit7"));
    const struct
    {
        const char *typed, *message;
    } cases[] = {
        {"0", "数量不能小于零!"},
        {".", "数量不能小于零!"},
        {"100000000000000000000", "数量不能大于10000000000000!"},
    };
    for (const auto &c : cases) {
        multiplier->setFocus();
        multiplier->setText(QString::fromLatin1(c.typed));
        messages().clear();
        QTest::keyClick(multiplier, Qt::Key_Return);
        EXPECT_EQ(messages().lastText(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(multiplier->text(), QStringLiteral("1")) << c.typed;
    }
}

TEST_F(PosFormTest, KeysAndCodesReachTheirForms)
{
    db().execute(QStringLiteral("insert into 会员(卡号,持卡人姓名,会员售价) values('C1','张三','金卡')"));
    QList<QPair<QString, QStringList>> opened;
    std::vector<std::unique_ptr<FormRegistry::Override>> fakes;
    for (const QString &form : {QStringLiteral("Tfrm_spzl"), QStringLiteral("Tfrm_printer_set"), QStringLiteral("Tfrm_hyxx")})
        fakes.push_back(std::make_unique<FormRegistry::Override>(form, [&opened, form](QWidget *parent, const QStringList &arguments) {
            opened.append({form, arguments});
            if (form == QLatin1String("Tfrm_hyxx")) // the browser hands a card over
                parent->findChild<QLineEdit *>(arguments.value(1))->setText(QStringLiteral("C1"));
        }));
    auto f = open();
    key(*f, Qt::Key_F4);
    scan(*f, QStringLiteral(">>"));
    key(*f, Qt::Key_F5);
    scan(*f, QStringLiteral("<<"));
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened.at(0).first, QStringLiteral("Tfrm_spzl"));
    EXPECT_EQ(opened.at(1).first, QStringLiteral("Tfrm_spzl"));
    EXPECT_EQ(opened.at(2).first, QStringLiteral("Tfrm_printer_set"));
    EXPECT_EQ(opened.at(3).second, QStringList({QStringLiteral("POS"), QStringLiteral("Edit1")}));
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("张三"));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Txminput"));

    // "G0" names both goods: the picker lists them and Enter takes the current one.
    addGoods(QStringLiteral("G09"), QStringLiteral("矿泉水"), 1, 2);
    Tfrm_sell_pos::setDialogRunner([](QDialog &d) {
        auto *list = d.findChild<QTableWidget *>(QStringLiteral("DBGrid2"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowCount(), 3);
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 1)->text() == QLatin1String("G09"))
                list->setCurrentCell(r, 1);
        QTest::keyClick(list, Qt::Key_Enter);
    });
    f->grid()->setFocus();
    f->posGrid()->moveTo(0, BillGrid::Code);
    type(*f, QStringLiteral("G0"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 0, BillGrid::Code), QStringLiteral("G09"));
    EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Unit));

    // Leaving with goods on the screen asks first (Enter answers No); "==" leaves as Esc does.
    messages().answer(false);
    scan(*f, QStringLiteral("=="));
    EXPECT_EQ(messages().askedDefaults.last(), Messages::Default::No);
    EXPECT_TRUE(f->isVisible());
    messages().answer(true);
    key(*f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

// Without a collection account the counter sends the cashier to the defaults first, and closes
// when they are still missing.
TEST_F(PosFormTest, MissingDefaultsCloseTheCounter)
{
    db().execute(QStringLiteral("update 默认资料表 set 收款去向='' where 指针='商场POS'"));
    int defaultsOpened = 0;
    FormRegistry::Override defaults(QStringLiteral("Tfrm_Default"), [&](QWidget *, const QStringList &) { ++defaultsOpened; });
    auto f = open();
    QTest::qWait(50);
    EXPECT_EQ(defaultsOpened, 1);
    EXPECT_EQ(messages().texts(), QStringList({QStringLiteral("请先设置收款去向!"), QStringLiteral("收款去向或仓库为空，不能进行POS操作!")}));
    EXPECT_FALSE(f->isVisible());
}

// The cash tender on its own: what the cashier types, the change, and what confirm refuses.
TEST_F(PosFormTest, TenderDialogCases)
{
    struct Case
    {
        const char *name;
        QString account;
        QString typed;
        QString shownAmount;
        QString change;
        bool booked;
        QString message;
    } cases[] = {
        {"short", QStringLiteral("现金柜"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("-1.5"), false, sales::kShortTenderText},
        {"exact", QStringLiteral("现金柜"), QStringLiteral("6.5"), QStringLiteral("6.5"), QStringLiteral("0"), true, QString()},
        {"change, stray keys ignored", QStringLiteral("现金柜"), QStringLiteral("1a0.0.5"), QStringLiteral("10.05"), QStringLiteral("3.55"),
         true, QString()},
        {"no account", QString(), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("3.5"), false, sales::kEmptyAccountText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        int bookings = 0;
        Tfrm_xjshouk d;
        d.setAmountDue(6.5);
        d.setAccount(c.account);
        d.setBooking([&] {
            ++bookings;
            return QStringLiteral("SK1");
        });
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto *paid = d.findChild<QLineEdit *>(QStringLiteral("Edit2"));
        paid->selectAll();
        QTest::keyClicks(paid, c.typed);
        EXPECT_EQ(paid->text(), c.shownAmount);
        EXPECT_EQ(d.changeText(), c.change);
        QTest::keyClick(paid, Qt::Key_Enter); // one Enter confirms
        EXPECT_EQ(d.confirmed(), c.booked);
        EXPECT_EQ(d.isVisible(), !c.booked);
        EXPECT_EQ(bookings, c.booked ? 1 : 0);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages().lastText(), c.message);
        }
        if (c.account.isEmpty()) {
            EXPECT_EQ(messages().shown().last().caption, QStringLiteral("收银"));
        }
    }

    // A booking that fails keeps the dialog open and says why; nothing is confirmed.
    Tfrm_xjshouk d;
    d.setAmountDue(1);
    d.setAccount(QStringLiteral("现金柜"));
    d.setBooking([]() -> QString { throw Error(QStringLiteral("数据库忙")); });
    d.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("1"));
    d.confirm();
    EXPECT_FALSE(d.confirmed());
    EXPECT_EQ(messages().lastText(), QStringLiteral("数据库忙"));
}

// Hold, recall, a cancelled tender, and the tender that books the sale and writes its receipt.
TEST_F(PosFormTest, HoldRecallAndTender)
{
    // The test's program folder holds no templates: the plain layout prints and says so.
    messages().expect(QStringLiteral("不存在，已按默认格式打印"));
    auto f = open();
    key(*f, Qt::Key_F8); // nothing entered: nothing is saved
    EXPECT_EQ(count(QStringLiteral("销售主")), 0);

    scan(*f, QStringLiteral("6901"));
    const QString first = f->number();
    key(*f, Qt::Key_F10);
    EXPECT_EQ(f->heldSales(), QStringList{first});
    EXPECT_EQ(goodsLines(*f), 0);
    EXPECT_GT(f->number(), first); // every new sale takes a number of its own

    Clock::advanceSeconds(60);
    scan(*f, QStringLiteral("6902"));
    scan(*f, QStringLiteral("6902"));
    const QString second = f->number();
    // "打印报表" previews the saved sale with its own template before the tender is cancelled.
    QString printed;
    setReportPreviewHook([&](const QString &path, const QString &html) { printed = path + QLatin1Char('|') + html; });
    Tfrm_sell_pos::setDialogRunner([](QDialog &d) {
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
        cancelTender()(d);
    });
    key(*f, Qt::Key_F8);
    setReportPreviewHook({});
    EXPECT_TRUE(printed.startsWith(QStringLiteral("zcfrf/printreport3_new1.frf|"))) << printed.left(80).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("薯片")));
    // The cancelled sale stays held and comes back for editing.
    EXPECT_EQ(f->heldSales(), QStringList({first, second}));
    EXPECT_EQ(f->number(), second);
    EXPECT_TRUE(f->isModifying());
    EXPECT_EQ(cell(*f, 0, BillGrid::Quantity), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("审核标志=1")), 0);

    key(*f, Qt::Key_F11);
    EXPECT_EQ(f->number(), first);
    EXPECT_EQ(cell(*f, 0, BillGrid::Code), QStringLiteral("G01"));
    key(*f, Qt::Key_F12);
    EXPECT_EQ(f->number(), second);
    key(*f, Qt::Key_F11);
    scan(*f, QStringLiteral("6901")); // the recalled sale changes before it is tendered

    QString change;
    Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("10"), &change));
    key(*f, Qt::Key_F8);
    EXPECT_EQ(change, QStringLiteral("4"));
    EXPECT_EQ(f->heldSales(), QStringList{second});
    EXPECT_FALSE(f->isModifying());
    EXPECT_EQ(goodsLines(*f), 0);
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("单号=? and 审核标志=1 and 金额合计=6"), {first}), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 98);
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("处理单号=? and 收款金额=6"), {first}), 1);
    EXPECT_DOUBLE_EQ(balance(), 106);
    // The receipt of the tendered sale was written when it was saved.
    QStringDecoder gb("GB18030");
    const QString text = gb.decode(outputFile());
    EXPECT_TRUE(text.contains(QStringLiteral("单号:") + first.mid(5))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("合计金额:   6    折扣:   0"))) << text.toStdString();

    // Ctrl+S in the scan box tenders as F8 does.
    key(*f, Qt::Key_F11);
    EXPECT_EQ(f->number(), second);
    key(*f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(f->heldSales().isEmpty());
    EXPECT_TRUE(maintenance::checkConsistency(db()).ok());
}

TEST_F(PosFormTest, VoidAsksFirst)
{
    auto f = open();
    scan(*f, QStringLiteral("6901"));
    key(*f, Qt::Key_F10);
    key(*f, Qt::Key_F11);
    const QString number = f->number();
    messages().answer(false);
    key(*f, Qt::Key_F3);
    EXPECT_EQ(messages().asked.last(), QStringLiteral("确实要作废本单据吗？"));
    EXPECT_EQ(messages().askedDefaults.last(), Messages::Default::No);
    EXPECT_EQ(count(QStringLiteral("销售主")), 1);
    messages().answer(true);
    key(*f, Qt::Key_F3);
    EXPECT_EQ(count(QStringLiteral("销售主")), 0);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("删除销售单据,单据号为:") + number}), 1);
    EXPECT_TRUE(f->heldSales().isEmpty());
    EXPECT_FALSE(f->isModifying());
    EXPECT_EQ(goodsLines(*f), 0);
}

// Discount and price take typing only from those holding 业务员销售明细; unit and quantity from all.
TEST_F(PosFormTest, PriceAndDiscountCellsNeedTheRight)
{
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售")});
    addUser(QStringLiteral("0003"), QStringLiteral("店长"), {QStringLiteral("POS前台销售"), QStringLiteral("业务员销售明细")});
    struct Case
    {
        QString user;
        QString discount;
        QString price;
        bool mayType;
    } cases[] = {
        {QStringLiteral("0002"), QStringLiteral("1.00"), QStringLiteral("3.00"), false},
        {QStringLiteral("0003"), QStringLiteral("0.80"), QStringLiteral("2.50"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        loginAs(c.user);
        auto f = open();
        scan(*f, QStringLiteral("6901"));
        f->grid()->setFocus();
        f->posGrid()->moveTo(0, BillGrid::Discount);
        key(*f, Qt::Key_Delete); // never clears a discount
        EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("1.00"));
        type(*f, QStringLiteral("0.8")); // typing replaces the cell
        key(*f, Qt::Key_Enter);
        EXPECT_EQ(cell(*f, 0, BillGrid::Discount), c.discount);
        EXPECT_EQ(f->grid()->currentColumn(), int(BillGrid::Price));
        // A cell typed in gives the keyboard back to the scan box.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.mayType ? QStringLiteral("Txminput") : QStringLiteral("grid1"));
        f->grid()->setFocus();
        type(*f, QStringLiteral("2.5"));
        key(*f, Qt::Key_Enter);
        EXPECT_EQ(cell(*f, 0, BillGrid::Price), c.price);
        // A barcode typed into the discount (6.9×10¹² once) is refused and the discount stays.
        for (const QString &typed : {QStringLiteral("6901234567890"), QStringLiteral("1.5"), QStringLiteral("0")}) {
            SCOPED_TRACE(typed.toStdString());
            messages().clear();
            f->grid()->setFocus();
            f->posGrid()->moveTo(0, BillGrid::Discount);
            type(*f, typed);
            key(*f, Qt::Key_Enter);
            EXPECT_EQ(cell(*f, 0, BillGrid::Discount), c.discount);
            EXPECT_EQ(messages().texts(), c.mayType ? QStringList{QStringLiteral("折扣必须大于0并且不能大于1(如0.85)!")} : QStringList());
        }
        // The quantity is everyone's to change.
        f->grid()->setFocus();
        f->posGrid()->moveTo(0, BillGrid::Quantity);
        type(*f, QStringLiteral("4"));
        key(*f, Qt::Key_Enter);
        EXPECT_EQ(cell(*f, 0, BillGrid::Quantity), QStringLiteral("4"));
        f->done(QDialog::Rejected);
    }
}

// Members by card: their level's discount on every new line, their name on the money rows.
TEST_F(PosFormTest, MembersBuyAtTheirDiscount)
{
    db().execute(QStringLiteral("insert into 会员(卡号,持卡人姓名,会员售价) values('C1','张三','金卡')"));
    db().execute(QStringLiteral("insert into 会员活动(会员类型,折扣) values('金卡折扣',0.9)"));
    auto f = open();
    scan(*f, QStringLiteral("[[C9"));
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有找到此会员!"));
    EXPECT_TRUE(f->findChild<QCheckBox *>(QStringLiteral("CheckBox4"))->isChecked());
    EXPECT_EQ(field(*f, "Txminput"), QString()); // the command does not stay in the scan box
    // The card field has the keyboard until a member is found.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Edit1"));
    f->findChild<QLineEdit *>(QStringLiteral("Edit1"))->clear();
    type(*f, QStringLiteral("C1"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Txminput"));
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("张三"));
    EXPECT_EQ(field(*f, "Edit4"), QStringLiteral("金卡"));
    EXPECT_EQ(field(*f, "Edit14"), QStringLiteral("9.00")); // 折
    scan(*f, QStringLiteral("6902"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("0.90"));
    EXPECT_EQ(f->totalText(), QStringLiteral("4.5"));

    Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("5")));
    scan(*f, QStringLiteral("//"));
    EXPECT_EQ(count(QStringLiteral("销售应收款表"), QStringLiteral("客户名称='张三' and 订单号='C1' and 已收款=4.5")), 1);
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("发票号='C1' and 客户名称=?"), {sales::kWalkInName}), 1);
    // The next customer starts without the member.
    EXPECT_FALSE(f->findChild<QCheckBox *>(QStringLiteral("CheckBox4"))->isChecked());
    EXPECT_EQ(field(*f, "Edit1"), QString());

    // "[[" alone unticks; ticking without a name stops the tender.
    scan(*f, QStringLiteral("[[C1"));
    EXPECT_EQ(field(*f, "Txminput"), QString());
    scan(*f, QStringLiteral("[["));
    EXPECT_FALSE(f->findChild<QCheckBox *>(QStringLiteral("CheckBox4"))->isChecked());

    // Ticked with no member found: F8, F10 and "//" each ask once and save nothing.
    scan(*f, QStringLiteral("6901"));
    scan(*f, QStringLiteral("[[C9"));
    const int sales = count(QStringLiteral("销售主"));
    for (Qt::Key k : {Qt::Key_F8, Qt::Key_F10}) {
        messages().clear();
        key(*f, k);
        QTest::qWait(20);
        EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("请输入会员姓名!")});
    }
    messages().clear();
    auto *box = f->findChild<QLineEdit *>(QStringLiteral("Txminput"));
    QTest::keyClicks(box, QStringLiteral("//"));
    QTest::keyClick(box, Qt::Key_Enter);
    QTest::qWait(20);
    EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("请输入会员姓名!")});
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(count(QStringLiteral("销售主")), sales);
}

// The shop types 8.5 into the gold member's 折 box: the member pays 85 % of the price, and the
// counter shows the discount as 8.50 折.
TEST_F(PosFormTest, AMemberWithEightPointFiveZhePaysEightyFivePercent)
{
    db().execute(QStringLiteral("insert into 会员(卡号,持卡人姓名,会员售价) values('C1','张三','黄金会员折扣')"));
    {
        MemberDiscountDialog panel;
        showActive(panel);
        panel.goldBox()->setFocus();
        panel.goldBox()->selectAll();
        QTest::keyClicks(panel.goldBox(), QStringLiteral("8.5"));
        panel.ordinaryBox()->selectAll();
        QTest::keyClicks(panel.ordinaryBox(), QStringLiteral("10"));
        QPushButton *set = nullptr;
        for (QPushButton *b : panel.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("设 置"))
                set = b;
        ASSERT_NE(set, nullptr);
        QTest::mouseClick(set, Qt::LeftButton);
        EXPECT_EQ(messages().lastText(), QStringLiteral("设置成功!"));
    }
    MemberDiscountDialog again;
    EXPECT_EQ(again.goldBox()->text(), QStringLiteral("8.50"));
    EXPECT_EQ(again.ordinaryBox()->text(), QStringLiteral("0.00")); // 10 折: no discount

    auto f = open();
    scan(*f, QStringLiteral("[[C1"));
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("张三"));
    EXPECT_EQ(field(*f, "Edit14"), QStringLiteral("8.50"));
    scan(*f, QStringLiteral("6902")); // 5.00
    scan(*f, QStringLiteral("6901")); // 3.00
    EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("0.85"));
    EXPECT_EQ(cell(*f, 0, BillGrid::Amount), QStringLiteral("4.25"));
    EXPECT_EQ(f->totalText(), QStringLiteral("6.8"));

    Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("10")));
    scan(*f, QStringLiteral("//"));
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("发票号='C1' and 金额合计=6.8 and 审核标志=1")), 1);
    EXPECT_EQ(count(QStringLiteral("销售应收款表"), QStringLiteral("客户名称='张三' and 已收款=6.8")), 1);
}

// The receipt goes to the printer after the sale is booked; a printer that fails is reported by
// name and the sale stays booked, once.
TEST_F(PosFormTest, ReceiptPrinterTargets)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("lp0"));
    const QString fakeLp = dir.filePath(QStringLiteral("lp"));
    const QString lpLog = dir.filePath(QStringLiteral("lp.log"));
    {
        QFile script(fakeLp);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\ncat > '%1'\n").arg(lpLog).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);

    struct Case
    {
        const char *name;
        QString type;
        QString port;
        QString written; // where the job lands, empty when it fails
        QString message; // part of the cashier's message
        bool fileBlocked = false; // output.txt cannot be written
    } cases[] = {
        {"device file", QStringLiteral("2"), device, device, QString()},
        {"missing device", QStringLiteral("2"), dir.filePath(QStringLiteral("usb/lp9")), QString(), dir.filePath(QStringLiteral("usb/lp9"))},
        {"CUPS queue", QStringLiteral("3"), QStringLiteral("POS58"), lpLog, QString()},
        {"receipt file blocked", QStringLiteral("2"), device, device, QStringLiteral("不能写入小票文件"), true},
    };
    // The counter's one switch turns printing on (posset.ini says nothing about it).
    db().execute(QStringLiteral("update 默认资料表 set POS打印小票='1' where 指针='商场POS'"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lpLog);
        QFile empty(device);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly)); // the device exists and is empty
        empty.close();
        messages().clear();
        const QString receiptFile = ProgramFolder::filePath(QStringLiteral("output.txt"));
        if (c.fileBlocked) {
            QFile::remove(receiptFile);
            ASSERT_TRUE(QDir().mkpath(receiptFile)); // a folder where the file should be
        }
        IniFile ini(ProgramFolder::filePath(kPossetIni));
        ini.setValue(kIniSection, QStringLiteral("开钱箱"), QStringLiteral("1"));
        ini.setValue(kIniSection, QStringLiteral("打印机类型"), c.type);
        ini.setValue(kIniSection, QStringLiteral("打印机端口"), c.port);
        ini.save();

        auto f = open();
        scan(*f, QStringLiteral("6901"));
        Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("3")));
        key(*f, Qt::Key_F8);
        const QString number = db().scalar(QStringLiteral("select max(单号) from 销售主")).toString();
        EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("单号=? and 审核标志=1"), {number}), 1);
        EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("处理单号=?"), {number}), 1);
        if (c.fileBlocked) {
            // This sale's receipt reaches the printer all the same; the file's fault is told.
            QFile job(c.written);
            ASSERT_TRUE(job.open(QIODevice::ReadOnly));
            const QString printed = QStringDecoder("GB18030").decode(job.readAll());
            EXPECT_TRUE(printed.contains(QStringLiteral("单号:") + number.mid(5))) << printed.toStdString();
            EXPECT_TRUE(printed.contains(QStringLiteral("实收:       3    找零:   0"))) << printed.toStdString();
            ASSERT_EQ(messages().shown().size(), 2); // at the save and after the tender
            EXPECT_TRUE(messages().lastText().contains(c.message)) << messages().lastText().toStdString();
            EXPECT_EQ(messages().shown().last().kind, MessageKind::Warning);
            QDir(receiptFile).removeRecursively();
        } else if (!c.written.isEmpty()) {
            QFile job(c.written);
            ASSERT_TRUE(job.open(QIODevice::ReadOnly));
            EXPECT_EQ(job.readAll(), QByteArray("\x1B\x40\x1C\x26", 4) + outputFile() + QByteArray("\x1B\x70\x00\x19\xFA\x1D\x56\x42\x00", 9));
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
        } else {
            ASSERT_FALSE(messages().shown().isEmpty());
            EXPECT_TRUE(messages().lastText().contains(c.message)) << messages().lastText().toStdString();
            EXPECT_EQ(messages().shown().last().kind, MessageKind::Warning);
            EXPECT_NE(f->number(), number); // a new sale: the booked one is not offered again
            EXPECT_FALSE(f->isModifying());
        }
        if (c.type == QLatin1String("3")) {
            QFile args(lpLog + QStringLiteral(".args"));
            ASSERT_TRUE(args.open(QIODevice::ReadOnly));
            EXPECT_EQ(args.readAll().trimmed(), QByteArray("-d POS58 -o raw"));
        }
        f->done(QDialog::Rejected);
        Clock::advanceSeconds(10);
    }
    qputenv("PATH", path);
}

TEST_F(PosFormTest, PrinterSettingsWriteEveryKey)
{
    db().execute(QStringLiteral("update 默认资料表 set POS打印小票='1' where 指针='商场POS'"));
    Tfrm_printer_set d;
    // Nothing set yet: the 76 mm choice, no printer.
    const QList<QRadioButton *> radios = d.findChildren<QRadioButton *>();
    auto radio = [&](const QString &text) {
        for (QRadioButton *r : radios)
            if (r->text() == text)
                return r;
        return static_cast<QRadioButton *>(nullptr);
    };
    EXPECT_TRUE(radio(QStringLiteral("小票打印机打印宽度为76MM"))->isChecked());
    EXPECT_TRUE(radio(QStringLiteral("不连接打印机"))->isChecked());

    radio(QStringLiteral("USB/设备文件"))->click();
    auto *device = d.findChild<QComboBox *>(QStringLiteral("ComboDevice"));
    EXPECT_TRUE(device->isVisibleTo(&d));
    EXPECT_FALSE(d.findChild<QComboBox *>(QStringLiteral("ComboLpt"))->isVisibleTo(&d));
    device->setEditText(QString());
    EXPECT_FALSE(d.save());
    EXPECT_EQ(messages().lastText(), QStringLiteral("请选择打印机端口!"));

    device->setEditText(QStringLiteral("/dev/usb/lp1"));
    radio(QStringLiteral("小票打印机打印宽度为58MM"))->click();
    // A device file may be a USB-serial port: its speed is offered.
    auto *baud = d.findChild<QComboBox *>(QStringLiteral("ComboBaud"));
    EXPECT_TRUE(baud->isVisibleTo(&d));
    EXPECT_EQ(baud->currentText(), QStringLiteral("9600"));
    baud->setCurrentText(QStringLiteral("19200"));
    for (QCheckBox *c : d.findChildren<QCheckBox *>())
        if (c->text() == QStringLiteral("结账完开启钱箱"))
            c->setChecked(true);
    ASSERT_TRUE(d.save());
    IniFile ini(ProgramFolder::filePath(kPossetIni));
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("是否打印小票"), QStringLiteral("1")}, {QStringLiteral("顾客显示屏开启"), QStringLiteral("0")},
        {QStringLiteral("开钱箱"), QStringLiteral("1")},       {QStringLiteral("留空白行盖发票章"), QStringLiteral("0")},
        {QStringLiteral("小票宽度"), QStringLiteral("58")},    {QStringLiteral("销售单标题1"), QString()},
        {QStringLiteral("销售单标题2"), QString()},            {QStringLiteral("销售单脚注1"), QString()},
        {QStringLiteral("销售单脚注2"), QString()},            {QStringLiteral("打印机类型"), QStringLiteral("2")},
        {QStringLiteral("打印机端口"), QStringLiteral("/dev/usb/lp1")}, {QStringLiteral("波特率"), QStringLiteral("19200")},
    };
    for (const auto &e : expected) {
        EXPECT_TRUE(ini.contains(kIniSection, e.first)) << e.first.toStdString();
        EXPECT_EQ(ini.value(kIniSection, e.first), e.second) << e.first.toStdString();
    }
    // Read back by the next opening.
    Tfrm_printer_set again;
    EXPECT_EQ(again.findChild<QComboBox *>(QStringLiteral("ComboDevice"))->currentText(), QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(again.findChild<QComboBox *>(QStringLiteral("ComboBaud"))->currentText(), QStringLiteral("19200"));

    // Whether receipts print is one switch: the counter's defaults, shown and written alike by the
    // printer settings and by the counter's tick.
    auto printTick = [](QWidget &w) {
        for (QCheckBox *c : w.findChildren<QCheckBox *>())
            if (c->text() == QStringLiteral("结账完打印小票"))
                return c;
        return static_cast<QCheckBox *>(nullptr);
    };
    auto flag = [&] { return db().scalar(QStringLiteral("select POS打印小票 from 默认资料表 where 指针='商场POS'")).toString(); };
    ASSERT_TRUE(printTick(again)->isChecked());
    printTick(again)->setChecked(false);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(flag(), QStringLiteral("0"));
    auto f = open();
    EXPECT_FALSE(printTick(*f)->isChecked());
    QTest::mouseClick(printTick(*f), Qt::LeftButton);
    EXPECT_EQ(flag(), QStringLiteral("1"));
    Tfrm_printer_set third;
    EXPECT_TRUE(printTick(third)->isChecked());
    f->done(QDialog::Rejected);
}

// The counter's ticks of the receipt printer's settings are saved as they are clicked.
TEST_F(PosFormTest, PrinterTicksAreSavedAsClicked)
{
    auto f = open();
    auto tick = [&f](const char *text) {
        for (QCheckBox *c : f->findChildren<QCheckBox *>())
            if (c->text() == QString::fromUtf8(text))
                return c;
        ADD_FAILURE() << text;
        return static_cast<QCheckBox *>(nullptr);
    };
    QCheckBox *drawer = tick("结账完开启钱箱"), *stamp = tick("留空白盖发票章");
    ASSERT_TRUE(drawer && stamp);
    const struct
    {
        QCheckBox *box;
        bool drawer, stamp;
    } clicks[] = {{drawer, true, false}, {stamp, true, true}, {drawer, false, true}};
    for (const auto &c : clicks) {
        QTest::mouseClick(c.box, Qt::LeftButton);
        const receipt::PrinterSettings saved = receipt::PrinterSettings::read();
        EXPECT_EQ(saved.cashDrawer, c.drawer);
        EXPECT_EQ(saved.stampSpace, c.stamp);
    }
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
}

TEST_F(PosFormTest, SalesSitesForm)
{
    Tfrm_sell_node f;
    f.addPressed();
    f.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("东门店"));
    f.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("门店"));
    f.addPressed();
    EXPECT_EQ(messages().lastText(), QStringLiteral("站点增加成功!若要生效，请退出重新登入进销存软件系统!"));
    ASSERT_EQ(f.list()->rowCount(), 1);
    EXPECT_EQ(f.list()->item(0, 2)->text(), QStringLiteral("门店"));

    f.addPressed();
    f.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("东门店"));
    f.addPressed();
    EXPECT_EQ(messages().lastText(), QStringLiteral("已经有此站点了，请用其它的站点名!"));
    f.cancelPressed();

    f.list()->setCurrentCell(0, 0);
    f.changePressed();
    f.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("加盟"));
    f.changePressed();
    EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功!"));
    EXPECT_EQ(f.list()->item(0, 1)->text(), QStringLiteral("加盟"));

    messages().answer(false);
    f.deletePressed();
    EXPECT_EQ(f.list()->rowCount(), 1);
    messages().answer(true);
    f.deletePressed();
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功!"));
    EXPECT_EQ(f.list()->rowCount(), 0);
    f.deletePressed();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前没有站点可以供删除!"));
}

// A cashier's day: the login sends a user holding only POS前台销售 straight to the counter; a scan,
// the tender and the receipt; the books agree afterwards.
TEST_F(PosFormTest, ACashierLogsInSellsAndTheBooksAgree)
{
    TFrmUserLogin::setSplashDuration(0);
    IniFile::write(kBdchangeIni, QStringLiteral("启动提示设置"), QStringLiteral("1"));
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售")});
    LoginIdentity::current() = LoginIdentity();
    bool counterShown = false;
    FormRegistry::Override counter(QStringLiteral("Tfrm_sell_pos"), [&](QWidget *parent, const QStringList &arguments) {
        Tfrm_sell_pos f(arguments.value(0), arguments.value(1), parent);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::qWait(20);
        counterShown = true;
        scan(f, QStringLiteral("6901"));
        scan(f, QStringLiteral("6902"));
        Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("20")));
        key(f, Qt::Key_F8);
        scan(f, QStringLiteral("=="));
    });
    Tfrm_main window;
    window.setDialogRunner([](QDialog &dialog) {
        auto *login = qobject_cast<TFrmUserLogin *>(&dialog);
        login->ComboBox1->setEditText(QStringLiteral("0002"));
        login->attemptLogin();
        return login->result();
    });
    EXPECT_FALSE(window.start()); // the program ends with the counter
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(counterShown);

    QSqlQuery m = db().run(QStringLiteral("select 单号,操作员,客户编码,审核标志 from 销售主"));
    ASSERT_TRUE(m.next());
    const QString number = m.value(0).toString();
    EXPECT_EQ(m.value(1).toString(), QStringLiteral("收银员"));
    EXPECT_EQ(m.value(2).toString(), QStringLiteral("SCPOS01()"));
    EXPECT_EQ(m.value(3).toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 99);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G02")), 99);
    EXPECT_EQ(count(QStringLiteral("销售应收款表"), QStringLiteral("处理单据=? and 已收款=8 and 欠款=0"), {number}), 1);
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("处理单号=? and 收款金额=8 and 经手人='收银员'"), {number}), 1);
    EXPECT_DOUBLE_EQ(balance(), 108);
    QStringDecoder gb("GB18030");
    const QString receipt = gb.decode(outputFile());
    EXPECT_TRUE(receipt.contains(QStringLiteral("收银员:0002"))) << receipt.toStdString();
    const maintenance::ConsistencyReport books = maintenance::checkConsistency(db());
    EXPECT_TRUE(books.ok()) << (books.differences.isEmpty() ? std::string() : books.differences.first().text.toStdString());
}

// The counter as a shop uses it, from the keyboard and a scanner only: sell, change a quantity by
// hand, scan again, hold, recall, tender with one Enter and print. The due is what the books take,
// and the printed receipt fits the paper of 76 and 58 mm byte for byte (fixtures laid out by hand).
TEST_F(PosFormTest, AShiftAtTheCounterFromTheKeyboard)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("lp0"));
    db().execute(QStringLiteral("update 默认资料表 set POS打印小票='1' where 指针='商场POS'"));
    struct Case
    {
        QString paper;
        const char *fixture;
    } cases[] = {{QStringLiteral("76"), "pos_shift_76.txt"}, {QStringLiteral("58"), "pos_shift_58.txt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper.toStdString());
        QFile printer(device);
        ASSERT_TRUE(printer.open(QIODevice::WriteOnly)); // the printer's device, there and idle
        printer.close();
        IniFile ini(ProgramFolder::filePath(kPossetIni));
        ini.setValue(kIniSection, QStringLiteral("小票宽度"), c.paper);
        ini.setValue(kIniSection, QStringLiteral("销售单标题1"), QStringLiteral("欢迎光临"));
        ini.setValue(kIniSection, QStringLiteral("销售单脚注2"), QStringLiteral("退换凭小票"));
        ini.setValue(kIniSection, QStringLiteral("打印机类型"), QStringLiteral("2"));
        ini.setValue(kIniSection, QStringLiteral("打印机端口"), device);
        ini.save();
        auto f = open();
        // The company's name, saved while the counter is open, is the one printed.
        db().execute(QStringLiteral("delete from 报表参数"));
        db().execute(QStringLiteral("insert into 报表参数(公司名) values('天天超市')"));

        scanner(*f, QStringLiteral("6901"));
        // The quantity changed by hand; the keyboard is the scanner's again after Enter.
        const QRect quantity = f->grid()->visualItemRect(f->grid()->item(0, BillGrid::Quantity));
        QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, quantity.center());
        type(*f, QStringLiteral("3"));
        key(*f, Qt::Key_Enter);
        EXPECT_EQ(cell(*f, 0, BillGrid::Quantity), QStringLiteral("3"));
        scanner(*f, QStringLiteral("6902"));
        EXPECT_EQ(cell(*f, 1, BillGrid::Code), QStringLiteral("G02"));
        EXPECT_EQ(cell(*f, 0, BillGrid::Discount), QStringLiteral("1.00"));
        EXPECT_EQ(f->totalText(), QStringLiteral("14"));

        const QString number = f->number();
        key(*f, Qt::Key_F10);
        EXPECT_EQ(f->heldSales(), QStringList{number});
        EXPECT_EQ(goodsLines(*f), 0);
        key(*f, Qt::Key_F11);
        EXPECT_EQ(f->number(), number);
        scanner(*f, QStringLiteral("6902"));
        EXPECT_EQ(cell(*f, 1, BillGrid::Quantity), QStringLiteral("2"));

        QString due;
        QString change;
        Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("20"), &change, &due));
        key(*f, Qt::Key_F8);
        EXPECT_EQ(due, QStringLiteral("19"));
        EXPECT_EQ(change, QStringLiteral("1"));
        EXPECT_TRUE(f->heldSales().isEmpty());
        EXPECT_EQ(f->focusWidget()->objectName(), QStringLiteral("Txminput"));
        // What the dialog asked for is what the books took.
        EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("单号=? and 审核标志=1 and 金额合计=19"), {number}), 1);
        const QString collection =
            db().scalar(QStringLiteral("select 收款单编码 from 销售收款表 where 处理单号=? and 收款金额=19"), {number}).toString();
        ASSERT_FALSE(collection.isEmpty());
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 借方发生 from 现金明细表 where 编码=?"), {collection}).toDouble(), 19);

        const QByteArray receipt = fixture(c.fixture);
        EXPECT_EQ(outputFile(), receipt);
        QFile job(device);
        ASSERT_TRUE(job.open(QIODevice::ReadOnly));
        EXPECT_EQ(job.readAll(), QByteArray("\x1B\x40\x1C\x26", 4) + receipt + QByteArray("\x1D\x56\x42\x00", 4));
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
        f->done(QDialog::Rejected);
        Clock::advanceSeconds(60); // the next sale's number and time: 09:31:00
    }
    EXPECT_DOUBLE_EQ(balance(), 138);
    EXPECT_TRUE(maintenance::checkConsistency(db()).ok());
}

// A goods retired while its sale was held is dropped when the sale is saved: the cashier is told,
// the grid shows what was saved and the tender asks for what the books take.
TEST_F(PosFormTest, TheDueIsTheSavedSale)
{
    auto f = open();
    scanner(*f, QStringLiteral("6901"));
    scanner(*f, QStringLiteral("6902"));
    const QString number = f->number();
    key(*f, Qt::Key_F10);
    db().execute(QStringLiteral("update 商品 set 淘汰否='是' where 编码='G02'"));
    key(*f, Qt::Key_F11);
    EXPECT_EQ(goodsLines(*f), 2);
    EXPECT_EQ(f->totalText(), QStringLiteral("8"));

    QString due;
    int linesAtTender = -1;
    Tfrm_sell_pos::setDialogRunner([&](QDialog &d) {
        linesAtTender = goodsLines(*f);
        pay(QStringLiteral("5"), nullptr, &due)(d);
    });
    key(*f, Qt::Key_F8);
    EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("有1行商品已经停用,没有保存,本单金额为3!")});
    EXPECT_EQ(due, QStringLiteral("3"));
    EXPECT_EQ(linesAtTender, 1);
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("单号=? and 审核标志=1 and 金额合计=3"), {number}), 1);
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("处理单号=? and 收款金额=3"), {number}), 1);
    EXPECT_DOUBLE_EQ(balance(), 103);
    EXPECT_TRUE(maintenance::checkConsistency(db()).ok());
}

// The login offers the sales sites once one is defined and remembers this workstation's choice;
// the counter then numbers its sales, keeps its walk-in customer and its held list by that site.
// Without a site nothing is offered and the numbers end without brackets.
TEST_F(PosFormTest, TheLoginOffersTheSalesSites)
{
    TFrmUserLogin::setSplashDuration(0);
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售")});
    auto login = [](const QString &site) {
        TFrmUserLogin dialog;
        if (!site.isEmpty())
            dialog.ComboBox3->setCurrentText(site);
        dialog.ComboBox1->setEditText(QStringLiteral("0002"));
        EXPECT_TRUE(dialog.attemptLogin());
        return LoginIdentity::current().salesSite;
    };
    {
        TFrmUserLogin none;
        EXPECT_FALSE(none.lblSalesSite->isVisibleTo(&none));
        EXPECT_FALSE(none.ComboBox3->isVisibleTo(&none));
    }
    EXPECT_EQ(login(QString()), QString());
    {
        auto f = open();
        EXPECT_EQ(f->number(), QStringLiteral("POS20260315093000"));
        f->done(QDialog::Rejected);
    }

    for (const QString &name : {QStringLiteral("西门店"), QStringLiteral("东门店")})
        db().execute(QStringLiteral("insert into 站点(站点名称,站点性质,管理人员,备注) values(?,'直营','门店','')"), {name});
    {
        TFrmUserLogin offered;
        EXPECT_TRUE(offered.lblSalesSite->isVisibleTo(&offered));
        ASSERT_EQ(offered.ComboBox3->count(), 2);
        EXPECT_EQ(offered.ComboBox3->currentText(), offered.ComboBox3->itemText(0));
    }
    EXPECT_EQ(login(QStringLiteral("西门店")), QStringLiteral("西门店"));
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("销售站点")), QStringLiteral("西门店"));
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like ?"), {QStringLiteral("销售站点为：西门店 工号为：0002%")}), 1);
    {
        TFrmUserLogin again; // the workstation's site comes back
        EXPECT_EQ(again.ComboBox3->currentText(), QStringLiteral("西门店"));
    }

    // Another till's held sale stays out of this one's list.
    sales::PosCounter east(db(), QStringLiteral("东门店"));
    docs::Bill held = sale({{QStringLiteral("G01"), 1}});
    east.save(held, false, QStringLiteral("门店"));
    auto f = open();
    EXPECT_EQ(f->number(), QStringLiteral("POS20260315093000(西门店)"));
    EXPECT_EQ(count(QStringLiteral("客户"), QStringLiteral("编码='SCPOS01(西门店)'")), 1);
    scan(*f, QStringLiteral("6901"));
    key(*f, Qt::Key_F10);
    EXPECT_EQ(f->heldSales(), QStringList{QStringLiteral("POS20260315093000(西门店)")});
    f->done(QDialog::Rejected);
}

// The customer display over a pseudo-terminal that records what it is sent: a greeting, the price
// of each scanned line with the running total, the total at the tender, then the cash and change.
// A display that is missing is reported once and the sale goes on without it.
TEST_F(PosFormTest, CustomerDisplayShowsTheSale)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    IniFile ini(ProgramFolder::filePath(kPossetIni));
    ini.setValue(kIniSection, QStringLiteral("顾客显示屏开启"), QStringLiteral("1"));
    ini.setValue(kIniSection, QStringLiteral("顾客显示屏端口"), QString::fromLocal8Bit(name));
    ini.save();
    {
        auto f = open();
        scan(*f, QStringLiteral("6901"));
        scan(*f, QStringLiteral("6901"));
        Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("10")));
        key(*f, Qt::Key_F8);
        f->done(QDialog::Rejected);
    }
    QByteArray got;
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0) {
        char buffer[512];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    ::close(slave);
    ::close(master);
    const QByteArray expected = QByteArray("\x1B@\x1BQA      WELCOME       \r\x1BQB     THANK YOU      \r\x1Bs0")
        + QByteArray("\x1B@\x1BQAPRICE           3.00\r\x1BQBTOTAL           3.00\r\x1Bs1")
        + QByteArray("\x1B@\x1BQAPRICE           3.00\r\x1BQBTOTAL           6.00\r\x1Bs1")
        + QByteArray("\x1B@\x1BQATOTAL           6.00\r\x1BQB                    \r\x1Bs2")
        + QByteArray("\x1B@\x1BQACASH           10.00\r\x1BQBCHANGE          4.00\r\x1Bs4");
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();

    // No display on the port: one message, then the counter sells on in silence.
    ini.setValue(kIniSection, QStringLiteral("顾客显示屏端口"), ProgramFolder::filePath(QStringLiteral("no-such-tty")));
    ini.save();
    auto f = open();
    scan(*f, QStringLiteral("6902"));
    Tfrm_sell_pos::setDialogRunner(pay(QStringLiteral("5")));
    key(*f, Qt::Key_F8);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("顾客显示屏"))) << messages().lastText().toStdString();
    EXPECT_EQ(messages().shown().last().kind, MessageKind::Warning);
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("审核标志=1")), 2);
}
