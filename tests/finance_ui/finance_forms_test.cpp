/*
 * Drives the receivable, payable, bank-transfer and bank-ledger forms against a test database as a
 * user would, checking both the message each step shows and the rows it writes. The fixture seeds
 * one customer, two bank accounts at zero, and two open receivable items (a bill of 100 and a
 * return of −30), then logs in as user 0001. Tests that cover both sides build their forms from
 * receivableForms() or payableForms() and take table and column names from the side's descriptor,
 * so one body of steps serves both. messages() records what the forms show and answers their
 * questions, so answer() must be set before the action that asks.
 */
#include "common/identity.h"
#include "finance/cash_ledger.h"
#include "finance/settlement.h"
#include "support/picker_fixture.h"
#include "support/test_db.h"
#include "ui/common/data_grid.h"
#include "ui/common/report_view.h"
#include "ui/finance/bank_forms.h"
#include "ui/finance/settlement_forms.h"
#include "ui/masterdata/partner_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace tavomi;
using namespace tavomi::finance;
using tavomi::test::DbTest;

namespace {

// Fixture shared by every test below: DbTest's database plus a small receivable scene for the
// customer.
class FinanceFormsTest : public DbTest
{
protected:
    void SetUp() override
    {
        // Runs first so the seeding below writes into the fresh database DbTest prepares.
        DbTest::SetUp();
        addCustomer(QStringLiteral("HL"), QStringLiteral("华联超市"));
        // Both accounts get their name as their number and start with 期初额 and 期未额 at 0, so any
        // balance change a test sees comes from that test.
        for (const QString &name : {QStringLiteral("现金"), QStringLiteral("现金2")})
            db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values(?,?,0,0)"), {name, name});
        // One statement with placeholders for bill, item code, amount and owed; 已收款 starts at 0,
        // so 欠款 equals 应收款 and every item starts 未付清.
        const QString sql = QStringLiteral("insert into 销售应收款表(订单号,处理单据,客户名称,应收款编码,发生日期,收款日期,应收款,去零头,已收款,欠款,录入日期,付清状态) "
                                           "values('',?,'华联超市',?,'2026-03-15','2026-03-15',?,0,0,?,'2026-03-15','未付清')");
        // The bill of 100 and the return of −30 net to 70 owed, the figure the cash desk and the
        // receivable list expect below.
        db().execute(sql, {QStringLiteral("X1"), QStringLiteral("YS1"), 100.0, 100.0});
        db().execute(sql, {QStringLiteral("T1"), QStringLiteral("YS2"), -30.0, -30.0});
        // Logged in after seeding; forms read the handler from this login, and the tests compare
        // it with the 姓名 stored for 工号 0001.
        loginAs(QStringLiteral("0001"));
    }
};

} // namespace

