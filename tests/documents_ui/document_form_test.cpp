/*
 * Drives the purchase receipt form Tfrm_input_modi, and the return form built on it, through keys
 * and toolbar clicks the way a user would. It then checks grid cells, header fields, toolbar state
 * and the rows the form writes. Fixture helpers open a form, start a bill, type, press keys, click
 * buttons by object name and read cells and fields. messages() records each message and question
 * and answers with the reply set beforehand. Bills are also saved, audited or removed directly
 * through docs::BillStore or a second session, so the form meets bills changed behind its back.
 */
#include "documents_ui/form_fixture.h"

#include "ui/documents/bill_forms.h"
#include "ui/documents/bill_print.h"
#include "ui/common/report_view.h"
#include "common/identity.h"
#include "common/program_folder.h"
#include "ui/documents/input_modi_frm.h"
#include "ui/documents/return_modi_frm.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace tavomi;
using tavomi::test::BillFormTest;
using Col = tavomi::BillGrid::Column;

namespace {

using ReceiptFormTest = BillFormTest;

TEST_F(ReceiptFormTest, TypingACodeAndEnterFillsTheLine)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    // startBill leaves the supplier 供应商甲, code GYS, in the header.
    EXPECT_EQ(field(*f, "Edit4"), QStringLiteral("GYS"));
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("供应商甲"));

    type(*f, QStringLiteral("B02"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 0, Col::Code), QStringLiteral("B02"));
    EXPECT_EQ(cell(*f, 0, Col::Name), QStringLiteral("铅笔"));
    // The line starts in the base unit 支 at the price per 支, and the cursor stops on the unit cell
    // so that a unit key can change it.
    EXPECT_EQ(cell(*f, 0, Col::Unit), QStringLiteral("支"));
    EXPECT_EQ(cell(*f, 0, Col::Price), QStringLiteral("0.50"));
    EXPECT_EQ(cell(*f, 0, Col::Discount), QStringLiteral("1.00"));
    EXPECT_EQ(cell(*f, 0, Col::Warehouse), QStringLiteral("一号仓"));
    EXPECT_EQ(f->grid()->currentColumn(), int(Col::Unit));
    // Panel6 numbers B02's units in the order of its 换算数, 件 then 盒 then 支; these are the keys
    // UnitKeysConvertThePrice presses.
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("Panel6"))->text(), QStringLiteral("单位转换:按1为 件/  按2为 盒/  按3为 支"));

    // A shorthand that is not a code: the search finds one goods and the row gets that goods.
    for (int i = 0; i < 5; ++i)
        key(*f, Qt::Key_Enter);
    // The five Enters walk unit, quantity, warehouse, discount and price, and the last one opens
    // row 1.
    ASSERT_EQ(f->grid()->currentRow(), 1);
    type(*f, QStringLiteral("QB"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 1, Col::Code), QStringLiteral("B02"));
    EXPECT_EQ(cell(*f, 1, Col::Name), QStringLiteral("铅笔"));
}

TEST_F(ReceiptFormTest, UnitKeysConvertThePrice)
{
    // refused marks a key with no unit behind it: B02 has three units, so 4 is refused and the
    // line keeps 支.
    struct Case
    {
        const char *key;
        const char *unit;
        const char *price;
        bool refused;
    };
    // The prices follow from 0.50 a 支: a 盒 of 10 is 5.00 and a 件 of 120 is 60.00.
    const Case cases[] = {
        {"1", "件", "60.00", false},
        {"2", "盒", "5.00", false},
        {"3", "支", "0.50", false},
        {"4", "支", "0.50", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Each case opens its own form on cleared messages, so the refusal check sees only that
        // case.
        messages().clear();
        auto f = open<Tfrm_input_modi>();
        startBill(*f);
        type(*f, QStringLiteral("B02"));
        key(*f, Qt::Key_Enter);
        type(*f, QString::fromLatin1(c.key));
        EXPECT_EQ(cell(*f, 0, Col::Unit), QString::fromUtf8(c.unit));
        EXPECT_EQ(cell(*f, 0, Col::Price), QString::fromLatin1(c.price));
        EXPECT_EQ(messages().texts().contains(QStringLiteral("此产品没有定义此单位！")), c.refused);
        // A unit key that is taken moves on to the quantity; a refused one keeps the cursor on the
        // unit.
        EXPECT_EQ(f->grid()->currentColumn(), c.refused ? int(Col::Unit) : int(Col::Quantity));
    }
}

TEST_F(ReceiptFormTest, EnterWalksTheLineAndSpaceCopiesTheCodeAbove)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    type(*f, QStringLiteral("B02"));
    key(*f, Qt::Key_Enter); // unit
    key(*f, Qt::Key_Enter); // quantity
    EXPECT_EQ(f->grid()->currentColumn(), int(Col::Quantity));
    type(*f, QStringLiteral("3x.5.")); // letters and a second point are not taken
    EXPECT_EQ(QApplication::focusWidget()->property("text").toString(), QStringLiteral("3.5"));
    // The refusal names the column by its title in brackets.
    EXPECT_EQ(messages().lastText(), QStringLiteral("[件数]只能输入数字和一个小数点!"));
    key(*f, Qt::Key_Enter); // warehouse: the picker takes the keys
    EXPECT_EQ(f->grid()->currentColumn(), int(Col::Warehouse));
    auto *picker = f->findChild<QListWidget *>(QStringLiteral("Panel10"));
    EXPECT_TRUE(picker->isVisible());
    key(*f, Qt::Key_Down);
    key(*f, Qt::Key_Enter); // discount
    // Down moves the picker from the line's default 一号仓 to 二号仓; Enter writes it into the cell and
    // closes the picker.
    EXPECT_EQ(cell(*f, 0, Col::Warehouse), QStringLiteral("二号仓"));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(f->grid()->currentColumn(), int(Col::Discount));
    key(*f, Qt::Key_Enter); // price
    key(*f, Qt::Key_Enter); // next line
    EXPECT_EQ(f->grid()->rowCount(), 2);
    EXPECT_EQ(f->grid()->currentRow(), 1);
    EXPECT_EQ(f->grid()->currentColumn(), int(Col::Code));
    // 3.5 支 at 0.50 with discount 1.00 is 1.75, and Edit7 carries the bill total, here that one
    // line.
    EXPECT_EQ(cell(*f, 0, Col::Amount), QStringLiteral("1.75"));
    EXPECT_EQ(field(*f, "Edit7"), QStringLiteral("1.75"));
    // The new line gets its row number as soon as it opens.
    EXPECT_EQ(cell(*f, 1, Col::RowNo), QStringLiteral("2"));

    // Space on the empty code cell of row 1 copies B02 from row 0.
    key(*f, Qt::Key_Space);
    EXPECT_EQ(cell(*f, 1, Col::Code), QStringLiteral("B02"));
    // The next line defaults to the warehouse picked last.
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 1, Col::Warehouse), QStringLiteral("二号仓"));
}

