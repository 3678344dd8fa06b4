#pragma once

#include "common/connection_settings.h"
#include "common/error.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

struct sqlite3;

namespace tavomi {

class Statement;

// The one database session of the program. Every statement runs through it,
// always prepared, every value bound.
class Session
{
public:
    explicit Session(const QString &connectionName = QStringLiteral("tavomi"));
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the connection described by the settings; throws DbError with the driver's text.
    void open(const ConnectionSettings &settings);
    void close();
    // Closes and opens again with the same settings (backup and restore do this).
    void reopen();
    bool isOpen() const;

    const ConnectionSettings &settings() const { return m_settings; }
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    bool isSqlite() const { return m_settings.isSqlite(); }
    bool isPostgres() const { return m_settings.isPostgres(); }

    // Prepares the statement, binds the values by position ('?'), executes it.
    // execute() and exists() keep the statements they prepared for the next call with the same text.
    // Throws DbError on any failure. The query is forward-only.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;
    // Same, for statements that change rows: returns the number of rows affected.
    int execute(const QString &sql, const QVariantList &values = {}) const;
    // First column of the first row, or fallback when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {}, const QVariant &fallback = {}) const;

    // For statements run many times in one command (bill lines): prepared once per text and
    // kept until the connection closes. The returned query is positioned before its first row.
    QSqlQuery &runCached(const QString &sql, const QVariantList &values = {});
    // The same for the statements of the busiest commands (bill lines, postings): bound and run
    // through the database library itself where it can (statement.h). The statement stays valid
    // until clearCache() or the connection closes.
    Statement &statement(const QString &sql);
    // Runs a statement() that changes rows; the rows changed.
    int executeCached(const QString &sql, const QVariantList &values = {});
    // Forgets the prepared statements (after tables were created or dropped).
    void clearCache();
    // Lets go of the rows the cached statements still hold (they stay prepared).
    void finishCached();
    bool exists(const QString &sql, const QVariantList &values = {}) const;

    // Quotes an identifier the driver's way (only for names validated by the caller).
    QString quoteName(const QString &identifier) const;
    // Names of the tables of the current database/schema.
    QStringList tables() const;
    bool hasTable(const QString &name) const;
    // Whether an index of that name exists (PostgreSQL: in the current schema).
    bool hasIndex(const QString &name) const;
    // PostgreSQL: whether a function of that name exists in the current schema (SQLite keeps
    // none in the file: false).
    bool hasFunction(const QString &name) const;
    // Whether a trigger of that name is on the table (PostgreSQL: in the current schema).
    bool hasTrigger(const QString &table, const QString &name) const;
    QStringList columns(const QString &table) const;

    // Transactions; nested begin/commit pairs join the outer transaction.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // SQLite: a second connection to the same file, opened at the first call and closed with the
    // session, for a read that another thread makes while this connection is busy (one such
    // read at a time). It sees what was committed. Null for other engines and a database in
    // memory, or when it cannot be opened.
    sqlite3 *sideReader();

    // The application's session; forms reach the database through it.
    static Session &current();
    static bool hasCurrent();
    static void setCurrent(Session *session);

private:
    void applySqliteSettings();

    QString m_name;
    ConnectionSettings m_settings;
    int m_depth = 0;
    QHash<QString, QSqlQuery *> m_cache;
    QHash<QString, Statement *> m_statements;
    // execute() and exists() with values: their statements, prepared once per text; dropped
    // whole when there are more than kPlainStatements (texts made for one use, such as "in"
    // lists of any length, would otherwise pile up).
    Statement &plain(const QString &sql) const;
    mutable QHash<QString, Statement *> m_plain;
    bool m_rollbackOnly = false;
    sqlite3 *m_sideReader = nullptr;
};

// The connection settings every SQLite company file is opened with (session.cpp tells why).
inline constexpr int kSqlitePageSize = 4096;             // of a new file
inline constexpr int kSqliteCacheKiB = 65536;            // 64 MB page cache
inline constexpr qint64 kSqliteMmapBytes = 0x7fff0000;   // map up to 2 GB of the file
inline constexpr int kSqliteCheckpointPages = 10000;     // fold the log into the file at 40 MB

// A typed NULL text value for binding.
QVariant nullText();

// Lists that fetch their rows as the user scrolls keep a read open on their connection. SQLite
// lets no connection write while it still reads an older state of the file, so when a command's
// transaction is turned away, every such list first fetches the rest of its rows (which ends its
// read) and the transaction is asked for once more. A list registers while it holds unfetched rows.
class PendingReads
{
public:
    static void add(const void *owner, std::function<void()> fetchRest);
    static void remove(const void *owner);
    // Lets every registered list finish its read; false when none is registered.
    static bool finishAll();
};

// The error of a failed statement: the driver's text (and the statement), and whether the
// command may run again (Kind::Transient) or lost a race for a unique value (Kind::Duplicate).
DbError::Kind dbErrorKind(const QString &nativeCode, const QString &text);
DbError dbFailure(const QSqlError &e, const QString &sql = {});

// PostgreSQL: every workstation holds this advisory lock, shared, while it is connected to a
// company (the schema); restoring a backup takes it alone.
qint64 companyLockKey(const QString &schema);

} // namespace tavomi
