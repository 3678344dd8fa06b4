/*
 * Builds the SQL pieces the reports share. Conditions gathers where-clause parts with their bound
 * values in the same order, so the ? marks and the values line up. roundSql rounds on either
 * engine. ResultTable keeps a temporary table per connection: reset makes it if missing and
 * empties it, fill and insert load it, and all reads it back. replaceWith does reset and fill in
 * one transaction.
 */
#include "reports/report_sql.h"

#include "common/helpers.h"
#include "common/session.h"
#include "common/transaction.h"

namespace tavomi::reports {

Conditions::Conditions(const Session &session)
    : m_session(session)
{
}

Conditions &Conditions::add(const QString &condition, const QVariantList &values)
{
    m_parts << condition;
    // Values are appended in the order of their parts, and where() joins the parts in that same
    // order.
    m_values << values;
    return *this;
}

Conditions &Conditions::contains(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    // Whitespace-only text counts as empty.
    if (t.isEmpty())
        return *this;
    return add(QStringLiteral("%1 %2 ?").arg(column, likeOperator(m_session)) + likeEscapeFor(t), {containsPattern(t)});
}

Conditions &Conditions::dateRange(const QString &column, const QString &from, const QString &to)
{
    // %1 appears twice; from and to are bound in that order. On yyyy-MM-dd text, string order is
    // date order, and both ends are included.
    return add(QStringLiteral("%1>=? and %1<=?").arg(column), {from, to});
}

QString Conditions::where() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" where ") + m_parts.join(QStringLiteral(" and "));
}

QString Conditions::andClause() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" and ") + m_parts.join(QStringLiteral(" and "));
}

QString roundSql(const Session &session, const QString &expression, int decimals)
{
    if (session.isPostgres())
        return QStringLiteral("round(cast(%1 as numeric),%2)").arg(expression).arg(decimals);
    return QStringLiteral("round(%1,%2)").arg(expression).arg(decimals);
}

ResultTable::ResultTable(QString name, QList<schema::Column> columns)
    : m_name(std::move(name))
    , m_columns(std::move(columns))
{
}

void ResultTable::reset(Session &session) const
{
    // Asked first, so that PostgreSQL has no "already exists" notice to print on every run.
    bool made = false;
    // A null result from to_regclass means the table is absent. On SQLite the temp master is
    // asked. On any other engine made stays false, and create … if not exists runs.
    if (session.isPostgres())
        made = !session.scalar(QStringLiteral("select to_regclass(?)::text"), {QStringLiteral("pg_temp.") + m_name}).isNull();
    else if (session.isSqlite())
        made = session.exists(QStringLiteral("select 1 from sqlite_temp_master where type='table' and name=?"), {m_name});
    if (!made) {
        QStringList parts;
        for (const schema::Column &c : m_columns)
            parts << c.name + QLatin1Char(' ') + schema::sqlType(session, c.kind);
        session.execute(QStringLiteral("create temporary table if not exists %1(%2)").arg(m_name, parts.join(QLatin1Char(','))));
    }
    // Runs on every reset, whether the table was just made or not, so each run starts from an
    // empty table.
    session.execute(QStringLiteral("delete from %1").arg(m_name));
}

namespace {
QStringList names(const QList<schema::Column> &columns)
{
    QStringList out;
    for (const schema::Column &c : columns)
        out << c.name;
    return out;
}
} // namespace

void ResultTable::fill(Session &session, const Query &select) const
{
    // The select must yield the columns in the order of m_columns, one for each.
    session.execute(QStringLiteral("insert into %1(%2) ").arg(m_name, names(m_columns).join(QLatin1Char(','))) + select.sql, select.values);
}

void ResultTable::insert(Session &session, const QVariantList &row) const
{
    QStringList marks;
    // One mark per column; the row must carry exactly that many values. The statement text is the
    // same for every row of a table.
    for (int i = 0; i < m_columns.size(); ++i)
        marks << QStringLiteral("?");
    session.runCached(QStringLiteral("insert into %1(%2) values(%3)")
                          .arg(m_name, names(m_columns).join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      row);
}

Query ResultTable::all() const
{
    Query q = m_display;
    if (q.sql.isEmpty())
        q.sql = QStringLiteral("select %1 from %2").arg(names(m_columns).join(QLatin1Char(',')), m_name);
    // Marks the rows as read back in the order they were written.
    q.kept = true;
    return q;
}

Query ResultTable::replaceWith(Session &session, const Query &select) const
{
    // Reset and fill share one transaction, which is committed only after fill returns.
    TransactionGuard tx(session);
    reset(session);
    fill(session, select);
    tx.commit();
    return all();
}

bool hasBracket(const QString &goodsName)
{
    // Either bracket alone is enough.
    return goodsName.contains(QLatin1Char('[')) || goodsName.contains(QLatin1Char(']'));
}

} // namespace tavomi::reports
