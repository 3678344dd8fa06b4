#pragma once

#include "common/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tavomi {
class Session;
}

namespace tavomi::reports {

// A statement and the values bound to its '?' marks, in order.
struct Query
{
    QString sql;
    QVariantList values;
    // The rows of a kept result, read back in the order they were written: the same order each
    // time the statement runs.
    bool kept = false;
};

// The conditions of a where clause, each with its bound values. A text filter left empty adds
// nothing, so rows whose column is NULL are not lost to a "like '%%'".
class Conditions
{
public:
    explicit Conditions(const Session &session);

    // A condition written with '?' marks and the values for them.
    Conditions &add(const QString &condition, const QVariantList &values = {});
    // column contains the text (found literally, ASCII case ignored); nothing when the text is empty.
    Conditions &contains(const QString &column, const QString &text);
    // from <= column <= to on ISO date text.
    Conditions &dateRange(const QString &column, const QString &from, const QString &to);

    // " where a and b …", or an empty text when there is no condition.
    QString where() const;
    // " and a and b …" for a clause that has begun already.
    QString andClause() const;
    const QVariantList &values() const { return m_values; }
    const Session &session() const { return m_session; }

private:
    const Session &m_session;
    QStringList m_parts;
    QVariantList m_values;
};

// The expression rounded half away from zero to the given decimals, on either engine (PostgreSQL
// rounds numeric only; the cast also covers double precision expressions).
QString roundSql(const Session &session, const QString &expression, int decimals);

// A result kept per connection: a temporary table made once per connection (if it is not there)
// and emptied and refilled by each run, so two workstations never see each other's rows and no
// run creates or drops anything.
class ResultTable
{
public:
    ResultTable(QString name, QList<schema::Column> columns);

    const QString &name() const { return m_name; }
    // Creates the table when this connection has none yet, then empties it.
    void reset(Session &session) const;
    // insert into <name>(columns) <select>
    void fill(Session &session, const Query &select) const;
    // One row; values in column order.
    void insert(Session &session, const QVariantList &row) const;
    // select <columns> from <name>, or the display statement when one is set.
    Query all() const;
    void setDisplay(const Query &display) { m_display = display; }
    // Empties the table, fills it with the rows of the select, and returns all().
    Query replaceWith(Session &session, const Query &select) const;

private:
    QString m_name;
    QList<schema::Column> m_columns;
    Query m_display;
};

// True when the goods filter holds a bracket, which the reports refuse.
bool hasBracket(const QString &goodsName);

} // namespace tavomi::reports
