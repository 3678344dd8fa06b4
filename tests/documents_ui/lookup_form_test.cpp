/*
 * Tests the purchase receipt and purchase return lookup dialogs. Each dialog runs its query on
 * opening, lists bills in DBGrid1, shows the current bill's lines in DBGrid2, and sets its audit
 * button BitBtn5 and modify button BitBtn4 from the current row's audit state. Pressing BitBtn5
 * checks the stored flag again before it emits handedOver with the bill number and mode; the
 * receipt form uses that signal to locate the bill. The fixture saves two receipts before each
 * test, one left unaudited and one audited, so every row-dependent check has both states to
 * compare.
 */
#include "documents_ui/form_fixture.h"

#include "ui/app/form_registry.h"
#include "ui/documents/input_modi_frm.h"
#include "ui/documents/locate_modi_input_frm.h"
#include "ui/documents/locate_retrn_modi_frm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace tavomi;
using tavomi::test::BillFormTest;

namespace {

class LookupFormTest : public BillFormTest
{
protected:
    // Gives each test two receipts that differ in audit state and total. The sort test expects
    // totals of 2.00 for the one-line bill and 6.00 for the two-line bill (4 × 0.5 + 2 × 2).
    void SetUp() override
    {
        BillFormTest::SetUp();
        unaudited = saveReceipt({{QStringLiteral("B01"), QStringLiteral("瓶"), 1, 2}});
        audited = saveReceipt({{QStringLiteral("B02"), QStringLiteral("支"), 4, 0.5}, {QStringLiteral("B01"), QStringLiteral("瓶"), 2, 2}});
        // Only the second receipt is audited, so the audit button text and the modify button state
        // differ between the two rows.
        docs::BillStore(db(), docs::BillKind::PurchaseReceipt).audit(audited);
    }
    // Widgets are found by object name; findChild gives nullptr if the name is absent, and a later
    // dereference would then crash the test.
    static QTableWidget *bills(QWidget &f) { return f.findChild<QTableWidget *>(QStringLiteral("DBGrid1")); }
    static QTableWidget *lines(QWidget &f) { return f.findChild<QTableWidget *>(QStringLiteral("DBGrid2")); }
    static QPushButton *pushButton(QWidget &f, const char *name) { return f.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // The list order depends on the dialog's sort, so tests find a bill's row by its number in
    // column 0 and do not assume a fixed position. Returns -1 when the number is not listed.
    static int rowOf(QWidget &f, const QString &number)
    {
        for (int r = 0; r < bills(f)->rowCount(); ++r)
            if (bills(f)->item(r, 0)->text() == number)
                return r;
        return -1;
    }

    QString unaudited;
    QString audited;
};

TEST_F(LookupFormTest, TheCurrentRowDecidesTheAuditButton)
{
    auto f = open<Tfrm_locate_modi_input>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("进货单据查询"));
    // ASSERT stops the test here because the row lookups below need both bills to be listed.
    ASSERT_EQ(bills(*f)->rowCount(), 2); // the query ran on opening
    auto *audit = pushButton(*f, "BitBtn5");
    auto *modify = pushButton(*f, "BitBtn4");

