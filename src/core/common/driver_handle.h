#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <initializer_list>

namespace tavomi {

// The driver's own connection (sqlite3*, PGconn*), when its handle is of one of these types; for
// the few places that stream rows through the database library itself.
template <typename T>
T *driverHandle(const QSqlDatabase &db, std::initializer_list<const char *> typeNames)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid())
        return nullptr;
    for (const char *name : typeNames)
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<T *const *>(handle.constData());
    return nullptr;
}

} // namespace tavomi
