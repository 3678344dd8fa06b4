/*
 * Runs one statement with positional values, throwing on a closed connection or a driver error,
 * and returns the query positioned before its first row.
 */
#include "common/held_result.h"

#include "common/error.h"
#include "common/session.h"

#include <QSqlError>

namespace tavomi {

QSqlQuery runHeld(Session &session, const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = session.database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接没有打开"));
    QSqlQuery q(db);
    // Scrollable on PostgreSQL, so its driver fetches every row at once.
    q.setForwardOnly(!session.isPostgres());
    if (!q.prepare(sql))
        throw dbFailure(q.lastError(), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw dbFailure(q.lastError(), sql);
    return q;
}

} // namespace tavomi