// Enter and the arrows keep the keyboard in the grid's cells, in their order: an Enter after a unit
// key confirms the unit (the quantity is still to come), and Left walks back from the discount
// through the warehouse to the code without leaving the grid.
TEST_F(ReceiptFormTest, EnterAndArrowsStayInTheCells)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    auto *picker = f->findChild<QListWidget *>(QStringLiteral("Panel10"));
    // at() gives the grid's current column when the focus is on the grid or one of its editors and
    // -1 otherwise, plus the focused widget's name for failure output.
    const auto at = [&] {
        const QWidget *w = QApplication::focusWidget();
        const bool inGrid = w && (w == f->grid() || f->grid()->isAncestorOf(w));
        return std::make_pair(inGrid ? f->grid()->currentColumn() : -1, w ? w->objectName() : QString());
    };
    type(*f, QStringLiteral("B02"));
    key(*f, Qt::Key_Enter);
    type(*f, QStringLiteral("2"));
    key(*f, Qt::Key_Enter); // confirms 盒
    EXPECT_EQ(at().first, int(Col::Quantity));
    type(*f, QStringLiteral("3"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 0, Col::Quantity), QStringLiteral("3"));
    EXPECT_EQ(cell(*f, 0, Col::Unit), QStringLiteral("盒"));
    EXPECT_EQ(cell(*f, 0, Col::Warehouse), QStringLiteral("一号仓"));
    // After the quantity, Enter goes to the warehouse cell, which already holds the default 一号仓.
    EXPECT_EQ(at().first, int(Col::Warehouse));
    key(*f, Qt::Key_Enter); // the picker takes its name and moves on
    EXPECT_EQ(at().first, int(Col::Discount));

    // Back along the line and forth again; every step lands on the next cell in the grid.
    const int back[] = {Col::Warehouse, Col::Quantity, Col::Unit, Col::Code, Col::Code};
    // From the discount, Left walks back one cell at a time; on the code cell, the first one, a
    // further Left stays put.
    for (int column : back) {
        key(*f, Qt::Key_Left);
        EXPECT_EQ(at().first, column) << at().second.toStdString();
    }
    // Walking back out of the warehouse cell hides the picker it had opened.
    EXPECT_FALSE(picker->isVisible());
    // Right runs the same order forward to Name, the last cell, where a further Right stays put.
    const int forth[] = {Col::Unit, Col::Quantity, Col::Warehouse, Col::Discount, Col::Price, Col::Amount, Col::Name, Col::Name};
    for (int column : forth) {
        key(*f, Qt::Key_Right);
        EXPECT_EQ(at().first, column) << at().second.toStdString();
    }
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("供应商甲"));
    // 3 盒 at 5.00 is 15.00.
    EXPECT_EQ(cell(*f, 0, Col::Amount), QStringLiteral("15.00"));
}

// A key that would make a number cell hold something that is not a number is refused where it is
// typed, with a word on why; the cell keeps what it holds.
TEST_F(ReceiptFormTest, ASecondPointInANumberCellIsRefusedWithAMessage)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    type(*f, QStringLiteral("B02"));
    key(*f, Qt::Key_Enter);
    // kept shows the quantity as typed, while discount and price read back with two decimals.
    const struct
    {
        Col column;
        const char *title;
        const char *kept; // as the line shows it once the cell is left
    } cells[] = {{Col::Quantity, "件数", "1.2"}, {Col::Discount, "折扣", "1.20"}, {Col::Price, "进价", "1.20"}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.title);
        messages().clear();
        f->grid()->setFocus();
        f->grid()->setCurrentCell(0, c.column);
        // The second point is the refused key; the digits before it stay.
        type(*f, QStringLiteral("1.2."));
        EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("[%1]只能输入数字和一个小数点!").arg(QString::fromUtf8(c.title))});
        // Closing the editor makes the cell show its formatted value.
        f->grid()->commitOpenEditor();
        EXPECT_EQ(cell(*f, 0, c.column), QString::fromLatin1(c.kept));
    }
}

