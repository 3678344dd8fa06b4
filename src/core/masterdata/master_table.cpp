/*
 * Turns a MasterTableDef into SQL for one master-data table and runs it through the session. Reads
 * map each result row by position onto the definition's columns. Writes first check the write
 * permission, trim the input to exactly one value per column and check number columns, all before
 * any statement runs. Then runCommand and a TransactionGuard run the definition's hooks, the
 * statement and the log row, and commit is reached only if none of them throws. Key values are
 * looked up by column name in a full-width row, so callers pass whole rows even where only the key
 * columns matter.
 */
#include "masterdata/master_table.h"

#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/transaction.h"
#include "masterdata/field_error.h"
#include "masterdata/field_rules.h"

namespace tavomi {

int MasterTableDef::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == column)
            return i;
    return -1;
}

// Gives an empty string both for a column the definition lacks and for a row shorter than the
// definition, so a short row reads as empty values instead of failing.
QString MasterTableDef::value(const MasterRow &row, const QString &column) const
{
    const int i = indexOf(column);
    return i >= 0 && i < row.size() ? row.at(i) : QString();
}

QStringList MasterTableDef::columnNames() const
{
    QStringList out;
    for (const MasterColumn &c : columns)
        out << c.name;
    return out;
}

MasterTableStore::MasterTableStore(Session &session, const MasterTableDef &def)
    : m_session(session)
    , m_def(def)
{}

// Takes the first columns.size() result values as strings in definition order, so the SELECT must
// list the definition's columns in that same order.
QList<MasterRow> MasterTableStore::read(const QString &sql, const QVariantList &values) const
{
    QList<MasterRow> out;
    QSqlQuery q = m_session.run(sql, values);
    const int n = int(m_def.columns.size());
    while (q.next()) {
        MasterRow row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i).toString();
        out << row;
    }
    return out;
}

// Here listCondition is the only condition and needs no parentheses; orderBy is spliced in as raw
// SQL text, not bound.
QString MasterTableStore::listSql(const QString &orderBy) const
{
    QString sql = QStringLiteral("select %1 from %2").arg(m_def.columnNames().join(QLatin1Char(',')), m_def.table);
    if (!m_def.listCondition.isEmpty())
        sql += QStringLiteral(" where ") + m_def.listCondition;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    return sql;
}

QList<MasterRow> MasterTableStore::list(const QString &orderBy) const
{
    return read(listSql(orderBy), {});
}

// Texts line up with columns by position: extra texts are ignored and missing ones add no
// condition. Each non-empty trimmed text adds one placeholder condition and appends one pattern to
// values, so values stay in placeholder order. For example, texts {"", " ab "} over 编码,公司名 give
// one condition on 公司名, bound to containsPattern("ab").
QString MasterTableStore::searchSql(const MasterRow &texts, QVariantList &values) const
{
    QStringList conditions;
    // Parenthesised because it is joined by " and " with the text conditions.
    if (!m_def.listCondition.isEmpty())
        conditions << QLatin1Char('(') + m_def.listCondition + QLatin1Char(')');
    const QString like = likeOperator(m_session);
    for (int i = 0; i < m_def.columns.size() && i < texts.size(); ++i) {
        const QString t = texts.at(i).trimmed();
        if (t.isEmpty())
            continue;
        conditions << QStringLiteral("%1 %2 ?").arg(m_def.columns.at(i).name, like) + kLikeEscape;
        values << containsPattern(t);
    }
    QString sql = QStringLiteral("select %1 from %2").arg(m_def.columnNames().join(QLatin1Char(',')), m_def.table);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Search results always use the definition's listOrder, unlike listSql, which takes its order
    // from the caller.
    if (!m_def.listOrder.isEmpty())
        sql += QStringLiteral(" order by ") + m_def.listOrder;
    return sql;
}

QList<MasterRow> MasterTableStore::search(const MasterRow &texts) const
{
    QVariantList values;
    const QString sql = searchSql(texts, values);
    return read(sql, values);
}

// Appends to the caller's values, so in update the SET values already in the list come first and
// the key values follow, matching the order of the placeholders.
QString MasterTableStore::keyCondition(QVariantList &values, const MasterRow &key) const
{
    QStringList parts;
    for (const QString &k : m_def.keyColumns) {
        parts << k + QStringLiteral("=?");
        values << m_def.value(key, k).trimmed();
    }
    return parts.join(QStringLiteral(" and "));
}

// Matches on the key columns only; the row's other values are ignored, and only the first match is
// copied out.
bool MasterTableStore::find(const MasterRow &row, MasterRow *stored) const
{
    QVariantList values;
    const QString where = keyCondition(values, row);
    const QList<MasterRow> rows =
        read(QStringLiteral("select %1 from %2 where %3").arg(m_def.columnNames().join(QLatin1Char(',')), m_def.table, where),
             values);
    if (rows.isEmpty())
        return false;
    if (stored)
        *stored = rows.first();
    return true;
}