    // Rows reached by the keyboard count as much as clicked ones.
    bills(*f)->setFocus();
    // The grid takes focus first so that the arrow key below goes to it and moves the current row.
    bills(*f)->setCurrentCell(rowOf(*f, unaudited), 0);
    EXPECT_EQ(audit->text(), QStringLiteral("审核"));
    EXPECT_TRUE(modify->isEnabled());
    // The key is chosen from the actual order. For example, with the audited bill in row 0 and the
    // unaudited one in row 1, Key_Up moves to the audited bill.
    QTest::keyClick(bills(*f), rowOf(*f, audited) > rowOf(*f, unaudited) ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(f->currentNumber(), audited);
    EXPECT_EQ(audit->text(), QStringLiteral("反审核"));
    EXPECT_FALSE(modify->isEnabled());
    // The audited bill has two lines. B02 was given first when it was saved, so it is in row 0,
    // column 2.
    EXPECT_EQ(lines(*f)->rowCount(), 2);
    EXPECT_EQ(lines(*f)->item(0, 2)->text(), QStringLiteral("B02")); // lines in row order
}

// A purchase line shows its goods' shorthand code and unit, which the line itself does not keep.
TEST_F(LookupFormTest, LinesShowTheGoodsCodeAndUnit)
{
    auto f = open<Tfrm_locate_modi_input>();
    bills(*f)->setCurrentCell(rowOf(*f, audited), 0);
    ASSERT_EQ(lines(*f)->rowCount(), 2);
    // Finds a column by its header text so the test does not depend on column positions; header
    // items may be null and are skipped.
    const auto column = [&f](const QString &title) {
        for (int c = 0; c < lines(*f)->columnCount(); ++c)
            if (lines(*f)->horizontalHeaderItem(c) && lines(*f)->horizontalHeaderItem(c)->text() == title)
                return c;
        return -1;
    };
    const int code = column(QStringLiteral("条码")), unit = column(QStringLiteral("单位"));
    ASSERT_GE(code, 0);
    ASSERT_GE(unit, 0);
    // These values come from the goods records, not from the saved line, which holds only the code
    // and the unit 支 or 瓶.
    EXPECT_EQ(lines(*f)->item(0, code)->text(), QStringLiteral("QB"));
    EXPECT_EQ(lines(*f)->item(0, unit)->text(), QStringLiteral("支*10"));
    EXPECT_EQ(lines(*f)->item(1, unit)->text(), QStringLiteral("瓶*24"));
}

TEST_F(LookupFormTest, HandOverFollowsTheStoredFlag)
{
    auto f = open<Tfrm_locate_modi_input>();
    // The spy records every handedOver emission, together with its number and mode arguments, for
    // the checks below.
    QSignalSpy spy(f.get(), &BillLookupForm::handedOver);

    bills(*f)->setCurrentCell(rowOf(*f, unaudited), 0);
    // Someone else audits the bill after the list was read: the hand-over refuses.
    docs::BillStore(db(), docs::BillKind::PurchaseReceipt).audit(unaudited);
    QTest::mouseClick(pushButton(*f, "BitBtn5"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(messages().lastText(), QStringLiteral("审核单据，不能修改！"));
    // After refusing, the dialog reads the list again; the same row now shows the unaudit text.
    EXPECT_EQ(pushButton(*f, "BitBtn5")->text(), QStringLiteral("反审核")); // the list was read again

    bills(*f)->setCurrentCell(rowOf(*f, audited), 0);
    QTest::mouseClick(pushButton(*f, "BitBtn5"), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), audited);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("反审核"));
    // A successful hand-over also closes the dialog as accepted.
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
}

TEST_F(LookupFormTest, FiltersAreBoundAndSortColumnsListed)
{
    auto f = open<Tfrm_locate_modi_input>();
    auto *number = f->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    // An exact number matches one bill. The quoted injection text matches none, which shows the
    // number filter is bound as a value and not spliced into SQL. "%" and an empty filter both
    // list both bills.
    const struct
    {
        QString text;
        int rows;
    } cases[] = {
        {unaudited, 1},
        {QStringLiteral("' or '1'='1"), 0},
        {QStringLiteral("%"), 2},
        {QString(), 2},
    };
    for (const auto &c : cases) {
        number->setText(c.text);
        // Each case runs the query through the query button BitBtn1.
        QTest::mouseClick(pushButton(*f, "BitBtn1"), Qt::LeftButton);
        EXPECT_EQ(bills(*f)->rowCount(), c.rows) << c.text.toStdString();
    }
    auto *sort = f->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // The sort box is not editable, so only the column titles it lists can be chosen.
    EXPECT_EQ(sort->isEditable(), false);
    sort->setCurrentText(QStringLiteral("金额合计"));
    f->runQuery();
    // Sorting by total puts the 2.00 bill above the 6.00 one.
    EXPECT_EQ(bills(*f)->item(0, 0)->text(), unaudited); // 2.00 before 6.00

    // A bill dated outside the default thirty days shows only after widening the range.
    db().execute(QStringLiteral("update 进货主 set 日期='2026-01-01' where 单号=?"), {unaudited});
    f->runQuery();
    EXPECT_EQ(bills(*f)->rowCount(), 1);
    // Moving the start date dt1 back to before the changed date brings the bill into the list
    // again.
    f->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(QDate(2025, 12, 1));
    f->runQuery();
    EXPECT_EQ(bills(*f)->rowCount(), 2);
}

TEST_F(LookupFormTest, TheReceiptFormLocatesTheHandedOverBill)
{
    auto form = open<Tfrm_input_modi>();
    // TBO7B opens the lookup as a child of the receipt form, so findChild can find it.
    click(*form, "TBO7B");
    auto *lookup = form->findChild<BillLookupForm *>();
    ASSERT_NE(lookup, nullptr);
    EXPECT_TRUE(lookup->isVisible());
    bills(*lookup)->setCurrentCell(rowOf(*lookup, audited), 0);
    QTest::mouseClick(pushButton(*lookup, "BitBtn5"), Qt::LeftButton);

    // The form takes the handed-over number and mode. The audited bill shows its status in Edit8,
    // enables TBO88C and hides TBO17C.
    EXPECT_EQ(form->number(), audited);
    EXPECT_EQ(form->viewMode(), QStringLiteral("反审核"));
    EXPECT_EQ(field(*form, "Edit8"), QStringLiteral("已审核"));
    EXPECT_TRUE(form->findChild<QToolButton *>(QStringLiteral("TBO88C"))->isEnabled());
    EXPECT_FALSE(form->findChild<QToolButton *>(QStringLiteral("TBO17C"))->isVisible());
    EXPECT_EQ(form->billList(), QStringList{audited});
}

TEST_F(LookupFormTest, TheReturnLookupListsReturns)
{
    // Saves one unaudited purchase return, so the return lookup lists exactly one bill.
    docs::BillStore store(db(), docs::BillKind::PurchaseReturn);
    docs::Bill b;
    b.header.partnerCode = QStringLiteral("GYS");
    b.header.partnerName = QStringLiteral("供应商甲");
    docs::BillLine l;
    l.row = 1;
    l.code = QStringLiteral("B01");
    l.unit = QStringLiteral("瓶");
    l.quantity = 1;
    l.warehouse = QStringLiteral("二号仓");
    b.lines = {l};
    const QString number = store.save(b, false).number;

    auto f = open<Tfrm_locate_retrn_modi>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("采购退货单查询"));
    ASSERT_EQ(bills(*f)->rowCount(), 1);
    // With a single row, opening the dialog already makes that bill current.
    EXPECT_EQ(f->currentNumber(), number);
    ASSERT_EQ(lines(*f)->rowCount(), 1);
    // In the return lookup, column 7 of the line grid holds the line's warehouse.
    EXPECT_EQ(lines(*f)->horizontalHeaderItem(7)->text(), QStringLiteral("退货仓库"));
    EXPECT_EQ(lines(*f)->item(0, 7)->text(), QStringLiteral("二号仓"));
}

TEST_F(LookupFormTest, TheMainWindowOpensTheFormsByName)
{
    // Each name must be in FormRegistry, because the main window opens forms by these names.
    for (const char *name : {"Tfrm_input_modi", "Tfrm_return_modi", "Tfrm_locate_modi_input", "Tfrm_locate_retrn_modi"})
        EXPECT_TRUE(FormRegistry::contains(QString::fromLatin1(name))) << name;
}

} // namespace