// Road of a collection through the forms: cash desk, list, audit, ledger.
TEST_F(FinanceFormsTest, CollectAuditAndSeeTheLedger)
{
    {
        // Scoped in its own block so the dialog is destroyed before the lists and ledger below
        // read what it saved.
        CashDeskDialog desk(receivableForms());
        ASSERT_TRUE(desk.loadPartner(QStringLiteral("华联超市")));
        int bill = -1;
        // Column 6 of the desk's table holds the bill number; bill stays −1 if no row shows X1.
        for (int r = 0; r < desk.table()->rowCount(); ++r)
            if (desk.table()->item(r, 6)->text() == QStringLiteral("X1"))
                bill = r;
        desk.selectRow(bill);
        // Opening the desk on the bill totals the partner's open items: outstanding 100 − 30 =
        // 70.00, with the return shown as a −30.00 deduction.
        desk.openDesk();
        EXPECT_EQ(desk.outstandingEdit()->text(), QStringLiteral("70.00"));
        EXPECT_EQ(desk.deductEdit()->text(), QStringLiteral("-30.00"));
        // Confirming with no method or account must be refused before anything is written.
        desk.confirm(); // no account chosen
        EXPECT_EQ(messages().lastText(), QStringLiteral("请确保收款方式和收款去向不为空!"));
        desk.methodCombo()->setCurrentText(QStringLiteral("现金"));
        // The second account is chosen so the ledger check below can tell the money reached the
        // account picked and not the first one.
        desk.accountCombo()->setCurrentIndex(desk.accountCombo()->findText(QStringLiteral("现金2")));
        desk.confirm();
        EXPECT_EQ(desk.result(), QDialog::Accepted); // nothing left open
    }
    // Handled by the one logged in.
    const QString me = db().scalar(QStringLiteral("select 姓名 from 权限密码 where 工号='0001'")).toString();
    ASSERT_FALSE(me.isEmpty());
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("经手人=?"), {me}), 1);
    MoneyListForm list(receivableForms());
    // The single collection the desk just wrote.
    ASSERT_EQ(list.grid()->totalRows(), 1);
    list.grid()->view()->selectRow(0);
    // Declining the confirmation question must leave the record unaudited.
    messages().answer(false);
    list.auditCurrent();
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("审核标志=1")), 0);
    messages().answer(true);
    list.auditCurrent();
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("审核标志=1")), 1);
    // A second audit of the same row must be refused with kAlreadyAuditedText.
    list.grid()->view()->selectRow(0);
    list.auditCurrent();
    EXPECT_EQ(messages().lastText(), kAlreadyAuditedText);

    // The ledger filters by the chosen account: the untouched account shows no rows, the one that
    // received the money shows one.
    BankLedgerForm ledger;
    ledger.accountCombo()->setCurrentText(QStringLiteral("现金"));
    EXPECT_EQ(ledger.grid()->totalRows(), 0);
    ledger.accountCombo()->setCurrentText(QStringLiteral("现金2"));
    EXPECT_EQ(ledger.grid()->totalRows(), 1);
    // Money collected lands in 借方发生 with the 70 the desk took.
    EXPECT_DOUBLE_EQ(ledger.grid()->total(QStringLiteral("借方发生")), 70);
}

TEST_F(FinanceFormsTest, ReceivableListFiltersAndDeletes)
{
    // Opened with no filter, so both fixture items are listed.
    ItemListForm list(receivableForms());
    EXPECT_EQ(list.grid()->totalRows(), 2);
    // The 欠款 total sums signed amounts: 100 + (−30) = 70.
    EXPECT_DOUBLE_EQ(list.grid()->total(QStringLiteral("欠款")), 70);
    list.grid()->view()->selectRow(0);
    // The deletion's confirmation is answered yes in advance.
    messages().answer(true);
    list.deleteItem();
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功！"));
    // Only one of the two items remains after the delete.
    EXPECT_EQ(count(QStringLiteral("销售应收款表")), 1);
}

