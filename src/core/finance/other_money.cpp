/*
 * Stores, audits, un-audits and deletes records of other income or expense, and builds the queries
 * that list them. One OtherMoney code path serves both kinds through the descriptor it is given,
 * which supplies the table, column names, code prefix and log texts. save checks the entered
 * record and then has runCommand run saveOnce; audit and unaudit check the user's right and go
 * through post, which flips 审核状态 and moves the account through postMovement. Each writing step
 * runs in its own transaction and changes the stored row only from the state it expects, so two
 * workstations acting at once cannot both succeed.
 */
#include "finance/other_money.h"

#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "common/transaction.h"
#include "finance/cash_ledger.h"

#include <QSqlQuery>

namespace tavomi::finance {

namespace {

// 审核状态 is stored as text: an audited record holds "1", and the filters below treat every other
// value, NULL included, as unaudited.
const QString kAudited = QStringLiteral("1");
const QString kUnaudited = QStringLiteral("0");
const QString kAll = QStringLiteral("全部");

// Each descriptor is built once, on first use, by the static local in otherIncome() or
// otherExpense(), so the returned reference lives for the whole program; OtherMoney depends on
// that because it keeps only a reference.
OtherMoneyDescriptor makeIncome()
{
    OtherMoneyDescriptor d;
    d.income = true;
    d.table = QStringLiteral("其它费用收入表");
    d.dateColumn = QStringLiteral("收款日期");
    d.itemColumn = QStringLiteral("收款项目");
    d.methodColumn = QStringLiteral("收款方式");
    d.accountColumn = QStringLiteral("收款去向");
    d.prefix = QStringLiteral("IN");
    d.newLog = QStringLiteral("新增其它费用收入,单据号为:");
    d.modifyLog = QStringLiteral("修改其它费用收入,单据号为:");
    d.auditLog = QStringLiteral("审核其它费用收入记录,编码为:");
    d.unauditLog = QStringLiteral("反审核其它费用收入记录,编码为:");
    d.deleteLog = QStringLiteral("删除其它费用收入记录,编码为:");
    return d;
}

OtherMoneyDescriptor makeExpense()
{
    OtherMoneyDescriptor d;
    d.income = false;
    d.table = QStringLiteral("其它费用支出表");
    d.dateColumn = QStringLiteral("付款日期");
    d.itemColumn = QStringLiteral("付款项目");
    d.methodColumn = QStringLiteral("付款方式");
    d.accountColumn = QStringLiteral("付款来源");
    d.prefix = QStringLiteral("OU");
    d.newLog = QStringLiteral("新增其它费用支出记录,单据号为:");
    d.modifyLog = QStringLiteral("修改其它费用支出记录,单据号为:");
    d.auditLog = QStringLiteral("审核其它费用支出记录,编码为:");
    d.unauditLog = QStringLiteral("反审核其它费用支出记录,编码为:");
    d.deleteLog = QStringLiteral("删除其它费用支出记录,编码为:");
    return d;
}

// Turns a null QString into an empty one so the text column it feeds gets '' instead of NULL; any
// non-null value, empty or not, passes through unchanged.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

} // namespace

const OtherMoneyDescriptor &otherIncome()
{
    static const OtherMoneyDescriptor d = makeIncome();
    return d;
}

const OtherMoneyDescriptor &otherExpense()
{
    static const OtherMoneyDescriptor d = makeExpense();
    return d;
}

OtherMoney::OtherMoney(Session &session, const OtherMoneyDescriptor &descriptor)
    : m_s(session)
    , m_d(descriptor)
{}

QString OtherMoney::save(const OtherMoneyRecord &r)
{
    if (r.item.trimmed().isEmpty() || r.account.trimmed().isEmpty() || r.handler.trimmed().isEmpty() || r.method.trimmed().isEmpty())
        throw Error(kOtherMarkedEmptyText);
    // The check works in whole cents of the rounded amount: text that amountFromText cannot read
    // is refused, and so is any amount that comes to 0 cents or less.
    double typed = 0;
    const bool ok = amountFromText(r.amountText, &typed);
    const double amount = roundMoney(typed);
    if (!ok || qRound64(amount * 100.0) <= 0)
        throw Error(kOtherAmountText);
    return runCommand(m_s, [&] { return saveOnce(r, amount); });
}

QString OtherMoney::saveOnce(const OtherMoneyRecord &r, double amount)
{
    TransactionGuard tx(m_s);
    QString code = r.code;
    if (code.isEmpty()) {
        // A new record takes a free number from MakeFreeBillNo with the descriptor's prefix and is
        // inserted unaudited.
        code = MakeFreeBillNo(m_s, m_d.prefix, m_d.table, QStringLiteral("编码"));
        logAction(m_s, kLogImportant, m_d.newLog + code);
        m_s.execute(QStringLiteral("insert into %1(编码,%2,%3,金额,%4,%5,经手人,审核状态,备注,相关单据,操作员,付款客户) "
                                   "values(?,?,?,?,?,?,?,?,?,?,?,?)")
                        .arg(m_d.table, m_d.dateColumn, m_d.itemColumn, m_d.methodColumn, m_d.accountColumn),
                    {code, text(r.date), r.item, amount, r.method, r.account, r.handler, kUnaudited, text(r.remark), text(r.reference),
                     text(LoginIdentity::current().userName), text(r.customer)});
    } else {
        // When no row changes, the code is either missing or already audited, and both cases get
        // the audited-modify refusal.
        logAction(m_s, kLogImportant, m_d.modifyLog + code);
        // Only while unaudited: an audit from another workstation in between wins.
        if (m_s.execute(QStringLiteral("update %1 set %2=?,金额=?,%3=?,%4=?,%5=?,经手人=?,备注=?,相关单据=?,付款客户=? "
                                       "where 编码=? and 审核状态<>?")
                            .arg(m_d.table, m_d.dateColumn, m_d.itemColumn, m_d.methodColumn, m_d.accountColumn),
                        {text(r.date), amount, r.item, r.method, r.account, r.handler, text(r.remark), text(r.reference), text(r.customer),
                         code, kAudited})
            == 0)
            throw Error(kOtherAuditedModifyText);
    }
    tx.commit();
    return code;
}

bool OtherMoney::isAudited(const QString &code) const
{
    // Only the exact text "1" counts as audited; NULL or any other value does not.
    return m_s.exists(QStringLiteral("select 1 from %1 where 编码=? and 审核状态=?").arg(m_d.table), {code, kAudited});
}

void OtherMoney::audit(const QString &code)
{
    if (!hasRight(m_s, QStringLiteral("审核单据")))
        throw Error(kNoRightText);
    runCommand(m_s, [&] { post(code, true); });
}

void OtherMoney::unaudit(const QString &code)
{
    if (!hasRight(m_s, QStringLiteral("反审单据")))
        throw Error(kNoRightText);
    runCommand(m_s, [&] { post(code, false); });
}

void OtherMoney::post(const QString &code, bool audit)
{
    TransactionGuard tx(m_s);
    // The bind list is {to, code, kAudited}, so the condition always compares against "1".
    // Auditing therefore moves any state that is not "1", NULL included, to "1", and un-auditing
    // moves only "1" to "0".
    const QString to = audit ? kAudited : kUnaudited;
    // The flag first and only from the state expected: it locks the record, so a second
    // workstation doing the same waits and then finds nothing to do.
    const QString fromCondition = audit ? QStringLiteral("(审核状态 is null or 审核状态<>?)") : QStringLiteral("审核状态=?");
    if (m_s.execute(QStringLiteral("update %1 set 审核状态=? where 编码=? and %2").arg(m_d.table, fromCondition),
                    {to, code, kAudited})
        == 0) {
        // When nothing was updated, this check separates a missing code from a record that is
        // already in the target state, and each gets its own message.
        if (!m_s.exists(QStringLiteral("select 1 from %1 where 编码=?").arg(m_d.table), {code}))
            throw Error(QStringLiteral("当前无记录可审核"));
        throw Error(audit ? QStringLiteral("此单据已经审核") : QStringLiteral("此单据还没有审核，不能反审核!"));
    }
    // The row is read after the flag has been set, so the values posted are the stored ones under
    // the lock and not the dialog's copy.
    QSqlQuery q = m_s.run(QStringLiteral("select %1,%2,金额,%3,相关单据 from %4 where 编码=?")
                              .arg(m_d.dateColumn, m_d.itemColumn, m_d.accountColumn, m_d.table),
                          {code});
    if (!q.next())
        throw Error(QStringLiteral("当前无记录可审核"));
    Movement m;
    m.date = q.value(0).toString();
    const QString item = q.value(1).toString();
    const double amount = roundMoney(q.value(2).toDouble());
    m.account = q.value(3).toString();
    m.reference = q.value(4).toString();
    q.finish();
    m.sourceCode = code;
    // Worked case: an expense (income false) that is audited gets out = amount under its item
    // name. The same expense un-audited gets in = amount under "<item>反冲现金流".
    m.businessType = audit ? item : item + kReversalSuffix;
    // Income comes into the account at audit, expense leaves it; an un-audit does the opposite.
    if (m_d.income == audit)
        m.in = amount;
    else
        m.out = amount;
    // If the account is missing, postMovement refuses with this message naming it, and the log and
    // commit below are not reached.
    postMovement(m_s, m, QStringLiteral("账户[%1]不存在!").arg(m.account));
    logAction(m_s, kLogImportant, (audit ? m_d.auditLog : m_d.unauditLog) + code);
    tx.commit();
}

void OtherMoney::remove(const QString &code)
{
    runCommand(m_s, [&] { removeOnce(code); });
}

void OtherMoney::removeOnce(const QString &code)
{
    TransactionGuard tx(m_s);
    // The log entry is written before the delete so that both happen in the same transaction.
    logAction(m_s, kLogImportant, m_d.deleteLog + code);
    // Only unaudited rows (NULL or anything but "1") are deleted. On zero rows, isAudited decides
    // between the audited refusal and the nothing-to-delete message.
    if (m_s.execute(QStringLiteral("delete from %1 where 编码=? and (审核状态 is null or 审核状态<>?)").arg(m_d.table), {code, kAudited}) == 0) {
        if (isAudited(code))
            throw Error(kOtherAuditedDeleteText);
        throw Error(QStringLiteral("当前没有记录可以删除!"));
    }
    tx.commit();
}

QString OtherMoney::listQuery(const QString &from, const QString &to, const QString &item, AuditState state, const QString &remark,
                              QVariantList *values) const
{
    // The date bounds are inclusive comparisons on the descriptor's date column. values receives
    // the binds in placeholder order, so each filter below appends its value right after adding
    // its SQL.
    QString sql = QStringLiteral("select 编码,金额,%1,相关单据,%2,%3,%4,审核状态,经手人,付款客户,操作员,备注 from %5 where %1>=? and %1<=?")
                      .arg(m_d.dateColumn, m_d.itemColumn, m_d.accountColumn, m_d.methodColumn, m_d.table);
    *values = {from, to};
    // An empty item or 全部 adds no item filter.
    if (!item.isEmpty() && item != kAll) {
        sql += QStringLiteral(" and %1=?").arg(m_d.itemColumn);
        *values << item;
    }
    // AuditState::All adds no condition.
    if (state == AuditState::Audited) {
        sql += QStringLiteral(" and 审核状态=?");
        *values << kAudited;
    } else if (state == AuditState::Unaudited) {
        sql += QStringLiteral(" and (审核状态 is null or 审核状态<>?)");
        *values << kAudited;
    }
    const QString r = remark.trimmed();
    if (!r.isEmpty()) {
        // Keeps records whose 备注 contains the trimmed text. The operator comes from likeOperator
        // for this session, the text placed after the placeholder comes from likeEscapeFor, and
        // the bound pattern comes from containsPattern.
        sql += QStringLiteral(" and 备注 %1 ?").arg(likeOperator(m_s)) + likeEscapeFor(r);
        *values << containsPattern(r);
    }
    return sql;
}

QString OtherMoney::detailQuery(const QString &from, const QString &to, const QString &item, QVariantList *values) const
{
    // Only audited rows are selected: kAudited is bound first, followed by the inclusive date
    // range.
    QString sql = QStringLiteral("select 编码,经手人,%1,%2,金额,%3,%4,相关单据,备注,操作员 from %5 where 审核状态=? and %1>=? and %1<=?")
                      .arg(m_d.dateColumn, m_d.itemColumn, m_d.methodColumn, m_d.accountColumn, m_d.table);
    *values = {kAudited, from, to};
    if (!item.isEmpty() && item != kAll) {
        sql += QStringLiteral(" and %1=?").arg(m_d.itemColumn);
        *values << item;
    }
    return sql;
}

QString OtherMoney::summaryQuery() const
{
    // The audited state is written here as the literal '1', matching kAudited, so this query needs
    // no binds.
    return QStringLiteral("select %1,sum(金额) as 金额 from %2 where 审核状态='1' group by %1").arg(m_d.itemColumn, m_d.table);
}

} // namespace tavomi::finance