TEST_F(ReceiptFormTest, DeleteBlanksALineThatTheSaveDrops)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    // Row 0 is 2 瓶 of B01 at 1.50 (3.00) and row 1 is 3 盒 of B02 at 5.00 (15.00).
    typeLine(*f, QStringLiteral("B01"), QString(), QStringLiteral("2"));
    typeLine(*f, QStringLiteral("B02"), QStringLiteral("2"), QStringLiteral("3"));
    f->grid()->setCurrentCell(0, Col::Code);
    key(*f, Qt::Key_Delete);
    // blanked is the expected text of each column from Code through Name: number cells read 0.00
    // and the rest are empty.
    const QStringList blanked = {QString(), QString(), QStringLiteral("0.00"), QString(), QStringLiteral("0.00"),
                                 QStringLiteral("0.00"), QStringLiteral("0.00"), QString()};
    for (int c = Col::Code; c <= Col::Name; ++c)
        EXPECT_EQ(cell(*f, 0, c), blanked.at(c - 1)) << c;
    // Only the B02 line's 15.00 is left in the total.
    EXPECT_EQ(field(*f, "Edit7"), QStringLiteral("15.00"));

    ASSERT_TRUE(f->saveBill());
    const QString number = f->number();
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("单号=?"), {number}), 1);
    QSqlQuery q = db().run(QStringLiteral("select 序号,编码,大单位,件数量,件进价,入库仓库,金额 from 进货子 where 单号=?"), {number});
    ASSERT_TRUE(q.next());
    // The kept line is saved with its row number 2 and is not renumbered; the blanked line is not
    // saved at all.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("B02"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 3);
    // 件进价 is the price per chosen unit, 5 for a 盒.
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 5);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("一号仓"));
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 15);
    EXPECT_FALSE(q.next());
}

// 进价 of a receipt line is the price per base unit, also on a line of quantity 0.
TEST_F(ReceiptFormTest, AQuantityZeroLineStoresThePricePerBaseUnit)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    typeLine(*f, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("0")); // 件 of 24 瓶 at 36.00
    typeLine(*f, QStringLiteral("B02"), QStringLiteral("2"), QStringLiteral("0")); // 盒 of 10 支 at 5.00
    ASSERT_TRUE(f->saveBill());
    QSqlQuery q = db().run(QStringLiteral("select 件进价,进价 from 进货子 where 单号=? order by 序号"), {f->number()});
    // 36 / 24 瓶 = 1.5 and 5 / 10 支 = 0.5; the amounts are 0 here, so 进价 is not amount divided by
    // quantity.
    for (const auto &[perUnit, perBase] : {std::pair{36.0, 1.5}, std::pair{5.0, 0.5}}) {
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), perUnit);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), perBase);
    }
}

TEST_F(ReceiptFormTest, SaveRefusalsWriteNothing)
{
    auto f = open<Tfrm_input_modi>();
    // TBO5B starts a bill without startBill, so the supplier is still empty.
    click(*f, "TBO5B");
    f->grid()->setFocus();
    typeLine(*f, QStringLiteral("B01"), QString(), QStringLiteral("2"));
    EXPECT_FALSE(f->saveBill());
    EXPECT_EQ(messages().lastText(), QStringLiteral("请正确输入供应商名称!"));

    f->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("供应商甲"));
    f->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("GYS"));
    // setText skips the typing filter, so only the save's own check finds the bad number, and it
    // names the row.
    f->grid()->setText(0, Col::Quantity, QStringLiteral("1.2.3")); // pasted, not typed
    EXPECT_FALSE(f->saveBill());
    EXPECT_EQ(messages().lastText(), QStringLiteral("第1行的[件数]不是正确的数字!"));

    f->grid()->setText(0, Col::Quantity, QStringLiteral("2"));
    f->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("3.01")); // write-off above the total 3.00
    EXPECT_FALSE(f->saveBill());
    EXPECT_EQ(messages().lastText(), QStringLiteral("去零头金额不能大于单据总额!"));
    // None of the three refusals wrote a row, and the form is still in entry.
    EXPECT_EQ(count(QStringLiteral("进货主")), 0);
    EXPECT_EQ(count(QStringLiteral("进货子")), 0);
    EXPECT_TRUE(f->isEditing());
}

// The key help names the bill the form makes.
TEST_F(ReceiptFormTest, KeyHelpNamesTheFormsOwnBill)
{
    // Each form class is built by name through createDocumentForm, and each must name its own bill
    // in the help text.
    const std::pair<const char *, const char *> cases[] = {
        {"Tfrm_input_modi", "进货单"}, {"Tfrm_sell", "销售单"}, {"Tfrm_kcdb", "调拨单"}, {"Tfrm_xsthgl_modi", "销售退货单"}};
    for (const auto &[formName, bill] : cases) {
        std::unique_ptr<DocumentForm> f(createDocumentForm(QString::fromLatin1(formName), nullptr));
        f->show();
        messages().answer(false); // not on to the guide
        click(*f, "helpbutton");
        // The help text is the last question recorded.
        ASSERT_FALSE(messages().asked.isEmpty()) << formName;
        EXPECT_TRUE(messages().asked.last().startsWith(QStringLiteral("新增单据：点击［新增］按钮开始输入%1.\n").arg(QString::fromUtf8(bill))))
            << formName << ": " << messages().asked.last().toStdString();
    }
}

TEST_F(ReceiptFormTest, ToolbarFollowsEachEvent)
{
    // browse is every button that is on while no bill is shown; bill adds the four bill commands
    // modify, delete, TBO16C and audit.
    const QStringList browse = {QStringLiteral("TBO6B"), QStringLiteral("TBO5B"), QStringLiteral("TBO1B"), QStringLiteral("TBO2B"),
                                QStringLiteral("TBO3B"), QStringLiteral("TBO4B"), QStringLiteral("TBO7B"), QStringLiteral("helpbutton")};
    const QStringList bill = browse
        + QStringList{QStringLiteral("TBO18C"), QStringLiteral("TBO19C"), QStringLiteral("TBO16C"), QStringLiteral("TBO17C")};
    // Both sides are sorted, so the comparison ignores button order.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    auto f = open<Tfrm_input_modi>();
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted(browse));
    // The un-audit button TBO88C is hidden in this mode.
    EXPECT_FALSE(f->findChild<QToolButton *>(QStringLiteral("TBO88C"))->isVisible());

    startBill(*f);
    // While a new bill is entered only save SBO1BC, discard SBO2BC and help are on.
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted({QStringLiteral("SBO1BC"), QStringLiteral("SBO2BC"), QStringLiteral("helpbutton")}));
    typeLine(*f, QStringLiteral("B01"), QString(), QStringLiteral("1"));
    click(*f, "SBO1BC");
    // After a save every button but save and discard (un-audit stays hidden and off outside its mode).
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted(bill));

    click(*f, "TBO18C");
    // Modify leaves only save and discard on, without help.
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted({QStringLiteral("SBO1BC"), QStringLiteral("SBO2BC")}));
    click(*f, "SBO2BC");
    // Discarding the modify returns to browse, and loading a bill with TBO1B brings the bill
    // commands back.
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted(browse));
    click(*f, "TBO1B");
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted(bill));

    messages().answer(true);
    click(*f, "TBO17C");
    // Once the bill is audited the form is back to the browse buttons.
    EXPECT_EQ(sorted(enabledSpeedButtons(*f)), sorted(browse));
}