// The manual dialog of both sides: a new row, a bill's row (number and amount kept, shown
// read-only), a hand-entered row (number editable).
TEST_F(FinanceFormsTest, ManualItemDialogBothSides)
{
    // The payable side needs its own partner and one open bill J1 of 100 to mirror the receivable
    // bill X1.
    addSupplier(QStringLiteral("GY"), QStringLiteral("永辉批发"));
    db().execute(QStringLiteral("insert into 采购应付款表(订单号,处理单据,供应商,应付款编码,发生日期,付款日期,应付金额,去零头,已付金额,还欠进货款,录入日期,付清状态) "
                                "values('','J1','永辉批发','YF1','2026-03-15','2026-03-15',100,0,0,100,'2026-03-15','未付清')"));
    // Pairs a side's forms with its partner, the item code of its bill and the bill's number, so
    // the loop runs the same three dialogs on each side.
    struct Side
    {
        const SettlementForms *forms;
        const char *partner;
        const char *billCode; // the bill's row
        const char *bill;
    };
    const Side sides[] = {{&receivableForms(), "华联超市", "YS1", "X1"}, {&payableForms(), "永辉批发", "YF1", "J1"}};
    for (const Side &side : sides) {
        // The descriptor supplies each side's table and column names, so the SQL below is built
        // per side.
        const SettlementDescriptor &d = *side.forms->d;
        // Labels any failure in this iteration with the side's add-form name.
        SCOPED_TRACE(side.forms->itemAddForm.toStdString());
        // After a write-off of 10 on the bill's row the amount must stay 100 and the owed drop to
        // 100 − 10 = 90.
        const QString owedWhere = QStringLiteral("%1=? and 处理单据=? and %2=100 and %3=90").arg(d.itemCode, d.itemAmount, d.itemOwed);

        QString manualCode;
        {
            // An empty code opens the dialog for a new row.
            ManualItemDialog dialog(*side.forms, QString{});
            EXPECT_EQ(dialog.objectName(), side.forms->itemAddForm);
            EXPECT_TRUE(dialog.edit(QStringLiteral("Edit3"))->isReadOnly()); // a new row gets its own number
            dialog.edit(QStringLiteral("Edit4"))->setText(QString::fromUtf8(side.partner));
            // Amount 80 with a 去零头 of 5 leaves 80 − 5 = 75 owed, which the dialog shows in Edit2
            // after saving.
            dialog.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("80"));
            dialog.edit(QStringLiteral("Edit5"))->setText(QStringLiteral("5"));
            // The due date, checked below against the descriptor's itemDue column.
            dialog.findChild<QDateEdit *>(QStringLiteral("dt2"))->setDate(QDate(2026, 3, 20));
            dialog.save();
            EXPECT_EQ(messages().lastText(), QStringLiteral("保存成功！"));
            EXPECT_EQ(dialog.edit(QStringLiteral("Edit2"))->text().toDouble(), 75);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // A hand-entered row is recognised by a 处理单据 starting with manualPrefix; its code is
            // kept for the third dialog.
            manualCode = db().scalar(QStringLiteral("select %1 from %2 where 处理单据 like ?").arg(d.itemCode, d.itemTable),
                                     {d.manualPrefix + QStringLiteral("%")})
                             .toString();
            EXPECT_EQ(count(d.itemTable, QStringLiteral("%1=? and %2=75 and %3='2026-03-20' and 付清状态='未付清'").arg(d.itemCode, d.itemOwed, d.itemDue),
                            {manualCode}),
                      1);
        }
        {
            // Opened on the bill's item code, the dialog shows the bill's number and keeps it and
            // the amount fixed.
            ManualItemDialog dialog(*side.forms, QString::fromUtf8(side.billCode));
            EXPECT_EQ(dialog.edit(QStringLiteral("Edit3"))->text(), QString::fromUtf8(side.bill));
            EXPECT_TRUE(dialog.edit(QStringLiteral("Edit3"))->isReadOnly());
            EXPECT_FALSE(dialog.edit(QStringLiteral("Edit1"))->isEnabled());
            // Only the write-off changes, giving the 90 owed that owedWhere checks.
            dialog.edit(QStringLiteral("Edit5"))->setText(QStringLiteral("10"));
            dialog.save();
            EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功！"));
            EXPECT_EQ(count(d.itemTable, owedWhere, {QString::fromUtf8(side.billCode), QString::fromUtf8(side.bill)}), 1);
        }
        {
            // A hand-entered row lets both its number and its amount be edited.
            ManualItemDialog dialog(*side.forms, manualCode);
            EXPECT_FALSE(dialog.edit(QStringLiteral("Edit3"))->isReadOnly());
            EXPECT_TRUE(dialog.edit(QStringLiteral("Edit1"))->isEnabled());
            // An amount of 0 against the saved 去零头 of 5 must be refused, and the dialog stays
            // open.
            dialog.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("0"));
            dialog.save();
            EXPECT_EQ(messages().lastText(), d.writeOffText); // 应收款 0 is not above the 去零头 of 5
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

// A transfer through its two forms: saved, modified while unaudited, audited from the list; the
// audit button follows the selected row.
TEST_F(FinanceFormsTest, TransferSavedModifiedAndAuditedThroughTheForms)
{
    // Opening balances of 1000 and 50 make the audit's movement visible: a transfer of 250 gives
    // 750 and 300.
    db().execute(QStringLiteral("update 银行帐户表 set 期初额=1000,期未额=1000 where 账户名称='现金'"));
    db().execute(QStringLiteral("update 银行帐户表 set 期初额=50,期未额=50 where 账户名称='现金2'"));
    // The handler list needs one entry for ComboBox3 to pick.
    db().execute(QStringLiteral("insert into 经手人(编号,经手人) values('01','张三')"));
    // Fills a transfer: Edit3 is the amount, ComboBox1 the from-account, ComboBox2 the to-account,
    // ComboBox3 the handler.
    auto fill = [](BankAddDialog &dialog, const QString &amount) {
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(amount);
        dialog.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("现金"));
        dialog.findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("现金2"));
        dialog.findChild<QComboBox *>(QStringLiteral("ComboBox3"))->setCurrentText(QStringLiteral("张三"));
    };
    {
        BankAddDialog dialog{QString()};
        fill(dialog, QStringLiteral("300"));
        // Setting the to-account equal to the from-account must be refused before saving.
        dialog.findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("现金"));
        dialog.save();
        EXPECT_EQ(messages().lastText(), QStringLiteral("转出账户不能和转入账户相同!"));
        // Refilling restores the to-account so the second save goes through.
        fill(dialog, QStringLiteral("300"));
        dialog.save();
        EXPECT_EQ(messages().lastText(), QStringLiteral("增加成功!"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The only transfer row; its 单据 number opens the modify dialog and keys its cash detail rows.
    const QString number = db().scalar(QStringLiteral("select 单据 from 存取款表")).toString();
    // A saved transfer records the operator and starts unaudited with 审核状态 '0'.
    EXPECT_EQ(count(QStringLiteral("存取款表"), QStringLiteral("金额=300 and 操作员<>'' and 审核状态='0'")), 1);
    {
        // A number opens the dialog in modify mode, filled from the saved row.
        BankAddDialog dialog(number);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text().toDouble(), 300);
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("现金2"));
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("250"));
        dialog.save();
        EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功!"));
    }
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("现金")), 1000); // nothing moves before the audit

    BankAccessForm list;
    ASSERT_EQ(list.grid()->totalRows(), 1);
    list.grid()->view()->selectRow(0);
    EXPECT_FALSE(list.auditButton()->isHidden());
    // Auditing moves the modified 250: 1000 − 250 = 750 out of one account, 50 + 250 = 300 into
    // the other.
    list.auditTransfer();
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("现金")), 750);
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("现金2")), 300);
    // The audit writes one cash detail row per account, both marked audited, under the transfer's
    // number.
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("编码=? and 审核状态='1'"), {number}), 2);
    // Once the selected row is audited the audit button is hidden.
    list.grid()->view()->selectRow(0);
    EXPECT_TRUE(list.auditButton()->isHidden());
    // Modify and delete both refuse an audited transfer, and the row stays.
    list.modifyTransfer();
    EXPECT_EQ(messages().lastText(), QStringLiteral("审核记录，不能修改!"));
    list.deleteTransfer();
    EXPECT_EQ(messages().lastText(), QStringLiteral("审核单据，不能删除!"));
    EXPECT_EQ(count(QStringLiteral("存取款表")), 1);
}

