/*
 * Drives the other-income and other-expense forms: the entry dialog from the keyboard, the list's
 * audit, un-audit, modify and delete, the query's detail and summary views, and the partner
 * buttons. The fixture seeds one bank account of 1000, one handler and two items in both the
 * income and the expense item lists. Records the list and query tests need are made directly with
 * OtherMoney, then the forms are driven on them. choose() picks combo entries with Down-arrow keys
 * so selection goes through the combo's keyboard handling.
 */
#include "finance/cash_ledger.h"
#include "finance/other_money.h"
#include "support/picker_fixture.h"
#include "support/test_db.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/report_view.h"
#include "ui/finance/other_money_forms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace tavomi;
using namespace tavomi::finance;
using tavomi::test::DbTest;

namespace {

// Fixture shared by the tests below, with a keyboard helper for combos.
class OtherMoneyFormsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // One account with 1000 in both balances, so an audited expense of 200 shows as 800.
        db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values('01','工商银行',1000,1000)"));
        db().execute(QStringLiteral("insert into 经手人(编号,经手人) values('01','张三')"));
        // Each item is written with its name as its number into both the income and the expense
        // lists.
        for (const char *item : {"房租", "房租押金"}) {
            db().execute(QStringLiteral("insert into 其它收入(编号,账户名称) values(?,?)"), {QString::fromUtf8(item), QString::fromUtf8(item)});
            db().execute(QStringLiteral("insert into 其它支出(编号,账户名称) values(?,?)"), {QString::fromUtf8(item), QString::fromUtf8(item)});
        }
    }
    // Presses Down from the focused combo until its text matches or its last entry is current; if
    // the text is absent the combo ends on its last entry.
    static void choose(QComboBox *combo, const QString &text)
    {
        combo->setFocus();
        while (combo->currentText() != text && combo->currentIndex() < combo->count() - 1)
            QTest::keyClick(combo, Qt::Key_Down);
    }
};

} // namespace