TEST_F(ReceiptFormTest, NavigationWalksTheUnauditedBills)
{
    // The quantities 1, 2 and 3 tell the bills apart, as the quantity check after the walk shows.
    const QString first = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    const QString second = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 2, 1}});
    const QString third = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 3, 1}});
    auto f = open<Tfrm_input_modi>();
    const auto *label = f->findChild<QLabel *>(QStringLiteral("Label_no"));
    const struct
    {
        const char *button;
        QString number;
    } steps[] = {{"TBO1B", first}, {"TBO3B", second}, {"TBO3B", third}, {"TBO3B", third}, {"TBO2B", second}, {"TBO4B", third}};
    for (const auto &s : steps) {
        click(*f, s.button);
        EXPECT_EQ(f->number(), s.number) << s.button;
        EXPECT_EQ(label->text(), QStringLiteral("NO：") + s.number);
    }
    EXPECT_EQ(cell(*f, 0, Col::Quantity), QStringLiteral("3"));
    EXPECT_EQ(field(*f, "Edit8"), QStringLiteral("未审核"));
    // A bill reached by navigation is shown, not opened for editing.
    EXPECT_FALSE(f->grid()->editing());

    // An audited bill leaves the list.
    messages().answer(true);
    click(*f, "TBO17C");
    // billList keeps only the unaudited bills, in order.
    EXPECT_EQ(f->billList(), (QStringList{first, second}));
}

TEST_F(ReceiptFormTest, ABillOfFifteenLinesComesBackInOrder)
{
    // G01 … G15 cost i each, so line i, with quantity i, comes to i·i.
    for (int i = 1; i <= 15; ++i)
        addGoods(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), i);
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    for (int i = 1; i <= 15; ++i)
        typeLine(*f, QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), QString(), QString::number(i));
    // Fifteen lines plus the empty one that the last Enter opened.
    EXPECT_EQ(f->grid()->rowCount(), 16);
    click(*f, "SBO1BC");
    const QString number = f->number();
    EXPECT_EQ(count(QStringLiteral("进货子"), QStringLiteral("单号=?"), {number}), 15);

    // New and then discard leave the form empty, so TBO4B has to load the bill back from the
    // database.
    click(*f, "TBO5B");
    click(*f, "SBO2BC");
    click(*f, "TBO4B");
    ASSERT_EQ(f->number(), number);
    // A loaded bill shows no trailing empty line.
    ASSERT_EQ(f->grid()->rowCount(), 15);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(cell(*f, r, Col::RowNo), QString::number(r + 1));
        EXPECT_EQ(cell(*f, r, Col::Code), QStringLiteral("G%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(cell(*f, r, Col::Quantity), QString::number(r + 1));
    }
    EXPECT_EQ(field(*f, "Edit7"), QStringLiteral("1240.00")); // Σ i·i for i = 1..15

    // More than twelve lines: modify goes to the last line without appending one.
    click(*f, "TBO18C");
    EXPECT_EQ(f->grid()->rowCount(), 15);
    // In ModifyReplacesTheBillUnderItsNumber, by contrast, modify gives a one-line bill an empty
    // second line.
    EXPECT_EQ(f->grid()->currentRow(), 14);
}

TEST_F(ReceiptFormTest, ModifyReplacesTheBillUnderItsNumber)
{
    const QString number = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO1B");
    click(*f, "TBO18C");
    EXPECT_EQ(f->grid()->rowCount(), 2); // an empty line to go on with
    EXPECT_EQ(f->grid()->currentRow(), 1);
    typeLine(*f, QStringLiteral("B02"), QString(), QStringLiteral("4"));
    click(*f, "SBO1BC");
    // The save replaces the lines under the same number: still one header, now two lines, and one
    // log entry for the change.
    EXPECT_EQ(f->number(), number);
    EXPECT_EQ(count(QStringLiteral("进货主")), 1);
    EXPECT_EQ(count(QStringLiteral("进货子"), QStringLiteral("单号=?"), {number}), 2);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("修改进货单据,单据号为:") + number}), 1);
}

TEST_F(ReceiptFormTest, AuditAsksThenPostsAndWritesThePayable)
{
    // 2 件 of B01 is 48 瓶 once posted.
    const QString number = saveReceipt({{QStringLiteral("B01"), QStringLiteral("件"), 2, 48}});
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO1B");

    messages().answer(false);
    // Declining the question leaves the stock and the audit flag untouched.
    click(*f, "TBO17C");
    EXPECT_EQ(messages().asked.last(), QStringLiteral("单据审核后将不能修改数据,您确实要审核单据吗？"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 0);
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("审核标志=1")), 0);

    messages().answer(true);
    click(*f, "TBO17C");
    EXPECT_EQ(messages().lastText(), QStringLiteral("应付款已生成!审核成功."));
    EXPECT_EQ(field(*f, "Edit8"), QStringLiteral("已审核"));
    // The audit posts to the warehouse and to the 库存 total, and writes one payable row that points
    // at the bill.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 48);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 48);
    EXPECT_EQ(count(QStringLiteral("采购应付款表"), QStringLiteral("处理单据=?"), {number}), 1);
}