// The payment desk: 500 owed (after a 去零头 of 5) and a return credit of −200 give 300 to pay;
// the 去零头 is shown without its sign.
TEST_F(FinanceFormsTest, PaymentDesk)
{
    addSupplier(QStringLiteral("GY"), QStringLiteral("永辉批发"));
    const QString sql = QStringLiteral("insert into 采购应付款表(订单号,处理单据,供应商,应付款编码,发生日期,付款日期,应付金额,去零头,已付金额,还欠进货款,录入日期,付清状态) "
                                       "values('',?,'永辉批发',?,'2026-03-15','2026-03-15',?,?,0,?,'2026-03-15','未付清')");
    // A bill of 505 with a 去零头 of 5 leaves 500 owed.
    db().execute(sql, {QStringLiteral("J1"), QStringLiteral("YF1"), 505.0, 5.0, 500.0});
    // A return of −205 with a 去零头 of −5 leaves −200 owed, a credit against the bill.
    db().execute(sql, {QStringLiteral("R1"), QStringLiteral("YF2"), -205.0, -5.0, -200.0});
    // A cash balance of 1000 shows below that confirming a payment does not yet move the account.
    db().execute(QStringLiteral("update 银行帐户表 set 期未额=1000 where 账户名称='现金'"));

    CashDeskDialog desk(payableForms());
    EXPECT_EQ(desk.objectName(), QStringLiteral("Tfrm_fkgl_add"));
    EXPECT_EQ(desk.panel()->title(), QStringLiteral("付款台"));
    // Opening the desk before any supplier is loaded must be refused.
    desk.openDesk();
    EXPECT_EQ(messages().lastText(), QStringLiteral("请先选择供应商"));
    ASSERT_TRUE(desk.loadPartner(QStringLiteral("永辉批发")));
    // Finds the row whose column 6 shows the given bill number, or −1.
    auto rowOf = [&](const QString &bill) {
        for (int r = 0; r < desk.table()->rowCount(); ++r)
            if (desk.table()->item(r, 6)->text() == bill)
                return r;
        return -1;
    };
    // Edit6 on the desk's panel shows the chosen row's 去零头.
    auto *writeOff = desk.panel()->findChild<QLineEdit *>(QStringLiteral("Edit6"));
    desk.selectRow(rowOf(QStringLiteral("R1")));
    desk.openDesk();
    // The return's −5 is shown as 5.00, without its sign.
    EXPECT_EQ(writeOff->text(), QStringLiteral("5.00"));
    desk.selectRow(rowOf(QStringLiteral("J1")));
    desk.openDesk();
    EXPECT_EQ(writeOff->text(), QStringLiteral("5.00"));
    // Outstanding is 500 − 200 = 300.00, the return shown as a −200.00 deduction, and the amount
    // to pay starts at the full 300.00.
    EXPECT_EQ(desk.outstandingEdit()->text(), QStringLiteral("300.00"));
    EXPECT_EQ(desk.deductEdit()->text(), QStringLiteral("-200.00"));
    EXPECT_EQ(desk.amountEdit()->text(), QStringLiteral("300.00"));
    desk.methodCombo()->setCurrentIndex(0);
    desk.accountCombo()->setCurrentIndex(desk.accountCombo()->findText(QStringLiteral("现金")));
    // One cent above the outstanding 300 must be refused.
    desk.amountEdit()->setText(QStringLiteral("300.01"));
    desk.confirm();
    EXPECT_EQ(messages().lastText(), QStringLiteral("付款金额不能等于0或小于零或大于尚欠款!"));
    desk.amountEdit()->setText(QStringLiteral("300"));
    // Paying exactly 300 leaves nothing owed, so the desk closes as accepted.
    desk.confirm();
    EXPECT_EQ(desk.result(), QDialog::Accepted); // nothing left owed
    // The payment row is written against bill J1 from the chosen account and starts unaudited.
    EXPECT_EQ(count(QStringLiteral("采购付款表"), QStringLiteral("付款金额=300 and 付款来源='现金' and 审核标志=0 and 处理单据='J1'")), 1);
    // Of the two payable rows the return is settled, so the one still pending is the bill, waiting
    // for its payment's audit.
    EXPECT_EQ(count(QStringLiteral("采购应付款表"), QStringLiteral("付清状态=?"), {kStatePending}), 1);
    EXPECT_EQ(count(QStringLiteral("采购应付款表"), QStringLiteral("处理单据='R1' and 付清状态=?"), {kStateSettled}), 1);
    // An unaudited payment leaves the account balance untouched.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("现金")), 1000);
}