// The entry dialog from the keyboard: Enter moves through the boxes and saves from the last one;
// the marked lists are checked before the amount.
TEST_F(OtherMoneyFormsTest, EntryDialogFromTheKeyboard)
{
    OtherMoneyDialog dialog(otherIncomeForms(), QString());
    dialog.show();
    dialog.activateWindow();
    // Keyboard events below need the dialog to be the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增其它费用收入"));
    QLineEdit *amount = dialog.edit(QStringLiteral("Edit3"));
    // The keys 2 a 0 0 . 5 . 0 end as 200.50: the letter is dropped and the second point ignored.
    QTest::keyClicks(amount, QStringLiteral("2a00.5.0"));
    EXPECT_EQ(amount->text(), QStringLiteral("200.50")); // digits and one point only
    // Return in the amount box moves focus on to the item combo.
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog.combo(QStringLiteral("ComboBox1")));
    // Saving with the item list still unchosen is refused with kOtherMarkedEmptyText before the
    // amount is judged.
    dialog.save();
    EXPECT_EQ(messages().lastText(), kOtherMarkedEmptyText);

    choose(dialog.combo(QStringLiteral("ComboBox1")), QStringLiteral("房租押金"));
    choose(dialog.combo(QStringLiteral("ComboBox2")), QStringLiteral("工商银行"));
    choose(dialog.combo(QStringLiteral("ComboBox3")), QStringLiteral("张三"));
    choose(dialog.combo(QStringLiteral("ComboBox4")), QStringLiteral("现金"));
    QTest::keyClicks(dialog.edit(QStringLiteral("Edit1")), QStringLiteral("FP-1"));
    // The customer box is the last one, so Return there saves the record.
    QLineEdit *customer = dialog.edit(QStringLiteral("Edit4"));
    customer->setFocus();
    customer->setText(QStringLiteral("华联超市"));
    QTest::keyClick(customer, Qt::Key_Return);
    EXPECT_EQ(messages().lastText(), QStringLiteral("增加成功!"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The saved income record carries every box filled above, starts unaudited, and gets a code
    // beginning with IN.
    EXPECT_EQ(count(QStringLiteral("其它费用收入表"),
                    QStringLiteral("收款项目='房租押金' and 金额=200.5 and 收款去向='工商银行' and 经手人='张三' and 收款方式='现金' "
                                   "and 相关单据='FP-1' and 付款客户='华联超市' and 审核状态='0' and 编码 like 'IN%'")),
              1);
}

// The list: the one audit button the row allows, audit and un-audit moving the account, the
// guards of an audited record, modify and delete of an unaudited one.
TEST_F(OtherMoneyFormsTest, ListAuditUnauditModifyDelete)
{
    // The record is made directly so the list has one unaudited expense to act on; save returns
    // its code.
    OtherMoney money(db(), otherExpense());
    OtherMoneyRecord r;
    r.date = QStringLiteral("2026-03-15");
    r.item = QStringLiteral("房租");
    r.amountText = QStringLiteral("200");
    r.method = QStringLiteral("现金");
    r.account = QStringLiteral("工商银行");
    r.handler = QStringLiteral("张三");
    const QString code = money.save(r);

    OtherMoneyListForm list(otherExpenseForms());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("其它费用支出管理"));
    ASSERT_EQ(list.grid()->totalRows(), 1);
    // An unaudited row shows only the audit button.
    EXPECT_FALSE(list.auditButton()->isHidden());
    EXPECT_TRUE(list.unauditButton()->isHidden());
    QTest::mouseClick(list.auditButton(), Qt::LeftButton);
    // Auditing the expense takes 200 from the account: 1000 − 200 = 800.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 800);
    EXPECT_TRUE(list.auditButton()->isHidden());
    EXPECT_FALSE(list.unauditButton()->isHidden());
    // Modify and delete both refuse an audited record with their own messages.
    list.modifyRecord();
    EXPECT_EQ(messages().lastText(), kOtherAuditedModifyText);
    list.deleteRecord();
    EXPECT_EQ(messages().lastText(), kOtherAuditedDeleteText);
    QTest::mouseClick(list.unauditButton(), Qt::LeftButton);
    // Un-auditing puts the 200 back, and the audit button returns.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 1000);
    EXPECT_FALSE(list.auditButton()->isHidden());

    {
        // The dialog in modify mode comes filled with the record.
        OtherMoneyDialog dialog(otherExpenseForms(), code);
        EXPECT_EQ(dialog.edit(QStringLiteral("Edit3"))->text(), QStringLiteral("200"));
        EXPECT_EQ(dialog.combo(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("房租"));
        // An amount of 0 is refused with kOtherAmountText; 150 then saves.
        dialog.edit(QStringLiteral("Edit3"))->setText(QStringLiteral("0"));
        dialog.save();
        EXPECT_EQ(messages().lastText(), kOtherAmountText);
        dialog.edit(QStringLiteral("Edit3"))->setText(QStringLiteral("150"));
        dialog.save();
        EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功!"));
    }
    EXPECT_EQ(count(QStringLiteral("其它费用支出表"), QStringLiteral("金额=150")), 1);

    // The list is queried again after the dialog's change before the deletes below.
    list.runQuery();
    messages().answer(false);
    list.deleteRecord();
    // The delete question defaults to No, and answering no keeps the record.
    EXPECT_EQ(messages().askedDefaults.last(), Messages::Default::No);
    EXPECT_EQ(count(QStringLiteral("其它费用支出表")), 1);
    messages().answer(true);
    list.deleteRecord();
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功!"));
    EXPECT_EQ(count(QStringLiteral("其它费用支出表")), 0);
    // With no rows left the audit button is hidden.
    EXPECT_TRUE(list.auditButton()->isHidden());
}

// The query: audited records of the item chosen exactly, or the totals per item over every date,
// where print and export are off.
TEST_F(OtherMoneyFormsTest, QueryDetailAndSummary)
{
    // The test's program folder holds no templates: the plain layout prints and says so.
    messages().expect(QStringLiteral("不存在，已按默认格式打印"));
    OtherMoney money(db(), otherIncome());
    OtherMoneyRecord r;
    r.date = QStringLiteral("2026-03-15");
    r.method = QStringLiteral("现金");
    r.account = QStringLiteral("工商银行");
    r.handler = QStringLiteral("张三");
    // Three income records, each saved and then audited at once, since the query lists audited
    // records.
    for (const auto &[item, amount, date] : {std::tuple{"房租", "100", "2026-03-15"}, std::tuple{"房租押金", "500", "2026-03-15"},
                                            std::tuple{"房租", "70", "2025-06-01"}}) {
        r.item = QString::fromUtf8(item);
        r.amountText = QString::fromUtf8(amount);
        r.date = QString::fromUtf8(date);
        money.audit(money.save(r));
    }
    OtherMoneyQueryForm query(otherIncomeForms());
    // Only two of the three are listed; the 2025-06-01 record is not among them.
    EXPECT_EQ(query.grid()->totalRows(), 2);
    query.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("房租"));
    // The item is matched exactly, so only the one 房租 record of 100 on 2026-03-15 remains, not
    // 房租押金.
    EXPECT_EQ(query.grid()->totalRows(), 1);
    EXPECT_DOUBLE_EQ(query.grid()->total(QStringLiteral("金额")), 100);
    QString printed;
    setReportPreviewHook([&](const QString &templ, const QString &) { printed = templ; });
    QTest::mouseClick(query.printButton(), Qt::LeftButton);
    setReportPreviewHook({});
    EXPECT_EQ(printed, QStringLiteral("zcfrf/other_fysl_report1.frf"));

    // The summary groups per item over every date: 100 + 500 + 70 = 670 across two items, with
    // print and export off.
    query.summaryButton()->setChecked(true);
    EXPECT_FALSE(query.printButton()->isEnabled());
    EXPECT_FALSE(query.exportButton()->isEnabled());
    EXPECT_EQ(query.grid()->totalRows(), 2);
    EXPECT_DOUBLE_EQ(query.grid()->total(QStringLiteral("金额")), 670);
    EXPECT_EQ(query.grid()->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("收款金额"));

    // And back: the detail columns are not run against the summary's statement.
    messages().clear();
    // Clicking the 明细表 radio button returns to the detail view without an error message.
    for (QRadioButton *b : query.findChildren<QRadioButton *>())
        if (b->text() == QStringLiteral("明细表"))
            b->click();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
    // The chosen item still filters the detail rows, so one row is back and print is enabled
    // again.
    EXPECT_EQ(query.grid()->totalRows(), 1);
    EXPECT_TRUE(query.printButton()->isEnabled());
}