TEST_F(ReceiptFormTest, AuditNeedsThePermission)
{
    saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    // This user holds only the entry right 采购进货开票, not the audit right.
    addUser(QStringLiteral("0101"), QStringLiteral("录入员"), {QStringLiteral("采购进货开票")});
    loginAs(QStringLiteral("0101"));
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO1B");
    click(*f, "TBO17C");
    EXPECT_EQ(messages().lastText(), QStringLiteral("对不起,你没有操作此功能的权限,请您联系-系统管理员"));
    // The permission check comes before the confirmation question.
    EXPECT_TRUE(messages().asked.isEmpty());
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("审核标志=1")), 0);
}

TEST_F(ReceiptFormTest, UnauditThroughTheFormAndItsGuard)
{
    const QString number = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 5, 2}});
    // The bill is audited through BillStore, so the form meets a bill that is already audited.
    docs::BillStore(db(), docs::BillKind::PurchaseReceipt).audit(number);

    auto f = open<Tfrm_input_modi>();
    // In kModeUnaudit the form shows TBO88C in place of audit and turns modify, delete and TBO16C
    // off.
    f->locate(number, DocumentForm::kModeUnaudit);
    EXPECT_TRUE(f->findChild<QToolButton *>(QStringLiteral("TBO88C"))->isVisible());
    EXPECT_FALSE(f->findChild<QToolButton *>(QStringLiteral("TBO17C"))->isVisible());
    for (const char *off : {"TBO18C", "TBO19C", "TBO16C"})
        EXPECT_FALSE(f->findChild<QToolButton *>(QString::fromLatin1(off))->isEnabled()) << off;

    // A payment against the bill: refused before anything is asked.
    db().execute(QStringLiteral("insert into 采购付款表(处理单据,付款金额) values(?,10)"), {number});
    // A payment row against the bill makes the un-audit refuse before it asks anything, and the
    // stock stays posted.
    click(*f, "TBO88C");
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("对不起,此单据已经有对应的付款业务发生")));
    EXPECT_TRUE(messages().asked.isEmpty());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 5);

    db().execute(QStringLiteral("delete from 采购付款表"));
    messages().answer(true);
    // With no payment left, the un-audit asks, takes the 5 瓶 back out of stock, removes the
    // payable and closes the form.
    click(*f, "TBO88C");
    EXPECT_EQ(messages().asked.last(), QStringLiteral("真的要反审单据吗？(如果存在相应的应付款也会被同时删除)"));
    EXPECT_EQ(messages().lastText(), QStringLiteral("反审核成功!"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 0);
    EXPECT_EQ(count(QStringLiteral("采购应付款表")), 0);
    EXPECT_FALSE(f->isVisible()); // the form closes
}

TEST_F(ReceiptFormTest, LocateChecksTheStoredFlagAndALoadErrorStopsModifyAndAudit)
{
    const QString number = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    auto f = open<Tfrm_input_modi>();
    f->locate(number, DocumentForm::kModeUnaudit); // not audited: no un-audit
    EXPECT_FALSE(f->findChild<QToolButton *>(QStringLiteral("TBO88C"))->isEnabled());
    EXPECT_EQ(messages().lastText(), QStringLiteral("单据[%1]还没有审核，不能反审核!").arg(number));

    // For a number with no bill the form says so and leaves modify and audit off.
    f->locate(QStringLiteral("J-NONE"), DocumentForm::kModeAudit);
    EXPECT_EQ(messages().lastText(), QStringLiteral("单据[J-NONE]不存在!"));
    for (const char *off : {"TBO18C", "TBO17C"})
        EXPECT_FALSE(f->findChild<QToolButton *>(QString::fromLatin1(off))->isEnabled()) << off;
}

TEST_F(ReceiptFormTest, DeleteAsksAndShowsTheLastBill)
{
    const QString first = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    const QString second = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 2, 1}});
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO4B");
    messages().answer(true);
    // Deleting the last bill shows the one before it, which is now the last.
    click(*f, "TBO19C");
    EXPECT_EQ(messages().asked.last(), QStringLiteral("确定要删除本单据吗？"));
    EXPECT_TRUE(messages().texts().contains(QStringLiteral("删除成功!")));
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("单号=?"), {second}), 0);
    EXPECT_EQ(f->number(), first);
}