namespace {

// Presses the form's partner button (BitBtn1) and takes the partner in the picker that opens.
QString pickThroughPicker(QWidget *form, const QString &name)
{
    // Returns whatever the fixture's picker helper returns; the tests compare it with the picker's
    // caption.
    return tavomi::test::pickThroughPicker(form->findChild<QPushButton *>(QStringLiteral("BitBtn1")), name);
}

} // namespace

// Every money form's partner button: the picker puts the partner's name into the partner box
// (the money tables know partners by name) and touches no other box.
TEST_F(FinanceFormsTest, PartnerPickersFillThePartnerBoxOnly)
{
    addSupplier(QStringLiteral("GY"), QStringLiteral("永辉批发"));
    db().execute(QStringLiteral("insert into 采购应付款表(订单号,处理单据,供应商,应付款编码,发生日期,付款日期,应付金额,去零头,已付金额,还欠进货款,录入日期,付清状态) "
                                "values('','J1','永辉批发','YF1','2026-03-15','2026-03-15',100,0,0,100,'2026-03-15','未付清')"));
    struct Side
    {
        const SettlementForms *forms;
        QString partner;
        QString pickerCaption;
        int openItems;
    };
    // The receivable side has the fixture's two open items; the payable side has the one bill
    // inserted above.
    const Side sides[] = {{&receivableForms(), QStringLiteral("华联超市"), QStringLiteral("客户档案浏览"), 2},
                          {&payableForms(), QStringLiteral("永辉批发"), QStringLiteral("供应商档案浏览"), 1}};
    // Reads the text of a form's line edit found by object name.
    auto box = [](QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); };
    for (const Side &side : sides) {
        const SettlementForms &f = *side.forms;
        SCOPED_TRACE(f.itemListForm.toStdString());
        {
            ItemListForm list(f);
            list.show();
            // The picker that opens must be the side's partner browser, named by its caption.
            EXPECT_EQ(pickThroughPicker(&list, side.partner), side.pickerCaption);
            EXPECT_EQ(box(&list, "Edit2"), side.partner);
            EXPECT_EQ(box(&list, "Edit3"), QString()); // 处理单据
            // Picking the partner also filters the list down to that partner's open items.
            EXPECT_EQ(list.grid()->totalRows(), side.openItems);
        }
        {
            MoneyListForm list(f);
            list.show();
            EXPECT_EQ(pickThroughPicker(&list, side.partner), side.pickerCaption);
            EXPECT_EQ(box(&list, "Edit1"), side.partner);
            EXPECT_EQ(box(&list, "Edit3"), QString()); // 备注
            EXPECT_EQ(box(&list, "Edit4"), QString()); // 处理单号
        }
        {
            CashDeskDialog desk(f);
            desk.show();
            // Cleared so the check at the end sees only messages raised by the pick.
            messages().clear();
            EXPECT_EQ(pickThroughPicker(&desk, side.partner), side.pickerCaption);
            EXPECT_EQ(box(&desk, "Edit4"), side.partner);
            // The handler box keeps the logged-in user's name that the desk filled in when it
            // opened.
            EXPECT_EQ(box(&desk, "Edit3"), LoginIdentity::current().userName); // 经手人, untouched
            // Picking the partner loads its open items into the desk's table.
            EXPECT_EQ(desk.table()->rowCount(), side.openItems);
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
        }
        {
            ManualItemDialog dialog(f, QString());
            dialog.show();
            EXPECT_EQ(pickThroughPicker(&dialog, side.partner), side.pickerCaption);
            EXPECT_EQ(box(&dialog, "Edit4"), side.partner);
            EXPECT_EQ(box(&dialog, "Edit3"), QString()); // 单号
            // Only the picked partner and an amount are filled; the saved row must carry the
            // partner by name in the descriptor's itemPartner column.
            dialog.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("10"));
            dialog.save();
            EXPECT_EQ(messages().lastText(), QStringLiteral("保存成功！"));
            EXPECT_EQ(count(f.d->itemTable, QStringLiteral("%1=? and %2=10").arg(f.d->itemPartner, f.d->itemAmount), {side.partner}), 1);
        }
    }
}

