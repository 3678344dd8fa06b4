/*
 * Exercises OtherMoney, the other-income and other-expense records, against a test database,
 * running both descriptors through the same steps where they behave alike. The fixture seeds one
 * bank account, 工商银行, at 1000 so every balance has a known start. record() builds a fully filled
 * record, ledger() reads back the 现金明细表 rows of one code, and message() turns a thrown Error into
 * its text. The tests follow save, audit and un-audit through the account, the ledger rows and the
 * 日志 entries, then check validation order, the guards on audited records and the generated list,
 * detail and summary SQL.
 */
#include "common/error.h"
#include "common/permissions.h"
#include "finance/cash_ledger.h"
#include "finance/other_money.h"
#include "support/test_db.h"

#include <QSqlQuery>

using namespace tavomi;
using namespace tavomi::finance;
using tavomi::test::DbTest;

namespace {

class OtherMoneyTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Both 期初额 and 期未额 start at 1000; balance() reads the account through accountBalance, so
        // the audit tests measure every movement from 1000.
        db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values('01','工商银行',1000,1000)"));
    }
    // Every field but item, amount and date is fixed; ledger() relies on the fixed reference FP-9
    // and account 工商银行, which it expects in each ledger row's 票据号码 and 备注.
    static OtherMoneyRecord record(const QString &item, const QString &amount, const QString &date = QStringLiteral("2026-03-15"))
    {
        OtherMoneyRecord r;
        r.date = date;
        r.item = item;
        r.amountText = amount;
        r.method = QStringLiteral("现金");
        r.account = QStringLiteral("工商银行");
        r.handler = QStringLiteral("张三");
        r.reference = QStringLiteral("FP-9");
        r.customer = QStringLiteral("华联超市");
        return r;
    }
    // 业务类型/借方发生/贷方发生/余额 of the record's ledger rows in posting order.
    QStringList ledger(const QString &code)
    {
        QStringList out;
        // Ordering by 流水号 returns the rows in posting order, so a reversal row sits between the
        // two audit rows around it.
        QSqlQuery q = db().run(QStringLiteral("select 业务类型,借方发生,贷方发生,余额,票据号码,备注 from 现金明细表 where 编码=? order by 流水号"), {code});
        while (q.next()) {
            out << QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble());
            EXPECT_EQ(q.value(4).toString(), QStringLiteral("FP-9"));
            EXPECT_EQ(q.value(5).toString(), QStringLiteral("工商银行"));
        }
        return out;
    }
    double balance() { return accountBalance(db(), QStringLiteral("工商银行")); }
    // Returns an empty string when f does not throw, so isEmpty() on the result means the call
    // went through; only Error is caught, and anything else still fails the test.
    QString message(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }
};

} // namespace

// 200 into 1000: 1200, un-audit back to 1000 with the 反冲 row; audit, un-audit, audit leaves
// three rows netting to one posting. The expense side is the mirror image.
TEST_F(OtherMoneyTest, AuditAndUnauditMoveTheAccountWithLedgerRows)
{
    // prefix is the expected start of the saved code, afterAudit the account balance after one
    // audit, and rows the three ledger rows left by audit, un-audit, audit.
    struct Side
    {
        const OtherMoneyDescriptor *d;
        const char *prefix;
        double afterAudit;
        QStringList rows;
    };
    // Income: audit debits 200 so 1000 becomes 1200, un-audit writes a 反冲现金流 row crediting 200
    // back to 1000, and the second audit repeats the first row. Expense mirrors it through 800.
    const Side sides[] = {
        {&otherIncome(), "IN", 1200, {QStringLiteral("房租/200/0/1200"), QStringLiteral("房租反冲现金流/0/200/1000"), QStringLiteral("房租/200/0/1200")}},
        {&otherExpense(), "OU", 800, {QStringLiteral("房租/0/200/800"), QStringLiteral("房租反冲现金流/200/0/1000"), QStringLiteral("房租/0/200/800")}},
    };
    for (const Side &side : sides) {
        SCOPED_TRACE(side.d->table.toStdString());
        // Resets the shared account so each side starts from 1000 whatever the previous iteration
        // left.
        db().execute(QStringLiteral("update 银行帐户表 set 期未额=1000"));
        OtherMoney money(db(), *side.d);
        const QString code = money.save(record(QStringLiteral("房租"), QStringLiteral("200")));
        EXPECT_TRUE(code.startsWith(QString::fromUtf8(side.prefix)));
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {side.d->newLog + code}), 1);
        // Saving alone posts nothing; only audit writes ledger rows.
        EXPECT_TRUE(ledger(code).isEmpty());

        money.audit(code);
        EXPECT_DOUBLE_EQ(balance(), side.afterAudit);
        EXPECT_TRUE(money.isAudited(code));
        money.unaudit(code);
        EXPECT_DOUBLE_EQ(balance(), 1000);
        EXPECT_FALSE(money.isAudited(code));
        money.audit(code);
        EXPECT_DOUBLE_EQ(balance(), side.afterAudit);
        EXPECT_EQ(ledger(code), side.rows);
        // Two audits and one un-audit are each logged, the text being the descriptor's log prefix
        // followed by the code.
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {side.d->auditLog + code}), 2);
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {side.d->unauditLog + code}), 1);

        // Twice the same step (another workstation got there first) is refused and posts nothing.
        EXPECT_FALSE(message([&] { money.audit(code); }).isEmpty());
        // The refused audit wrote nothing, so this un-audit is the real step back to 1000; the
        // un-audit after it is then refused.
        money.unaudit(code);
        EXPECT_FALSE(message([&] { money.unaudit(code); }).isEmpty());
        EXPECT_DOUBLE_EQ(balance(), 1000);
        // Three rows from before plus the reversal just written; the two refused calls added none.
        EXPECT_EQ(ledger(code).size(), 4);
    }
}

