/*
 * Exercises Settlement, the cash desk over receivable and payable item rows, with each
 * SettlementDescriptor naming the tables and columns of one side. The fixture seeds a customer, a
 * supplier and two accounts, 工商银行 at 1000 and 现金 at 0, and inserts item rows straight into the
 * item table. The path under test runs from openItems and creditTotal into Settlement::desk, then
 * post writes a money row and moves the items without touching the ledger, audit posts to 现金明细表
 * and the account, and remove reverses it. Manual items, the date-range filter, refusals,
 * permissions and two sessions auditing at once are covered too.
 */
#include "common/error.h"
#include "common/permissions.h"
#include "finance/cash_ledger.h"
#include "finance/settlement.h"
#include "support/test_db.h"

#include <QSqlQuery>

using namespace tavomi;
using namespace tavomi::finance;
using tavomi::test::DbTest;

namespace {

const QString kCustomer = QStringLiteral("华联超市");

class SettlementTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCustomer(QStringLiteral("HL"), kCustomer);
        addSupplier(QStringLiteral("GY"), QStringLiteral("永辉批发"));
        // Each account's 编号 is its name, and 期初额 and 期未额 both start at the given balance.
        addAccount(QStringLiteral("工商银行"), 1000);
        addAccount(QStringLiteral("现金"), 0);
        // Tests start as user 0001; some switch later through loginAs to users with fewer rights.
        loginAs(QStringLiteral("0001"));
    }

    void addAccount(const QString &name, double balance)
    {
        db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values(?,?,?,?)"), {name, name, balance, balance});
    }

    // A row as a bill audit writes it: owed = amount, open.
    void addItem(const SettlementDescriptor &d, const QString &partner, const QString &bill, double amount, double owed)
    {
        // Column names come from the descriptor, so one helper serves both receivables and
        // payables. The item code is "YS-" plus the bill, settled is amount minus owed, 去零头 is 0
        // and the state is open; addItem(d, p, "X1", 100, 70) stores settled 30 and owed 70.
        db().execute(QStringLiteral("insert into %1(订单号,处理单据,%2,%3,发生日期,%4,%5,去零头,%6,%7,录入日期,付清状态) "
                                    "values('',?,?,?,'2026-03-15','2026-03-15',?,0,?,?,'2026-03-15',?)")
                         .arg(d.itemTable, d.itemPartner, d.itemCode, d.itemDue, d.itemAmount, d.itemSettled, d.itemOwed),
                     {bill, partner, QStringLiteral("YS-") + bill, amount, amount - owed, owed, kStateOpen});
    }

    // The code follows addItem's "YS-" scheme so the request names the row addItem wrote; the
    // amount stays text so that post's own parsing is exercised.
    MoneyRequest request(const SettlementDescriptor &d, const QString &partner, const QString &bill, const QString &amount)
    {
        MoneyRequest r;
        r.partner = partner;
        r.bill = bill;
        r.code = QStringLiteral("YS-") + bill;
        r.amountText = amount;
        r.date = QStringLiteral("2026-03-15");
        r.invoice = QStringLiteral("0001");
        r.handler = QStringLiteral("系统操作员");
        r.method = QStringLiteral("现金");
        r.account = QStringLiteral("工商银行");
        Q_UNUSED(d);
        return r;
    }

    struct Item
    {
        double settled = 0;
        double owed = 0;
        QString state;
    };
    Item item(const SettlementDescriptor &d, const QString &bill)
    {
        QSqlQuery q = db().run(QStringLiteral("select %1,%2,付清状态 from %3 where 处理单据=?").arg(d.itemSettled, d.itemOwed, d.itemTable), {bill});
        Item it;
        // With no matching row the defaults stay, 0, 0 and an empty state, which is what the cases
        // expect for a credit row they never added.
        if (q.next())
            it = {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toString()};
        return it;
    }

    QString onlyMoneyCode(const SettlementDescriptor &d)
    {
        // Takes the first money code; callers use it only when a single money row exists.
        return db().scalar(QStringLiteral("select %1 from %2").arg(d.moneyCode, d.moneyTable)).toString();
    }
};

} // namespace