// Row colours of the money lists: purple on yellow (settled, audited), purple on aqua (waiting for
// the audit of its money), red text for a negative amount owed or a negative balance.
TEST_F(FinanceFormsTest, ListRowsAreColouredByTheirState)
{
    // Adds fully paid items of 50 (已收款 50, 欠款 0) whose 付清状态 comes from the parameter.
    const QString sql = QStringLiteral("insert into 销售应收款表(订单号,处理单据,客户名称,应收款编码,发生日期,收款日期,应收款,去零头,已收款,欠款,录入日期,付清状态) "
                                       "values('',?,'华联超市',?,'2026-03-15','2026-03-15',50,0,50,0,'2026-03-15',?)");
    db().execute(sql, {QStringLiteral("X2"), QStringLiteral("YS3"), kStateSettled});
    db().execute(sql, {QStringLiteral("X3"), QStringLiteral("YS4"), kStatePending});
    // Two collections against X1 that differ only in their audit flag: SK1 audited, SK2 not.
    db().execute(QStringLiteral("insert into 销售收款表(客户名称,收款单编码,收款日期,收款金额,审核标志,处理单号) values('华联超市',?,'2026-03-15',10,?,'X1')"),
                 {QStringLiteral("SK1"), 1});
    db().execute(QStringLiteral("insert into 销售收款表(客户名称,收款单编码,收款日期,收款金额,审核标志,处理单号) values('华联超市',?,'2026-03-15',10,?,'X1')"),
                 {QStringLiteral("SK2"), 0});
    // A cash detail row for SK1 whose balance goes to −5.
    db().execute(QStringLiteral("insert into 现金明细表(自动编码,编码,日期,业务类型,借方发生,贷方发生,余额,备注,审核状态,流水号) "
                                "values('Z1','SK1','2026-03-15','销售收款出入',0,5,-5,'现金','1',1)"));
    // Expected colours as RGB; tooltip is the pale yellow 255,255,225.
    const QColor yellow(255, 255, 0), aqua(0, 255, 255), purple(128, 0, 128), red(255, 0, 0), tooltip(255, 255, 225);
    // Returns the background and foreground of column 0 in the first model row whose key column
    // matches; with no match it records a failure and returns two invalid colours.
    auto colours = [](DataGrid *grid, const QString &keyColumn, const QString &key) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->value(r, keyColumn).toString() == key) {
                const QModelIndex i = grid->model()->index(r, 0);
                return std::pair(grid->model()->data(i, Qt::BackgroundRole).value<QColor>(),
                                 grid->model()->data(i, Qt::ForegroundRole).value<QColor>());
            }
        ADD_FAILURE() << "no row " << key.toStdString();
        return std::pair(QColor(), QColor());
    };
    ItemListForm items(receivableForms());
    const struct
    {
        const char *bill;
        QColor background;
        QColor text;
    } cases[] = {{"X1", QColor(), QColor()}, {"T1", QColor(), red}, {"X2", yellow, purple}, {"X3", aqua, purple}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bill);
        EXPECT_EQ(colours(items.grid(), QStringLiteral("处理单据"), QString::fromLatin1(c.bill)), std::pair(c.background, c.text));
    }

    MoneyListForm money(receivableForms());
    EXPECT_EQ(colours(money.grid(), QStringLiteral("收款单编码"), QStringLiteral("SK1")), std::pair(yellow, purple));
    // The unaudited collection gets no colours at all.
    EXPECT_EQ(colours(money.grid(), QStringLiteral("收款单编码"), QStringLiteral("SK2")), std::pair(QColor(), QColor()));

    BankLedgerForm ledger;
    ledger.accountCombo()->setCurrentText(QStringLiteral("现金"));
    // The ledger row with its −5 balance gets red text on the tooltip background.
    EXPECT_EQ(colours(ledger.grid(), QStringLiteral("编码"), QStringLiteral("SK1")), std::pair(tooltip, red));
}

