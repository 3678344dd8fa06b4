#pragma once

#include "documents/bill.h"
#include "documents/bill_descriptor.h"
#include "documents/stock_ledger.h"

#include <QStringList>

#include <optional>

namespace tavomi {
class Session;
class Statement;
}

namespace tavomi::docs {

// Saves, loads, deletes, audits and un-audits the bills of one type. Every command is one
// transaction; state changes only happen where the stored flag still has the expected value.
class BillStore
{
public:
    BillStore(Session &session, const BillDescriptor &descriptor);
    BillStore(Session &session, BillKind kind);
    virtual ~BillStore() = default;

    const BillDescriptor &descriptor() const { return m_d; }

    // A number for a new bill: prefix + date + time, moved on while it is taken.
    virtual QString newNumber() const;
    // Unaudited bills, oldest first.
    QStringList unauditedNumbers() const;
    bool exists(const QString &number) const;
    // Throws Error when the bill does not exist.
    Bill load(const QString &number) const;

    struct SaveResult
    {
        QString number;
        int kept = 0;
        int dropped = 0;        // lines whose code is not an active goods
        bool discarded = false; // no line was kept: nothing stays
        bool renumbered = false;
        BillStamp stamp;        // the saved version
    };
    // The commands below act on a bill by its number. Given `loaded` (the version a form shows),
    // they act only while the stored bill is still that version, and refuse otherwise.
    using Loaded = std::optional<BillStamp>;

    // New (modify = false) or replacing an unaudited bill (modify = true). Amounts are recomputed
    // from quantity × price × discount and rounded to cents.
    SaveResult save(Bill &bill, bool modify, const Loaded &loaded = {});
    void remove(const QString &number, const Loaded &loaded = {});
    // Returns the message that closes a successful audit.
    QString audit(const QString &number, const Loaded &loaded = {});
    void unaudit(const QString &number, const Loaded &loaded = {});
    // Throws the refusal unaudit() would give (permission, stored flag, version, money guard)
    // without changing anything, so the form can refuse before it asks for confirmation.
    void checkUnaudit(const QString &number, const Loaded &loaded = {});
    // The audit without its permission check and money step, inside the caller's transaction:
    // the flag (only where it is still 0), the log row and the stock. For a command that writes
    // the money rows itself (the front counter's tender). Returns the bill as audited.
    Bill auditSteps(const QString &number, const Loaded &loaded = {});

    // Stock check of a sales bill: whether the warehouse of a line holds what the bill takes of that
    // goods from that warehouse over all its lines (a missing stock table or row holds nothing).
    // Checks line `index`, or every line in order when index < 0; returns the first line short of
    // stock with its warning in `message`, or -1.
    int stockShortage(const Bill &bill, int index, QString *message);

    // The line amount rule of the grid.
    static double lineAmount(const BillLine &line);

protected:
    Session &session() const { return m_s; }

private:
    SaveResult saveOnce(Bill &bill, bool modify, const Loaded &loaded);
    void removeOnce(const QString &number, const Loaded &loaded);
    QString auditOnce(const QString &number, const Loaded &loaded);
    void unauditOnce(const QString &number, const Loaded &loaded);
    // " and <date>=? and <time>=? and 操作员=?" with its values, when a version is given.
    QString versionCondition(const Loaded &loaded, QVariantList *values) const;
    // Why a command that found no bill in the expected state was turned away: the bill is gone,
    // its audit flag is not the expected one, or it was saved again since it was loaded.
    [[noreturn]] void refuse(const QString &number, int expectedFlag, const QString &gone, const QString &flagged) const;
    QString masterDateColumn() const;
    QString masterTimeColumn() const;
    void insertMaster(const Bill &bill);
    // The statement that inserts a line of this kind of bill.
    QString lineInsertSql() const;
    void insertLine(Statement &insert, const Bill &bill, const BillLine &line, int row);
    QList<BillLine> savedLines(const QString &number) const;
    void post(const Bill &bill, int direction);
    // Stock take: the warehouse's book figures and each line's gain or loss, worked out at save.
    void countBook(const QString &warehouse, QList<BillLine> &lines);
    // Stock take: keeps what the counted rows held before the count (audit), and gives it back
    // (un-audit), refusing while a later audited count of the same goods depends on this one.
    void keepPreCount(StockLedger &ledger, const Bill &bill);
    bool restorePreCount(StockLedger &ledger, const Bill &bill);
    void preCountGuard(const Bill &bill);
    // Transfer: both warehouses of every line exist and differ.
    void checkTransferWarehouses(const QList<BillLine> &lines) const;
    // A bill that posts each line to its own warehouse names one on every line.
    void checkLineWarehouses(const QList<BillLine> &lines) const;
    // Refusals of an un-audit that depend on what happened since the audit.
    void unauditGuard(const Bill &bill);
    QString moneyStep(const Bill &bill);
    void moneyGuard(const Bill &bill);
    void moneyReverse(const Bill &bill);
    void closeOrder(const Bill &bill, bool audit);
    void rememberPrice(const QString &customerCode, const BillLine &line);

    Session &m_s;
    const BillDescriptor &m_d;
};

} // namespace tavomi::docs
