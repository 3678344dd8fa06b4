#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace tavomi {

class Session;

// A result that is read a little at a time while other statements run on the same connection
// (a preview laid out page by page, a print): PostgreSQL drops the unread rows of a result that
// another statement interrupts, so there the whole result is held by the program. SQLite keeps
// stepping the one statement.
QSqlQuery runHeld(Session &session, const QString &sql, const QVariantList &values = {});

} // namespace tavomi