// 选择客户> and 选择供商> put the partner's name into 客户 and nothing elsewhere.
TEST_F(OtherMoneyFormsTest, PartnerButtonsFillTheCustomerBox)
{
    addCustomer(QStringLiteral("HL"), QStringLiteral("华联超市"));
    addSupplier(QStringLiteral("GY"), QStringLiteral("永辉批发"));
    OtherMoneyDialog dialog(otherIncomeForms(), QString());
    dialog.show();
    // BitBtn7 picks a customer and BitBtn8 a supplier; both write into Edit4.
    auto *customer = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn7"));
    auto *supplier = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn8"));
    EXPECT_EQ(customer->text(), QStringLiteral("选择客户>"));
    EXPECT_FALSE(test::pickThroughPicker(customer, QStringLiteral("华联超市")).isEmpty());
    EXPECT_EQ(dialog.edit(QStringLiteral("Edit4"))->text(), QStringLiteral("华联超市"));
    EXPECT_FALSE(test::pickThroughPicker(supplier, QStringLiteral("永辉批发")).isEmpty());
    EXPECT_EQ(dialog.edit(QStringLiteral("Edit4"))->text(), QStringLiteral("永辉批发"));
    // The document box Edit1 stays empty after both picks.
    EXPECT_TRUE(dialog.edit(QStringLiteral("Edit1"))->text().isEmpty());
    EXPECT_TRUE(messages().shown().isEmpty());
}

// A new company: 经手人 offers the logged-in user, and an empty list is named with the button
// that fills it; filled through that button, the record saves.
TEST_F(OtherMoneyFormsTest, NewCompanyNamesTheEmptyListAndOffersTheUser)
{
    // Empties the expense item list and the handler list.
    db().execute(QStringLiteral("delete from 其它支出"));
    db().execute(QStringLiteral("delete from 经手人"));
    const QString me = db().scalar(QStringLiteral("select 姓名 from 权限密码 where 工号='0001'")).toString();
    // The basic-lists form, as a user would fill the expense items there.
    FormRegistry::Override lists(QStringLiteral("Tfrm_jczlsz"), [this](QWidget *, const QStringList &page) {
        EXPECT_EQ(page, QStringList{QStringLiteral("其它支出项目")});
        db().execute(QStringLiteral("insert into 其它支出(编号,账户名称) values('01','水电费')"));
    });
    OtherMoneyDialog dialog(otherExpenseForms(), QString());
    dialog.show();
    // With the handler list empty, the handler box still offers the logged-in user.
    EXPECT_EQ(dialog.combo(QStringLiteral("ComboBox3"))->currentText(), me);
    QTest::keyClicks(dialog.edit(QStringLiteral("Edit3")), QStringLiteral("80"));
    auto *save = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    QTest::mouseClick(save, Qt::LeftButton);
    // Saving names the empty item list and the button that fills it.
    EXPECT_EQ(messages().lastText(), QStringLiteral("其它支出项目还没有资料,请先点\"增加项目>>\"增加!"));

    // The button opens the overridden lists form, after which the new item is offered in
    // ComboBox1.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn5")), Qt::LeftButton); // 增加项目>>
    choose(dialog.combo(QStringLiteral("ComboBox1")), QStringLiteral("水电费"));
    choose(dialog.combo(QStringLiteral("ComboBox2")), QStringLiteral("工商银行"));
    choose(dialog.combo(QStringLiteral("ComboBox4")), QStringLiteral("现金"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(messages().lastText(), QStringLiteral("增加成功!"));
    // The saved expense carries the new item, the logged-in user as handler and the amount 80.
    EXPECT_EQ(count(QStringLiteral("其它费用支出表"), QStringLiteral("付款项目='水电费' and 经手人=? and 金额=80"), {me}), 1);
}