TEST_F(OtherMoneyTest, SavingChecksTheMarkedListsFirstThenTheAmount)
{
    OtherMoney money(db(), otherIncome());
    OtherMoneyRecord noAccount = record(QStringLiteral("房租"), QStringLiteral("abc"));
    noAccount.account.clear();
    // The amount "abc" would fail too, yet the empty-account text comes back, showing that the
    // marked-list check runs before the amount check.
    EXPECT_EQ(message([&] { money.save(noAccount); }), kOtherMarkedEmptyText);
    // Empty, zero, below a cent, negative, non-numeric, malformed, NaN and a value too large for a
    // double all give the same amount text.
    for (const char *amount : {"", "0", "0.001", "-5", "abc", "1.2.3", "NaN", "1e400"})
        EXPECT_EQ(message([&] { money.save(record(QStringLiteral("房租"), QString::fromUtf8(amount))); }), kOtherAmountText) << amount;
    // None of the refused saves left a row.
    EXPECT_EQ(count(QStringLiteral("其它费用收入表")), 0);

    const QString code = money.save(record(QStringLiteral("房租"), QStringLiteral("12.345")));
    QSqlQuery q = db().run(QStringLiteral("select 收款日期,收款项目,金额,收款方式,收款去向,经手人,审核状态,相关单据,操作员,付款客户 from 其它费用收入表 where 编码=?"),
                           {code});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-03-15"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("房租"));
    // The text 12.345 is stored rounded to two decimals, 12.35.
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 12.35);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("现金"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("工商银行"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("张三"));
    // A new record is saved unaudited, and 操作员 holds 系统管理员 rather than the handler 张三.
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("0"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("FP-9"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("系统管理员"));
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("华联超市"));

    OtherMoneyRecord changed = record(QStringLiteral("利息"), QStringLiteral("30"));
    // Giving the record an existing code turns save into an update of that row, which returns the
    // same code and writes one modify log entry.
    changed.code = code;
    EXPECT_EQ(money.save(changed), code);
    EXPECT_EQ(count(QStringLiteral("其它费用收入表"), QStringLiteral("收款项目='利息' and 金额=30")), 1);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {otherIncome().modifyLog + code}), 1);
}