// The cash desk: what it offers for the chosen row and what posting does to the rows.
// The item list's date range keeps the rows a plain range keeps, whatever share of the items'
// days it holds (the share only steers SQLite's planner), and with no items at all.
TEST_F(SettlementTest, ItemDateRangeKeepsThePlainRangesRows)
{
    const SettlementDescriptor &d = receivables();
    auto count = [&](const QString &from, const QString &to) {
        QVariantList values;
        // itemDateRange returns a WHERE fragment and appends its bind values to values; both go
        // together into the count.
        const QString where = itemDateRange(db(), d, values, from, to);
        return db().scalar(QStringLiteral("select count(*) from %1 where %2").arg(d.itemTable, where), values).toInt();
    };
    // With no items at all, even a full-year range matches nothing.
    EXPECT_EQ(count(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")), 0);
    // Four rows, two sharing 2026-03-15, so a single-day range must keep both.
    const QStringList dates = {QStringLiteral("2025-01-01"), QStringLiteral("2026-02-01"), QStringLiteral("2026-03-15"), QStringLiteral("2026-03-15")};
    for (int i = 0; i < dates.size(); ++i) {
        const QString bill = QStringLiteral("D%1").arg(i);
        addItem(d, kCustomer, bill, 10, 10);
        // addItem always writes 发生日期 2026-03-15, so each row's date is moved afterwards.
        db().execute(QStringLiteral("update %1 set 发生日期=? where 处理单据=?").arg(d.itemTable), {dates.at(i), bill});
    }
    // Both ends are inclusive (a one-day range on 2026-02-01 keeps its row), a reversed range or
    // empty strings keep nothing, and 2025-06-01 to 2026-02-28 keeps only the February row.
    const struct
    {
        const char *from, *to;
        int rows;
    } cases[] = {{"2000-01-01", "2099-12-31", 4}, {"2025-01-01", "2026-03-15", 4}, {"2026-03-15", "2026-03-15", 2},
                 {"2026-02-01", "2026-02-01", 1}, {"2026-03-16", "2027-01-01", 0}, {"2024-01-01", "2024-12-31", 0},
                 {"2026-03-15", "2025-01-01", 0}, {"", "", 0},                     {"2025-06-01", "2026-02-28", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(count(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.rows) << c.from << " " << c.to;
}

TEST_F(SettlementTest, CashDeskCases)
{
    struct Case
    {
        const char *name;
        double debt;        // the bill row (its owed amount; the row's amount is 100)
        double credit;      // a return credit row, 0 for none
        bool takeCredit;    // the credit row is the one chosen
        const char *amount;
        double outstanding; // 尚欠款 shown
        PostingCase posted;
        double billSettled, billOwed;
        const char *billState;
        const char *creditState;
        int moneyRows;
        int auditedRows;
    };
    // Outstanding is the bill's owed plus the credit, 100 + (−30) = 70: paying 70 moves the bill
    // to 正待审核 and the credit to 已付清, paying 50 leaves 20 owed. A −130 credit gives −30, an Offset
    // with no money row but a new open row. A −100 credit, or nothing owed, is Zero and saves its
    // money row audited. Choosing the credit row leaves the bill open.
    const Case cases[] = {
        {"normal", 100, -30, false, "70", 70, PostingCase::Normal, 70, 0, "正待审核", "已付清", 1, 0},
        {"partial", 100, -30, false, "50", 70, PostingCase::Normal, 50, 20, "未付清", "已付清", 1, 0},
        {"no credit", 100, 0, false, "100", 100, PostingCase::Normal, 100, 0, "正待审核", "", 1, 0},
        {"offset", 100, -130, false, "-30", -30, PostingCase::Offset, 100, 0, "已付清", "已付清", 0, 0},
        {"zero", 100, -100, false, "0", 0, PostingCase::Zero, 100, 0, "已付清", "已付清", 1, 1},
        {"credit row", 100, -30, true, "-30", -30, PostingCase::CreditRow, 0, 100, "未付清", "正待审核", 1, 0},
        {"nothing owed", 0, 0, false, "0", 0, PostingCase::Zero, 100, 0, "已付清", "", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds X1 and maybe T1 again, so both tables are emptied first.
        db().execute(QStringLiteral("delete from 销售应收款表"));
        db().execute(QStringLiteral("delete from 销售收款表"));
        const SettlementDescriptor &d = receivables();
        addItem(d, kCustomer, QStringLiteral("X1"), 100, c.debt);
        if (c.credit != 0)
            addItem(d, kCustomer, QStringLiteral("T1"), c.credit, c.credit);
        Settlement s(db(), d);
        const QList<OpenItem> open = s.openItems(kCustomer);
        const QString chosen = c.takeCredit ? QStringLiteral("T1") : QStringLiteral("X1");
        // If the chosen bill is not among the open items, row keeps its default and the desk is
        // computed from that.
        OpenItem row;
        for (const OpenItem &it : open)
            if (it.bill == chosen)
                row = it;
        // desk is called on the class and needs only the chosen row and the partner's credit
        // total, both read through the same Settlement.
        const Desk desk = Settlement::desk(row, s.creditTotal(kCustomer));
        EXPECT_DOUBLE_EQ(desk.outstanding, c.outstanding);
        const PostingResult r = s.post(request(d, kCustomer, chosen, QString::fromUtf8(c.amount)));
        EXPECT_EQ(r.postingCase, c.posted);
        const Item bill = item(d, QStringLiteral("X1"));
        // When the credit row is chosen the bill's amounts are not checked, but its state still
        // is.
        if (!c.takeCredit) {
            EXPECT_DOUBLE_EQ(bill.settled, c.billSettled);
            EXPECT_DOUBLE_EQ(bill.owed, c.billOwed);
        }
        EXPECT_EQ(bill.state, QString::fromUtf8(c.billState));
        EXPECT_EQ(item(d, QStringLiteral("T1")).state, QString::fromUtf8(c.creditState));
        EXPECT_EQ(count(QStringLiteral("销售收款表")), c.moneyRows);
        EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("审核标志=1")), c.auditedRows);
        // Posting never writes the cash ledger, even in the Zero case whose money row is already
        // audited.
        EXPECT_EQ(count(QStringLiteral("现金明细表")), 0);
        if (c.posted == PostingCase::Offset) {
            // The offset remainder: open, owing −30, carrying kOffsetRemark, with a 处理单据 starting
            // ysk.
            EXPECT_EQ(count(QStringLiteral("销售应收款表"), QStringLiteral("付清状态='未付清' and 欠款=-30 and 备注=? and 处理单据 like 'ysk%'"),
                            {kOffsetRemark}),
                      1);
        }
    }
}

// What an offset leaves open (a credit row "抵扣负数欠款所生成单据") is the partner's credit at
// the next cash desk, and stops counting as soon as a refund of it is posted, audited or not.
TEST_F(SettlementTest, OffsetRemainderIsTheNextCredit)
{
    for (const SettlementDescriptor *d : {&receivables(), &payables()}) {
        SCOPED_TRACE(d->itemTable.toStdString());
        // The partner follows the descriptor's receivable flag: the customer for receivables, the
        // supplier for payables.
        const QString partner = d->receivable ? kCustomer : QStringLiteral("永辉批发");
        addItem(*d, partner, QStringLiteral("X1"), 100, 100);
        addItem(*d, partner, QStringLiteral("T1"), -130, -130);
        Settlement s(db(), *d);
        // Bill 100 against credit −130 at an amount of −30 is an offset, leaving a −30 remainder
        // row open.
        ASSERT_EQ(s.post(request(*d, partner, QStringLiteral("X1"), QStringLiteral("-30"))).postingCase, PostingCase::Offset);
        addItem(*d, partner, QStringLiteral("X2"), 50, 50);
        // An empty bill picks the row whose bill number starts with the descriptor's manual
        // prefix, the offset remainder; a bill not found records a failure and yields a default
        // Desk.
        auto deskOf = [&](const QString &bill) {
            const double credit = s.creditTotal(partner);
            for (const OpenItem &it : s.openItems(partner))
                if (it.bill == bill || (bill.isEmpty() && it.bill.startsWith(d->manualPrefix)))
                    return Settlement::desk(it, credit);
            ADD_FAILURE() << "not open: " << bill.toStdString();
            return Desk();
        };
        auto expectDesk = [&](const QString &bill, double outstanding, double deduct) {
            const Desk desk = deskOf(bill);
            EXPECT_DOUBLE_EQ(desk.outstanding, outstanding) << bill.toStdString();
            EXPECT_DOUBLE_EQ(desk.deduct, deduct) << bill.toStdString();
        };
        // X2 owes 50 and the −30 remainder is the credit, so outstanding is 20 with −30 deducted;
        // the remainder's own desk shows −30 with nothing deducted, and the balance is 50 − 30 =
        // 20.
        expectDesk(QStringLiteral("X2"), 20, -30);
        expectDesk(QString(), -30, 0); // the remainder itself: paid back in full
        EXPECT_DOUBLE_EQ(s.balance(partner), 20);

        // The remainder is paid back; until the refund is audited it is no longer a credit.
        const QString remainder = db().scalar(QStringLiteral("select 处理单据 from %1 where 备注=?").arg(d->itemTable), {kOffsetRemark}).toString();
        MoneyRequest refund = request(*d, partner, remainder, QStringLiteral("-30"));
        refund.code = db().scalar(QStringLiteral("select %1 from %2 where 处理单据=?").arg(d->itemCode, d->itemTable), {remainder}).toString();
        const QString code = s.post(refund).moneyCode;
        // The refund is posted but not audited, and the credit already stops counting: X2 shows
        // its full 50.
        expectDesk(QStringLiteral("X2"), 50, 0);
        EXPECT_DOUBLE_EQ(s.balance(partner), 50);
        // Deleting the refund gives the credit back.
        s.remove(code);
        expectDesk(QStringLiteral("X2"), 20, -30);
        s.post(refund);
        // Posted again and audited, the credit stays gone.
        s.audit(onlyMoneyCode(*d));
        expectDesk(QStringLiteral("X2"), 50, 0);
        EXPECT_DOUBLE_EQ(s.balance(partner), 50);
    }
}

TEST_F(SettlementTest, RefusalsWriteNothing)
{
    const SettlementDescriptor &d = receivables();
    addItem(d, kCustomer, QStringLiteral("X1"), 100, 100);
    Settlement s(db(), d);
    struct Case
    {
        const char *amount;
        bool noAccount;
        const char *text;
    };
    // An empty account, 100.01 over the 100 owed, zero, and a negative amount while the bill owes
    // a positive 100 each get their own message.
    const Case cases[] = {
        {"70", true, "请确保收款方式和收款去向不为空!"},
        {"100.01", false, "收款金额不能等于0或小于零或大于尚欠款!"},
        {"0", false, "收款金额不能等于0或小于零或大于尚欠款!"},
        {"-5", false, "如果本次收款为负数那么金额应为尚欠款"},
    };
    for (const Case &c : cases) {
        MoneyRequest r = request(d, kCustomer, QStringLiteral("X1"), QString::fromUtf8(c.amount));
        if (c.noAccount)
            r.account.clear();
        try {
            s.post(r);
            ADD_FAILURE() << c.amount;
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        }
    }
    // None of the refusals wrote a money row or moved the bill.
    EXPECT_EQ(count(QStringLiteral("销售收款表")), 0);
    EXPECT_DOUBLE_EQ(item(d, QStringLiteral("X1")).owed, 100);
    // 69.9 + 0.1 typed as texts still add up in cents.
    s.post(request(d, kCustomer, QStringLiteral("X1"), QStringLiteral("69.9")));
    s.post(request(d, kCustomer, QStringLiteral("X1"), QStringLiteral("30.1")));
    EXPECT_EQ(item(d, QStringLiteral("X1")).state, kStatePending);
    EXPECT_EQ(count(QStringLiteral("销售收款表")), 2); // two codes in one second, both kept apart
}

TEST_F(SettlementTest, AuditPostsOnceAndSettlesTheReceivable)
{
    const SettlementDescriptor &d = receivables();
    addItem(d, kCustomer, QStringLiteral("X1"), 100, 100);
    addItem(d, kCustomer, QStringLiteral("T1"), -30, -30);
    Settlement s(db(), d);
    s.post(request(d, kCustomer, QStringLiteral("X1"), QStringLiteral("70")));
    const QString code = onlyMoneyCode(d);

    // Another workstation audits first; this one still shows the row unaudited.
    auto second = database().openSecond();
    Settlement(*second, d).audit(code);
    try {
        s.audit(code);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), kAlreadyAuditedText);
    }
    // Only one audit posted: 1000 + 70 = 1070, in a single ledger row.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 1070);
    EXPECT_EQ(item(d, QStringLiteral("X1")).state, kStateSettled);
    QSqlQuery q = db().run(QStringLiteral("select 业务类型,借方发生,贷方发生,余额,备注,编码,票据号码 from 现金明细表"));
    ASSERT_TRUE(q.next());
    // A debit of 70 with running balance 1070; 备注 holds the account name, 编码 the money code and
    // 票据号码 the request's invoice 0001.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("销售收款出入"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 70);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1070);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("工商银行"));
    EXPECT_EQ(q.value(5).toString(), code);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("0001"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("审核销售收款记录,收款单编码为:") + code}), 1);

    // Deleting the audited collection reverses it; the earlier ledger row stays.
    s.remove(code);
    // The reversal credits 70 back to 1000 in a second row; X1 returns to open with nothing
    // settled and 70 owed, and the money row is gone.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 1000);
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("业务类型=? and 贷方发生=70 and 余额=1000"), {QStringLiteral("销售收款收入反冲流")}), 1);
    EXPECT_EQ(count(QStringLiteral("现金明细表")), 2);
    const Item bill = item(d, QStringLiteral("X1"));
    EXPECT_EQ(bill.state, kStateOpen);
    EXPECT_DOUBLE_EQ(bill.settled, 0);
    EXPECT_DOUBLE_EQ(bill.owed, 70);
    EXPECT_EQ(count(QStringLiteral("销售收款表")), 0);
}