void MasterTableStore::checkWriteRight() const
{
    // An empty writeRight means the table needs no permission.
    if (!m_def.writeRight.isEmpty() && !hasRight(m_session, m_def.writeRight))
        throw Error(kNoRightText);
}

// Only columns whose field rule is Number are checked, in column order; the first bad value
// throws, and the message names the caption if set, else the column name.
void MasterTableStore::checkNumbers(const MasterRow &row) const
{
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const MasterColumn &c = m_def.columns.at(i);
        const FieldRule rule = fieldRule(m_def.table, c.name);
        if (rule.kind != FieldRule::Kind::Number)
            continue;
        const QString problem = numberProblem(c.caption.isEmpty() ? c.name : c.caption, row.value(i), rule.negativeAllowed);
        if (!problem.isEmpty())
            throw FieldError(problem, c.name);
    }
}

namespace {
// Pads with empty strings or cuts to size, so later row.at(i) stays in range and insert writes
// exactly one value per column.
MasterRow trimmed(const MasterRow &row, int size)
{
    MasterRow out;
    out.reserve(size);
    for (int i = 0; i < size; ++i)
        out << (i < row.size() ? row.at(i).trimmed() : QString());
    return out;
}
} // namespace

void MasterTableStore::insert(const MasterRow &input)
{
    checkWriteRight();
    const MasterRow row = trimmed(input, int(m_def.columns.size()));
    checkNumbers(row);
    // beforeInsert runs inside the transaction, so a refusal it throws skips the commit and leaves
    // no partial insert.
    runCommand(m_session, [&] {
        TransactionGuard tx(m_session);
        if (m_def.beforeInsert)
            m_def.beforeInsert(m_session, row);
        QStringList marks;
        QVariantList values;
        for (const QString &v : row) {
            marks << QStringLiteral("?");
            values << v;
        }
        m_session.execute(QStringLiteral("insert into %1(%2) values(%3)")
                              .arg(m_def.table, m_def.columnNames().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values);
        if (m_def.afterInsert)
            m_def.afterInsert(m_session, row);
        if (!m_def.logInsert.isEmpty())
            logAction(m_session, m_def.logSaveCategory, m_def.logInsert + m_def.value(row, m_def.nameColumn));
        tx.commit();
    });
}

void MasterTableStore::update(const MasterRow &input, const MasterRow &key)
{
    checkWriteRight();
    const MasterRow row = trimmed(input, int(m_def.columns.size()));
    // The key is trimmed separately and keeps the stored values. A changed key column is therefore
    // still found by its old value: when a customer is renamed from A to B, the WHERE on 公司名 binds
    // A.
    const MasterRow oldKey = trimmed(key, int(m_def.columns.size()));
    checkNumbers(row);
    runCommand(m_session, [&] {
        TransactionGuard tx(m_session);
        if (m_def.beforeUpdate)
            m_def.beforeUpdate(m_session, row, oldKey);
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < m_def.columns.size(); ++i) {
            sets << m_def.columns.at(i).name + QStringLiteral("=?");
            values << row.at(i);
        }
        // The SET values are already in values, and keyCondition appends the key values after
        // them.
        const QString where = keyCondition(values, oldKey);
        m_session.execute(QStringLiteral("update %1 set %2 where %3").arg(m_def.table, sets.join(QLatin1Char(',')), where), values);
        if (m_def.afterUpdate)
            m_def.afterUpdate(m_session, row, oldKey);
        if (!m_def.logUpdate.isEmpty())
            logAction(m_session, m_def.logSaveCategory, m_def.logUpdate + m_def.value(row, m_def.nameColumn));
        tx.commit();
    });
}

// No number check here: only the key values of the row are used.
void MasterTableStore::remove(const MasterRow &input)
{
    checkWriteRight();
    const MasterRow key = trimmed(input, int(m_def.columns.size()));
    runCommand(m_session, [&] {
        TransactionGuard tx(m_session);
        if (m_def.beforeDelete)
            m_def.beforeDelete(m_session, key);
        QVariantList values;
        const QString where = keyCondition(values, key);
        m_session.execute(QStringLiteral("delete from %1 where %2").arg(m_def.table, where), values);
        if (m_def.afterDelete)
            m_def.afterDelete(m_session, key);
        if (!m_def.logDelete.isEmpty())
            logAction(m_session, kLogImportant, m_def.logDelete + m_def.value(key, m_def.nameColumn));
        tx.commit();
    });
}

} // namespace tavomi
