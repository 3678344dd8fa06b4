#pragma once

// The partner names of the receivables and the payables, kept in a table of their own for the
// customer box of their lists: the names that contain a typed text are found by a pass over a few
// thousand short rows, instead of a seek per distinct name in the large item table.
//
// One row per item table and name. Triggers on the item tables add a name when a row brings it
// (insert, or a change of the name); start-up makes what is missing and fills the table from the
// item tables when it was not kept until then. Names are never taken out when rows go: a name
// without rows only finds nothing. The lists read their rows from the item tables as before.

#include <QList>
#include <QString>

namespace tavomi {
class Session;
}

namespace tavomi::schema {

inline const QString kPartnerNamesTable = QStringLiteral("往来名称");

struct PartnerNameColumn
{
    QString table;
    QString column;
};
// The item tables whose partner names are kept, each with its name column: the receivables'
// customer and the payables' supplier.
const QList<PartnerNameColumn> &partnerNameColumns();

// Whether the names of table.column are kept in kPartnerNamesTable.
bool keepsPartnerNames(const Session &session, const QString &table, const QString &column);
// "select 名称 from <kept names> where 表名=? and 名称 <like> ?<escape>": the kept names of a table
// that match a pattern, bound as (table, pattern).
QString keptNamesLike(const QString &likeOperator, const QString &escape);
// The number of kept names of a table, bound as (table).
QString keptNamesCount();

// At start, in ensure()'s transaction: makes the table and the triggers that are missing, and fills
// the table again when any of them was missing.
void ensurePartnerNames(Session &session);
// Empties the table and fills it from the item tables (after they were emptied wholesale);
// nothing when the table is not there.
void refillPartnerNames(Session &session);
// Drops the table, its triggers and, on PostgreSQL, the functions they call.
void dropPartnerNames(Session &session);

} // namespace tavomi::schema
