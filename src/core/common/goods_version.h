#pragma once

// A mark of the goods' codes, units and names as they stand: a table of one row whose text is
// made anew, at random, whenever a goods is added or deleted or one of those three columns
// changes. The analyses keep the goods they read and read them again only when the mark has
// changed (a receipt's audit, which sets 进价, leaves it as it is).
//
// SQLite sets the mark in the statement that changes the goods. PostgreSQL sets it at commit,
// once per transaction: the row is then locked only for the moment of the commit, so a long
// import of goods does not hold up another workstation's edit, and no two lock it in turn.

#include <QString>

namespace tavomi {
class Session;
}

namespace tavomi::schema {

inline const QString kGoodsVersionTable = QStringLiteral("商品版本");

// At start, in ensure()'s transaction: makes the table and the triggers that are missing.
void ensureGoodsVersion(Session &session);
// Drops the table, its triggers and, on PostgreSQL, the function they call.
void dropGoodsVersion(Session &session);
// The mark as the session sees it; empty inside a transaction (where the session may see goods
// it has not committed, and on PostgreSQL the mark is set only at commit) or when there is none.
QString goodsVersion(Session &session);

} // namespace tavomi::schema