// An audited record can be neither changed nor deleted; a failing audit leaves nothing behind;
// audit and un-audit need their permissions.
TEST_F(OtherMoneyTest, GuardsAndAtomicity)
{
    OtherMoney money(db(), otherExpense());
    const QString code = money.save(record(QStringLiteral("工资"), QStringLiteral("50")));
    money.audit(code);
    // Once audited, neither a changed save nor a remove goes through, and the stored amount stays
    // 50.
    OtherMoneyRecord changed = record(QStringLiteral("工资"), QStringLiteral("60"));
    changed.code = code;
    EXPECT_EQ(message([&] { money.save(changed); }), kOtherAuditedModifyText);
    EXPECT_EQ(message([&] { money.remove(code); }), kOtherAuditedDeleteText);
    EXPECT_EQ(count(QStringLiteral("其它费用支出表"), QStringLiteral("金额=50")), 1);

    // An account that is gone: the error, and neither the flag nor any row stays.
    OtherMoneyRecord lost = record(QStringLiteral("工资"), QStringLiteral("10"));
    // Save accepts an account name missing from 银行帐户表; the failure first comes at audit.
    lost.account = QStringLiteral("已销户");
    const QString lostCode = money.save(lost);
    EXPECT_EQ(message([&] { money.audit(lostCode); }), QStringLiteral("账户[已销户]不存在!"));
    // No audit flag, no ledger row and no audit log remain, so the failed audit is all-or-nothing.
    EXPECT_FALSE(money.isAudited(lostCode));
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("编码=?"), {lostCode}), 0);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {otherExpense().auditLog + lostCode}), 0);
    // The still-unaudited record can be removed, leaving only the audited 50 row.
    money.remove(lostCode);
    EXPECT_EQ(count(QStringLiteral("其它费用支出表")), 1);

    // 0002 holds only 审核单据, and the un-audit is refused with kNoRightText while the record stays
    // audited.
    addUser(QStringLiteral("0002"), QStringLiteral("出纳"), {QStringLiteral("审核单据")});
    loginAs(QStringLiteral("0002"));
    EXPECT_EQ(message([&] { money.unaudit(code); }), kNoRightText);
    EXPECT_TRUE(money.isAudited(code));
}

// The list matches the chosen item exactly (房租 does not find 房租押金) and the audit state as
// a value; the detail shows audited records only; the summary totals audited records per item
// over every date.
TEST_F(OtherMoneyTest, ListDetailAndSummaryQueries)
{
    OtherMoney money(db(), otherIncome());
    // Two records dated today, 100 for 房租 and 500 for 房租押金, and a 房租 of 70 dated 2025-01-02; only
    // the two 房租 records are audited.
    const QString rent = money.save(record(QStringLiteral("房租"), QStringLiteral("100")));
    money.save(record(QStringLiteral("房租押金"), QStringLiteral("500")));
    const QString old = money.save(record(QStringLiteral("房租"), QStringLiteral("70"), QStringLiteral("2025-01-02")));
    money.audit(rent);
    money.audit(old);

    // Wraps the generated SQL as a subquery and returns its 金额 values sorted ascending, formatted
    // by QString::number so 100.0 reads "100".
    auto codes = [&](const QString &sql, const QVariantList &values) {
        QStringList out;
        QSqlQuery q = db().run(QStringLiteral("select 金额 from (%1) g order by 金额").arg(sql), values);
        while (q.next())
            out << QString::number(q.value(0).toDouble());
        return out;
    };
    // v receives the bind values that the returned SQL needs and is passed with that SQL to
    // codes().
    QVariantList v;
    const QString today = QStringLiteral("2026-03-15");
    struct Case
    {
        const char *item;
        AuditState state;
        const char *remark;
        QStringList expected;
    };
    // The range is today only, so the 2025 record never appears; 全部 takes every item, 房租 matches
    // exactly and skips the 500 房租押金, the audit state keeps 500 or 100, and a remark of % returns
    // nothing.
    const Case cases[] = {
        {"全部", AuditState::All, "", {QStringLiteral("100"), QStringLiteral("500")}},
        {"房租", AuditState::All, "", {QStringLiteral("100")}},
        {"全部", AuditState::Unaudited, "", {QStringLiteral("500")}},
        {"全部", AuditState::Audited, "", {QStringLiteral("100")}},
        {"全部", AuditState::All, "%", {}},
    };
    for (const Case &c : cases) {
        const QString sql = money.listQuery(today, today, QString::fromUtf8(c.item), c.state, QString::fromUtf8(c.remark), &v);
        EXPECT_EQ(codes(sql, v), c.expected) << c.item << int(c.state);
    }
    // From 2025-01-01 the detail returns both audited 房租 records, 70 and 100, but not the
    // unaudited 500.
    QString sql = money.detailQuery(QStringLiteral("2025-01-01"), today, QStringLiteral("全部"), &v);
    EXPECT_EQ(codes(sql, v), (QStringList{QStringLiteral("70"), QStringLiteral("100")}));
    // Only 房租押金 is asked for and it is unaudited, so the detail is empty.
    sql = money.detailQuery(today, today, QStringLiteral("房租押金"), &v);
    EXPECT_TRUE(codes(sql, v).isEmpty());

    // The summary takes no dates or bind values; the one audited item gives a single row, 房租 with
    // 100 + 70 = 170.
    QSqlQuery q = db().run(money.summaryQuery() + QStringLiteral(" order by 收款项目"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("房租"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 170);
    EXPECT_FALSE(q.next());
}
