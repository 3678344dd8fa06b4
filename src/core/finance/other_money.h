#pragma once

#include <QString>
#include <QVariantList>

namespace tavomi {
class Session;
}

namespace tavomi::finance {

// Money that comes from no sale and goes to no supplier's bill: rent, wages, interest, fees.
// Income and expense are mirror images described by one descriptor each.
struct OtherMoneyDescriptor
{
    bool income = true;
    QString table;         // 其它费用收入表 / 其它费用支出表
    QString dateColumn;    // 收款日期 / 付款日期
    QString itemColumn;    // 收款项目 / 付款项目
    QString methodColumn;  // 收款方式 / 付款方式
    QString accountColumn; // 收款去向 / 付款来源
    QString prefix;        // IN / OU
    QString newLog;        // 新增其它费用收入,单据号为:
    QString modifyLog;
    QString auditLog;
    QString unauditLog;
    QString deleteLog;
};

const OtherMoneyDescriptor &otherIncome();
const OtherMoneyDescriptor &otherExpense();

// One record as the entry dialog holds it.
struct OtherMoneyRecord
{
    QString code; // empty for a new record
    QString date;
    QString item;
    QString amountText;
    QString method;
    QString account;
    QString handler;
    QString remark;
    QString reference; // 相关单据
    QString customer;  // 付款客户
};

inline const QString kOtherMarkedEmptyText = QStringLiteral("请确保：带红色*号的资料不为空!");
inline const QString kOtherAmountText = QStringLiteral("请输入金额,且金额不能小于或等于零!");
inline const QString kOtherAuditedModifyText = QStringLiteral("审核记录，不能修改!");
inline const QString kOtherAuditedDeleteText = QStringLiteral("审核单据，不能删除!");
// The ledger's business type of an un-audit: the item name followed by this.
inline const QString kReversalSuffix = QStringLiteral("反冲现金流");

// Audit states of the list filter.
enum class AuditState { All, Unaudited, Audited };

class OtherMoney
{
public:
    OtherMoney(Session &session, const OtherMoneyDescriptor &descriptor);
    const OtherMoneyDescriptor &descriptor() const { return m_d; }

    // Checks and stores a new record (unaudited) or changes an unaudited one; returns its code.
    QString save(const OtherMoneyRecord &record);
    bool isAudited(const QString &code) const;
    // Needs 审核单据: the flag from 0 to 1, the account moved through the money routine and a
    // ledger row named after the item.
    void audit(const QString &code);
    // Needs 反审单据: the flag from 1 to 0, the opposite movement with a further ledger row
    // ("<item>反冲现金流"); the audit's row stays.
    void unaudit(const QString &code);
    // Refuses an audited record.
    void remove(const QString &code);

    // The list: records of the date range (inclusive), one item exactly (empty or "全部": all),
    // an audit state and a remark containing the text.
    QString listQuery(const QString &from, const QString &to, const QString &item, AuditState state, const QString &remark,
                      QVariantList *values) const;
    // Audited records of the date range and item, in detail.
    QString detailQuery(const QString &from, const QString &to, const QString &item, QVariantList *values) const;
    // Audited records totalled per item over every date and item: columns <item column>, 金额.
    QString summaryQuery() const;

private:
    QString saveOnce(const OtherMoneyRecord &record, double amount);
    void post(const QString &code, bool audit);
    void removeOnce(const QString &code);
    Session &m_s;
    const OtherMoneyDescriptor &m_d;
};

} // namespace tavomi::finance