// Another workstation deletes or saves again the bill a form shows: the form's commands do not
// reach a different bill, and a deleted bill's number is not given to the next one.
TEST_F(ReceiptFormTest, CommandsActOnlyOnTheBillTheFormLoaded)
{
    // started is taken before the first save so that the clock can be set back to it.
    const QDateTime started = Clock::now();
    const QString gone = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO1B");
    ASSERT_EQ(f->number(), gone);

    docs::BillStore other(db(), docs::BillKind::PurchaseReceipt);
    // The bill is removed while the form still shows it.
    other.remove(gone);
    Clock::setFixed(started); // the next bill is started in the same second
    const QString next = saveReceipt({{QStringLiteral("B02"), QStringLiteral("支"), 1, 1}});
    // Even within the same second, the new bill does not reuse the deleted number.
    EXPECT_NE(next, gone);
    messages().answer(true);
    // Audit on the form finds its bill gone and writes nothing.
    click(*f, "TBO17C");
    EXPECT_EQ(messages().lastText(), QStringLiteral("单据[%1]不存在!").arg(gone));
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("审核标志=1")), 0);

    // Saved again elsewhere since the form loaded it: delete, audit and modify are refused.
    f = open<Tfrm_input_modi>();
    // The old form is replaced by a fresh one that loads next.
    click(*f, "TBO1B");
    ASSERT_EQ(f->number(), next);
    docs::Bill changed = other.load(next);
    changed.header.time = QStringLiteral("10:00:00");
    changed.lines.first().quantity = 7;
    // Saving next elsewhere with a new time and quantity makes it differ from what the form
    // loaded.
    other.save(changed, true);
    const QString refusal = QStringLiteral("单据[%1]在你打开后已经被修改过了,请重新打开此单据!").arg(next);
    click(*f, "TBO19C");
    EXPECT_EQ(messages().lastText(), refusal);
    click(*f, "TBO17C");
    EXPECT_EQ(messages().lastText(), refusal);
    // Neither refused command touched the bill; it is still there, unaudited.
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("单号=? and 审核标志=0"), {next}), 1);

    // Modify loads the bill again; saved elsewhere before the form saves it, the save is refused.
    click(*f, "TBO18C");
    // Modify reads the bill again, so it shows the quantity 7 saved elsewhere.
    EXPECT_EQ(cell(*f, 0, Col::Quantity), QStringLiteral("7"));
    changed.header.time = QStringLiteral("10:05:00");
    other.save(changed, true);
    // A further save elsewhere, made after modify loaded the bill, makes the form's save refuse,
    // and the form stays in entry until discarded.
    EXPECT_FALSE(f->saveBill());
    EXPECT_EQ(messages().lastText(), refusal);
    EXPECT_TRUE(f->isEditing());
    click(*f, "SBO2BC");

    // Loaded again, the bill is what the form acts on.
    click(*f, "TBO1B");
    // Once the bill is loaded again, the audit goes through.
    click(*f, "TBO17C");
    EXPECT_EQ(messages().lastText(), QStringLiteral("应付款已生成!审核成功."));
}

// Another workstation audits or deletes the bill this one shows: 修改 reads the bill again and
// refuses at once, before a line can be typed; the audited bill stays on the screen as it now is.
TEST_F(ReceiptFormTest, ModifyRefusesABillAuditedOrDeletedOnAnotherWorkstation)
{
    const QString audited = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    const QString deleted = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 2, 1}});
    // The second session makes the change on another connection, as another workstation would.
    std::unique_ptr<Session> other = database().openSecond();
    docs::BillStore elsewhere(*other, docs::BillKind::PurchaseReceipt);
    struct Case
    {
        const char *name;
        const char *show; // the navigation button that brings the bill up
        QString number;
        std::function<void()> change;
        QString refusal;
        QString shownAfter;
    } cases[] = {
        {"audited", "TBO1B", audited, [&] { elsewhere.audit(audited); }, QStringLiteral("单据[%1]已经被审核，不能再修改!").arg(audited),
         audited},
        {"deleted", "TBO4B", deleted, [&] { elsewhere.remove(deleted); }, QStringLiteral("单据[%1]已经被删除，不能再修改!").arg(deleted),
         QString()},
    };
    // Each case shows one bill, changes it through the other session, then presses modify.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = open<Tfrm_input_modi>();
        click(*f, c.show);
        ASSERT_EQ(f->number(), c.number);
        c.change();
        messages().clear();
        click(*f, "TBO18C");
        // The refusal is the only message, and it is shown as a warning.
        EXPECT_EQ(messages().texts(), QStringList{c.refusal});
        EXPECT_EQ(messages().shown().last().kind, MessageKind::Warning);
        EXPECT_FALSE(f->isEditing());
        EXPECT_FALSE(f->isModifying());
        // The audited bill stays shown as it now is; the deleted one leaves the form with no
        // number.
        EXPECT_EQ(f->number(), c.shownAfter);
        if (!c.shownAfter.isEmpty()) {
            EXPECT_EQ(field(*f, "Edit8"), QStringLiteral("已审核"));
        }
        // Typing goes nowhere: the grid takes no line.
        f->grid()->setFocus();
        type(*f, QStringLiteral("B02"));
        key(*f, Qt::Key_Enter);
        EXPECT_NE(cell(*f, 0, Col::Code), QStringLiteral("B02"));
        // Modify stays off after the refusal.
        EXPECT_FALSE(f->findChild<QToolButton *>(QStringLiteral("TBO18C"))->isEnabled());
    }
    // The changes made through the other session stand.
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("单号=? and 审核标志=1"), {audited}), 1);
    EXPECT_EQ(count(QStringLiteral("进货主"), QStringLiteral("单号=?"), {deleted}), 0);
}

// The supplier's code comes from the supplier looked up: its box takes no typing and shows it.
TEST_F(ReceiptFormTest, TheSupplierCodeBoxIsShownReadOnly)
{
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    auto *code = f->findChild<QLineEdit *>(QStringLiteral("Edit4"));
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
    // The read-only box takes the window colour as its base, so it looks unlike the editable
    // Edit3.
    EXPECT_EQ(code->palette().color(QPalette::Base), code->palette().color(QPalette::Window));
    EXPECT_NE(code->palette().color(QPalette::Base), f->findChild<QLineEdit *>(QStringLiteral("Edit3"))->palette().color(QPalette::Base));
    // Keys sent straight to the box leave its text as it was.
    QTest::keyClicks(code, QStringLiteral("X"));
    EXPECT_EQ(code->text(), QStringLiteral("GYS"));
}