// Two workstations press "审核单据" on the same collection at the same moment: the money reaches
// the account once, the other one is refused cleanly.
TEST_F(SettlementTest, ConcurrentAuditsPostOnce)
{
    const SettlementDescriptor &d = receivables();
    // Three rounds, each with a fresh bill, so the totals accumulate: after round 2 there are two
    // ledger rows and the account stands at 1200.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString bill = QStringLiteral("X%1").arg(round);
        addItem(d, kCustomer, bill, 100, 100);
        Settlement(db(), d).post(request(d, kCustomer, bill, QStringLiteral("100")));
        const QString code = db().scalar(QStringLiteral("select 收款单编码 from 销售收款表 where 处理单号=?"), {bill}).toString();

        // Both sessions run the audit; the expected outcomes are one "posted" and one
        // already-audited text, so exactly one of them wins.
        const QStringList outcomes = test::atTheSameMoment(database(), [&](Session &s) {
            Settlement(s, d).audit(code);
            return QStringLiteral("posted");
        });
        EXPECT_EQ(outcomes, QStringList({QStringLiteral("posted"), kAlreadyAuditedText}));
        EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("编码=?"), {code}), 1);
        EXPECT_EQ(count(QStringLiteral("现金明细表")), round);
        EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 1000 + 100 * round);
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {d.auditLog + code}), 1);
        EXPECT_EQ(item(d, bill).state, kStateSettled);
    }
}