// 余额账 lists every account with its opening and current balance and their sums, whatever the
// dates and the account chosen; it prints and exports, and 明细账 comes back with the ledger.
TEST_F(FinanceFormsTest, BalanceViewListsEveryAccountWithSums)
{
    // Opening balances 1000 + 50 + 0 sum to 1050; current ones 1250.5 + (−20) + 300 sum to 1530.5.
    db().execute(QStringLiteral("update 银行帐户表 set 期初额=1000,期未额=1250.5 where 账户名称='现金'"));
    db().execute(QStringLiteral("update 银行帐户表 set 期初额=50,期未额=-20 where 账户名称='现金2'"));
    db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values('03','工商银行',0,300)"));
    // A single detail row for 现金, so the ledger before and after the balance view shows exactly
    // one row.
    db().execute(QStringLiteral("insert into 现金明细表(自动编码,编码,日期,业务类型,借方发生,贷方发生,余额,备注,审核状态,流水号) "
                                "values('Z1','SK1','2026-03-15','销售收款出入',250.5,0,1250.5,'现金','1',1)"));
    BankLedgerForm ledger;
    ledger.show();
    ledger.accountCombo()->setCurrentText(QStringLiteral("现金"));
    ASSERT_EQ(ledger.grid()->totalRows(), 1);
    EXPECT_EQ(ledger.grid()->value(0, QStringLiteral("编码")).toString(), QStringLiteral("SK1"));

    // Clicking 余额账 switches the grid to the balance view and leaves the button checked.
    QTest::mouseClick(ledger.balanceButton(), Qt::LeftButton);
    ASSERT_TRUE(ledger.balanceButton()->isChecked());
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
    DataGrid *grid = ledger.grid();
    // All three accounts are listed even though one account is chosen in the combo.
    ASSERT_EQ(grid->totalRows(), 3);
    QStringList titles, accounts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        accounts << grid->value(r, QStringLiteral("账户名称")).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("账户名称"), QStringLiteral("帐户初始金额"), QStringLiteral("帐户余额")}));
    EXPECT_EQ(accounts.size(), 3);
    for (const char *name : {"现金", "现金2", "工商银行"})
        EXPECT_TRUE(accounts.contains(QString::fromUtf8(name))) << name;
    // Totals are taken by column name 期初额 and 期未额, while the headers show the titles checked
    // above.
    EXPECT_DOUBLE_EQ(grid->total(QStringLiteral("期初额")), 1050);
    EXPECT_DOUBLE_EQ(grid->total(QStringLiteral("期未额")), 1530.5);

    ASSERT_TRUE(ledger.printButton()->isEnabled());
    ASSERT_TRUE(ledger.exportButton()->isEnabled());
    QString printed;
    // The hook receives the template name and the report's HTML in place of a preview; it is
    // cleared right after so later prints are not captured.
    setReportPreviewHook([&](const QString &templ, const QString &html) { printed = templ + QLatin1Char('|') + html; });
    QTest::mouseClick(ledger.printButton(), Qt::LeftButton);
    setReportPreviewHook({});
    EXPECT_TRUE(printed.startsWith(QStringLiteral("zcfrf/bank_report2.frf|")));
    // Amounts are printed with two decimals, the negative one with its sign.
    for (const char *text : {"工商银行", "帐户余额", "1250.50", "-20.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    const QString file = folder() + QStringLiteral("/balances.xlsx");
    // The chooser returns a path inside the test's folder in place of asking the user; it is
    // cleared after the export.
    setExportFileChooser([&](const QString &) { return file; });
    QTest::mouseClick(ledger.exportButton(), Qt::LeftButton);
    setExportFileChooser({});
    EXPECT_EQ(messages().lastText(), QStringLiteral("导出成功"));
    EXPECT_TRUE(QFile::exists(file));
    messages().clear();

    // Clicking 明细账 goes back to the ledger of the chosen account, without any message.
    QTest::mouseClick(ledger.detailButton(), Qt::LeftButton);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
    ASSERT_EQ(grid->totalRows(), 1);
    EXPECT_EQ(grid->value(0, QStringLiteral("编码")).toString(), QStringLiteral("SK1"));
    EXPECT_DOUBLE_EQ(grid->total(QStringLiteral("借方发生")), 250.5);
}

// A new company: the 经手人 of a transfer is the logged-in user, and with no account at all the
// refusal says which list is empty and how to fill it.
TEST_F(FinanceFormsTest, TransferOffersTheUserAndNamesAnEmptyList)
{
    // The logged-in user's 姓名, which the transfer dialog must offer as handler.
    const QString me = db().scalar(QStringLiteral("select 姓名 from 权限密码 where 工号='0001'")).toString();
    ASSERT_FALSE(me.isEmpty());
    // With no bank account at all, the dialog has nothing to offer in its account boxes.
    db().execute(QStringLiteral("delete from 银行帐户表"));
    {
        BankAddDialog dialog{QString()};
        // Even with no handler entered, the handler box starts on the logged-in user.
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("ComboBox3"))->currentText(), me);
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("100"));
        // Saving through BitBtn1 names the empty account list and the button that fills it, and
        // writes nothing.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        EXPECT_EQ(messages().lastText(), QStringLiteral("银行账户还没有资料,请先点\"增加账户>>\"增加!"));
        EXPECT_EQ(count(QStringLiteral("存取款表")), 0);
    }
    // Two accounts of 100 each let the second dialog save.
    for (const QString &name : {QStringLiteral("现金"), QStringLiteral("银行")})
        db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values(?,?,100,100)"), {name, name});
    BankAddDialog dialog{QString()};
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("100"));
    dialog.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("现金"));
    dialog.findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("银行"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_EQ(messages().lastText(), QStringLiteral("增加成功!"));
    // The handler offered by default is what gets stored.
    EXPECT_EQ(count(QStringLiteral("存取款表"), QStringLiteral("经手人=?"), {me}), 1);

    // Another user modifying it keeps the 经手人 it was saved with.
    addUser(QStringLiteral("0002"), QStringLiteral("李四"));
    // A different user logs in before the modify dialog opens.
    loginAs(QStringLiteral("0002"));
    BankAddDialog modify(db().scalar(QStringLiteral("select 单据 from 存取款表")).toString());
    // Modifying shows and keeps the handler the transfer was saved with, not the new login.
    EXPECT_EQ(modify.findChild<QComboBox *>(QStringLiteral("ComboBox3"))->currentText(), me);
    QTest::mouseClick(modify.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功!"));
    EXPECT_EQ(count(QStringLiteral("存取款表"), QStringLiteral("经手人=?"), {me}), 1);
}