TEST_F(ReceiptFormTest, GoodsPickerTakesOneOrImportsSeveral)
{
    // Both goods share the last argument BJB, so a search for it finds two goods and the picker
    // opens.
    addGoods(QStringLiteral("P01"), QStringLiteral("笔记本A"), 3, 0, QStringLiteral("BJB"));
    addGoods(QStringLiteral("P02"), QStringLiteral("笔记本B"), 4, 0, QStringLiteral("BJB"));
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    type(*f, QStringLiteral("BJB"));
    key(*f, Qt::Key_Enter);
    auto *panel = f->findChild<QFrame *>(QStringLiteral("Panel4"));
    auto *list = f->findChild<QTableWidget *>(QStringLiteral("DBGrid2"));
    ASSERT_TRUE(panel->isVisible());
    // The picker's search field Edit12 takes over the typed text.
    EXPECT_EQ(field(*f, "Edit12"), QStringLiteral("BJB"));
    ASSERT_EQ(list->rowCount(), 2);

    // Enter in the search field goes to the list; Down and Enter take the second goods.
    key(*f, Qt::Key_Enter);
    key(*f, Qt::Key_Down);
    key(*f, Qt::Key_Enter);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(cell(*f, 0, Col::Code), QStringLiteral("P02"));
    // P02 comes at its price 4.00, and the cursor goes to the unit, as it does after typing a
    // code.
    EXPECT_EQ(cell(*f, 0, Col::Price), QStringLiteral("4.00"));
    EXPECT_EQ(f->grid()->currentColumn(), int(Col::Unit));

    // Ctrl+click ticks several; "<<导入商品" appends a line for each.
    f->grid()->setCurrentCell(0, Col::Code);
    // F3 on the code cell opens the picker again.
    key(*f, Qt::Key_F3);
    ASSERT_TRUE(panel->isVisible());
    f->findChild<QLineEdit *>(QStringLiteral("Edit12"))->clear(); // an empty search lists every goods
    key(*f, Qt::Key_Enter);
    ASSERT_EQ(list->rowCount(), 4);
    for (int r : {2, 3}) { // P01, P02 in code order after B01, B02
        const QRect rect = list->visualItemRect(list->item(r, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
    QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("LbSpeedButton2")), Qt::LeftButton);
    // Two imported lines after row 0, then the empty line that follows them.
    ASSERT_EQ(f->grid()->rowCount(), 4);
    EXPECT_EQ(cell(*f, 1, Col::Code), QStringLiteral("P01"));
    EXPECT_EQ(cell(*f, 2, Col::Code), QStringLiteral("P02"));
    EXPECT_EQ(cell(*f, 1, Col::Quantity), QStringLiteral("1"));
    EXPECT_EQ(cell(*f, 1, Col::Warehouse), QStringLiteral("一号仓"));
    // An imported line gets quantity 1, the default warehouse and an amount of 1 × 3.00.
    EXPECT_EQ(cell(*f, 1, Col::Amount), QStringLiteral("3.00"));
    EXPECT_TRUE(cell(*f, 3, Col::Code).isEmpty());
}

// A search that matches more goods than the picker lists shows the first ones and says so.
TEST_F(ReceiptFormTest, GoodsPickerListsTheFirstGoodsOfALargeSearch)
{
    // One more goods than kPickerRows is inserted in a single transaction, coded M0000 on, with
    // barcodes MB0 upward.
    db().begin();
    for (int i = 0; i <= Tfrm_input_modi::kPickerRows; ++i)
        db().execute(QStringLiteral("insert into 商品(编码,条码,品名,单位,进价,淘汰否,大包装,小包装,换算数) values(?,?,?,'个',1,'否','个',1,'个')"),
                     {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("MB%1").arg(i), QStringLiteral("毛笔%1").arg(i)});
    db().commit();
    auto f = open<Tfrm_input_modi>();
    startBill(*f);
    type(*f, QStringLiteral("MB"));
    key(*f, Qt::Key_Enter);
    auto *list = f->findChild<QTableWidget *>(QStringLiteral("DBGrid2"));
    auto *more = f->findChild<QLabel *>(QStringLiteral("goodsMore"));
    // The list stops at kPickerRows, and the goodsMore label shows that more goods match.
    EXPECT_EQ(list->rowCount(), Tfrm_input_modi::kPickerRows);
    EXPECT_TRUE(more->isVisible());
    auto *search = f->findChild<QLineEdit *>(QStringLiteral("Edit12"));
    search->setText(QStringLiteral("MB12"));
    QTest::keyClick(search, Qt::Key_Enter);
    // Eleven matches need kPickerRows to be at least 129, so that MB120 … MB129 exist, and below
    // 1200, so that MB1200 and longer do not join them.
    EXPECT_EQ(list->rowCount(), 11); // MB12, MB120 … MB129
    // With every match listed, the goodsMore label is hidden.
    EXPECT_FALSE(more->isVisible());
}

TEST_F(ReceiptFormTest, EnterOnASupplierThatMatchesNothingSaysSoAtOnce)
{
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO5B");
    type(*f, QStringLiteral("NOSUCH"));
    key(*f, Qt::Key_Enter);
    // The lookup answers at once, and both the focus and the typed text stay in Edit3 for
    // correction.
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有此供应商资料!"));
    EXPECT_EQ(QApplication::focusWidget(), f->findChild<QLineEdit *>(QStringLiteral("Edit3")));
    EXPECT_EQ(field(*f, "Edit3"), QStringLiteral("NOSUCH"));
}

// Enter answers Yes to the questions that lead on and No before a delete or leaving a bill.
TEST_F(ReceiptFormTest, QuestionsTakeEnterAsTheSafeAnswer)
{
    saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 1}});
    auto f = open<Tfrm_input_modi>();
    // Every question is answered No, so nothing goes ahead; only the default buttons are under
    // test.
    messages().setDefaultAnswer(false);
    click(*f, "TBO1B");
    click(*f, "TBO17C"); // audit
    click(*f, "TBO19C"); // delete
    // The declined delete leaves the bill in place, and TBO5B then starts a new bill without
    // asking anything.
    click(*f, "TBO5B");
    f->reject();         // leaving a bill being entered
    using D = Messages::Default;
    // askedDefaults records each question's default answer in the order asked.
    EXPECT_EQ(messages().askedDefaults, (QList<D>{D::Yes, D::No, D::No}));
}