TEST_F(SettlementTest, NegativeCollectionPaysOutAndAuditNeedsAnAccount)
{
    const SettlementDescriptor &d = receivables();
    // A credit row of −30, paid out in full from 现金.
    addItem(d, kCustomer, QStringLiteral("T1"), -30, -30);
    Settlement s(db(), d);
    MoneyRequest r = request(d, kCustomer, QStringLiteral("T1"), QStringLiteral("-30"));
    r.account = QStringLiteral("现金");
    s.post(r);
    const QString code = onlyMoneyCode(d);
    // Renaming the account makes the audit fail at the account lookup; the money row stays
    // unaudited and no audit log is written.
    db().execute(QStringLiteral("update 银行帐户表 set 账户名称='现金箱' where 账户名称='现金'"));
    try {
        s.audit(code);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("收款去向账户不存在!"));
    }
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("审核标志=0")), 1);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like '审核%'")), 0);
    db().execute(QStringLiteral("update 银行帐户表 set 账户名称='现金' where 账户名称='现金箱'"));
    s.audit(code);
    // Renamed back, the audit pays 30 out of 现金, taking it from 0 to −30 in a 客户退货支出 credit row.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("现金")), -30);
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("业务类型=? and 贷方发生=30 and 借方发生=0 and 余额=-30"), {QStringLiteral("客户退货支出")}), 1);
    EXPECT_EQ(item(d, QStringLiteral("T1")).state, kStateSettled);
}