TEST_F(ReceiptFormTest, ClosingWhileEditingAsks)
{
    auto f = open<Tfrm_input_modi>();
    click(*f, "TBO5B");
    messages().answer(false);
    // Declined, so the form stays open.
    f->reject();
    EXPECT_EQ(messages().asked.last(), QStringLiteral("您现正在录入商品进货单,要退出吗？"));
    EXPECT_TRUE(f->isVisible());
    messages().answer(true);
    // Escape asks the same question; answered Yes, it closes the form.
    key(*f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(ReceiptFormTest, PrintDataIsTheBillWithItsSupplierInLineOrder)
{
    // The supplier gets a phone number so the print data can be seen to carry it.
    db().execute(QStringLiteral("update 供应商 set 电话一='0571-1' where 编码='GYS'"));
    QList<std::tuple<QString, QString, double, double>> lines;
    for (int i = 0; i < 11; ++i)
        lines.append({QStringLiteral("B01"), QStringLiteral("瓶"), double(i + 1), 1});
    // Eleven lines reach two-digit sequence numbers, where text order would put 10 and 11 before
    // 2.
    const QString number = saveReceipt(lines);
    const report::ReportData data = billPrintData(docs::bill(docs::BillKind::PurchaseReceipt), number);
    const report::DataSet *set = data.set(QStringLiteral("lines"));
    ASSERT_NE(set, nullptr);
    // 进率 closes a receipt's line columns; a return's lines do not have it.
    EXPECT_EQ(set->columns.last(), QStringLiteral("进率"));
    ASSERT_EQ(set->rows.size(), 11);
    const int seq = int(set->columns.indexOf(QStringLiteral("序号")));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(set->rows.at(i).at(seq).toString(), QString::number(i + 1));
    // The supplier's name and phone open the first line row.
    EXPECT_EQ(set->rows.first().at(0).toString(), QStringLiteral("供应商甲"));
    EXPECT_EQ(set->rows.first().at(1).toString(), QStringLiteral("0571-1"));
    // The report function getchm gives the supplier's name.
    EXPECT_EQ(data.functions.value(QStringLiteral("getchm"))({}), QStringLiteral("供应商甲"));
    EXPECT_NE(data.set(QStringLiteral("company")), nullptr);
    EXPECT_FALSE(billPrintData(docs::bill(docs::BillKind::PurchaseReturn), number).set(QStringLiteral("lines"))->columns.contains(QStringLiteral("进率")));
}

// The printout's "审核：" names who audited the bill, and nobody while it stands unaudited.
TEST_F(ReceiptFormTest, ThePrintoutNamesTheAuditor)
{
    const docs::BillDescriptor &d = docs::bill(docs::BillKind::PurchaseReceipt);
    QDir().mkpath(ProgramFolder::filePath(QStringLiteral("zcfrf")));
    // The print template is copied from the source resources to its place under the program
    // folder.
    QFile::copy(QStringLiteral(TAVOMI_SOURCE_DIR "/resources/") + d.printTemplate, ProgramFolder::filePath(d.printTemplate));
    const auto auditLine = [&d](const QString &number) {
        const QString html = renderReportHtml(d.printTemplate, billPrintData(d, number));
        const qsizetype at = html.indexOf(QStringLiteral("审核："));
        return at < 0 ? QStringLiteral("<none>") : html.mid(at, html.indexOf(QLatin1Char('<'), at) - at);
    };
    // The clock is fixed here and reset at the end, so later tests see the real time again.
    Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const QString number = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 2}});
    EXPECT_EQ(auditLine(number), QStringLiteral("审核："));

    // The auditor's name comes from the login identity that is current when the audit runs.
    LoginIdentity::current().userName = QStringLiteral("李审核");
    docs::BillStore store(db(), docs::BillKind::PurchaseReceipt);
    store.audit(number);
    EXPECT_EQ(auditLine(number), QStringLiteral("审核：李审核"));
    // An un-audit a minute later clears the name again.
    Clock::advanceSeconds(60);
    store.unaudit(number);
    EXPECT_EQ(auditLine(number), QStringLiteral("审核："));
    Clock::reset();
}

TEST_F(ReceiptFormTest, ReturnFormIsTheSameFormOverItsOwnTables)
{
    auto f = open<Tfrm_return_modi>();
    // The return form has its own title, hides the order number box Edit1 and numbers its bills
    // from CH.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("采购退货管理"));
    EXPECT_FALSE(f->findChild<QLineEdit *>(QStringLiteral("Edit1"))->isVisible()); // no order number
    startBill(*f);
    EXPECT_TRUE(f->number().startsWith(QStringLiteral("CH")));
    type(*f, QStringLiteral("B01"));
    key(*f, Qt::Key_Enter);
    // Panel6 has its own label here and lists B01's two units.
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("Panel6"))->text(), QStringLiteral("输入显示:按1为 件/  按2为 瓶"));
    // A return line defaults to 二号仓, where a receipt line takes 一号仓.
    EXPECT_EQ(cell(*f, 0, Col::Warehouse), QStringLiteral("二号仓"));
    // Enter confirms 瓶 and moves to the quantity; after the 3, four Enters walk past warehouse,
    // discount and price to the next line.
    key(*f, Qt::Key_Enter);
    type(*f, QStringLiteral("3"));
    for (int i = 0; i < 4; ++i)
        key(*f, Qt::Key_Enter);
    click(*f, "SBO1BC");
    QSqlQuery q = db().run(QStringLiteral("select 退货仓库,件数量,金额 from 退货子 where 单号=?"), {f->number()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("二号仓"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 3);
    // 3 瓶 at 1.50 is 4.50.
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 4.5);

    messages().answer(true);
    click(*f, "TBO17C");
    EXPECT_EQ(messages().asked.last(), QStringLiteral("审核单据后不能再修改数据,您确实要审核单据吗？"));
    // Auditing a return takes stock out of 二号仓, down to -3, and writes the payable as -4.5.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B01")), -3);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 应付金额 from 采购应付款表")).toDouble(), -4.5);
}

} // namespace