TEST_F(SettlementTest, AuditNeedsTheRight)
{
    const SettlementDescriptor &d = receivables();
    addItem(d, kCustomer, QStringLiteral("X1"), 100, 100);
    Settlement s(db(), d);
    s.post(request(d, kCustomer, QStringLiteral("X1"), QStringLiteral("100")));
    // 0102 holds only 销售收款管理, which is not enough to audit.
    addUser(QStringLiteral("0102"), QStringLiteral("出纳"), {QStringLiteral("销售收款管理")});
    loginAs(QStringLiteral("0102"));
    try {
        s.audit(onlyMoneyCode(d));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), kNoRightText);
    }
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("审核标志=0")), 1);
}

// The payables mirror: 500 owed, a return credit of −200, 300 paid from the bank.
TEST_F(SettlementTest, PayablesMirror)
{
    const SettlementDescriptor &d = payables();
    const QString supplier = QStringLiteral("永辉批发");
    addItem(d, supplier, QStringLiteral("J1"), 500, 500);
    addItem(d, supplier, QStringLiteral("R1"), -200, -200);
    Settlement s(db(), d);
    // The balance nets the bill against the return credit: 500 − 200 = 300.
    EXPECT_DOUBLE_EQ(s.balance(supplier), 300);
    OpenItem bill;
    for (const OpenItem &it : s.openItems(supplier))
        if (it.bill == QStringLiteral("J1"))
            bill = it;
    EXPECT_DOUBLE_EQ(Settlement::desk(bill, s.creditTotal(supplier)).outstanding, 300);
    s.post(request(d, supplier, QStringLiteral("J1"), QStringLiteral("300")));
    // Posting alone leaves the bank at 1000; payment codes start with FK.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 1000);
    const QString code = onlyMoneyCode(d);
    EXPECT_TRUE(code.startsWith(QStringLiteral("FK")));
    s.audit(code);
    // The audit credits 300 from the bank, 1000 down to 700, and settles both the bill and the
    // credit row.
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 700);
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("业务类型=? and 贷方发生=300 and 余额=700"), {QStringLiteral("采购付款支出")}), 1);
    EXPECT_EQ(item(d, QStringLiteral("J1")).state, kStateSettled);
    EXPECT_EQ(item(d, QStringLiteral("R1")).state, kStateSettled);
    s.remove(code);
    EXPECT_DOUBLE_EQ(accountBalance(db(), QStringLiteral("工商银行")), 1000);
    // Removing the audited payment debits 300 back to 1000 in a 采购付款支出反冲流 row.
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("业务类型=? and 借方发生=300 and 余额=1000"), {QStringLiteral("采购付款支出反冲流")}), 1);
}

TEST_F(SettlementTest, ManualItems)
{
    const SettlementDescriptor &d = receivables();
    Settlement s(db(), d);
    ManualItem m;
    m.partner = kCustomer;
    m.date = QStringLiteral("2026-03-15");
    m.due = QStringLiteral("2026-03-20");
    struct Case
    {
        double amount, writeOff;
        const char *due;
        const char *partner;
        const char *text;
    };
    // A write-off equal to the amount, a due date of 2026-03-14 before the date 2026-03-15, an
    // empty partner, NaN and 1e300 are each refused.
    const Case refusals[] = {
        {100, 100, "2026-03-20", "华联超市", "去零头不能大于等于应收款或等于零!如果你要收款请你在收款窗口操作!"},
        {100, 0, "2026-03-14", "华联超市", "发生日期不能大于收款日期!"},
        {100, 0, "2026-03-20", "", "客户不能为空!"},
        {qQNaN(), 0, "2026-03-20", "华联超市", "金额不正确!"},
        {1e300, 0, "2026-03-20", "华联超市", "金额不正确!"},
    };
    for (const Case &c : refusals) {
        ManualItem bad = m;
        bad.amount = c.amount;
        bad.writeOff = c.writeOff;
        bad.due = QString::fromUtf8(c.due);
        bad.partner = QString::fromUtf8(c.partner);
        try {
            s.saveManual(bad);
            ADD_FAILURE() << c.text;
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        }
    }
    // None of the refused items was saved.
    EXPECT_EQ(count(d.itemTable), 0);

    m.amount = 80;
    m.writeOff = 5;
    const QString code = s.saveManual(m);
    // 80 less the 5 write-off leaves 75 owed; the manual row is open and its 处理单据 starts with ysk.
    EXPECT_EQ(count(d.itemTable, QStringLiteral("应收款编码=? and 欠款=75 and 付清状态='未付清' and 处理单据 like 'ysk%'"), {code}), 1);

    // A row that came from a bill keeps its number and amount when modified.
    addItem(d, kCustomer, QStringLiteral("X1"), 100, 100);
    ManualItem fromBill = m;
    fromBill.code = QStringLiteral("YS-X1");
    fromBill.bill = QStringLiteral("改掉的单号");
    fromBill.amount = 999;
    fromBill.writeOff = 10;
    // For a row that came from a bill the changed number and amount are ignored and only the
    // write-off applies, so owed is 100 − 10 = 90.
    s.saveManual(fromBill);
    EXPECT_EQ(count(d.itemTable, QStringLiteral("处理单据='X1' and 应收款=100 and 欠款=90")), 1);

    // Once a collection names it, the row can be neither modified nor deleted.
    s.post(request(d, kCustomer, QStringLiteral("X1"), QStringLiteral("40")));
    // The 40 collection now names X1, so modifying its row is refused with this message and
    // removing it throws.
    try {
        s.saveManual(fromBill);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("应收款单据: YS-X1 已经发生了收款操作,请你在销售收款窗口中操作!"));
    }
    EXPECT_THROW(s.removeItem(QStringLiteral("YS-X1")), Error);
    // The manual row has no collection and is removed, leaving only X1.
    s.removeItem(code);
    EXPECT_EQ(count(d.itemTable), 1);
}
