#include "common/session.h"

#include "common/driver_handle.h"
#include "common/error.h"
#include "common/statement.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

namespace tavomi {

namespace {
Q_LOGGING_CATEGORY(lcSql, "tavomi.sql")

Session *g_current = nullptr;

// The database's reason; the driver's own words (English) only when the database gave none.
QString describe(const QSqlError &e)
{
    // PostgreSQL adds the statement's line and a caret under the fault: only the first line.
    QString t = e.databaseText().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (t.startsWith(QLatin1String("ERROR:")))
        t = t.mid(6).trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("数据库错误") : t;
}

DbError::Kind classify(const QSqlError &e)
{
    return dbErrorKind(e.nativeErrorCode(), e.databaseText() + QLatin1Char(' ') + e.driverText());
}

DbError failure(const QSqlError &e, const QString &sql = {})
{
    return dbFailure(e, sql);
}
} // namespace

namespace {
QList<QPair<const void *, std::function<void()>>> &pendingReads()
{
    static QList<QPair<const void *, std::function<void()>>> readers;
    return readers;
}
} // namespace

void PendingReads::add(const void *owner, std::function<void()> fetchRest)
{
    remove(owner);
    pendingReads().append({owner, std::move(fetchRest)});
}

void PendingReads::remove(const void *owner)
{
    pendingReads().removeIf([owner](const auto &r) { return r.first == owner; });
}

bool PendingReads::finishAll()
{
    // A list may drop itself while it fetches: work on a copy.
    const auto readers = pendingReads();
    for (const auto &r : readers)
        r.second();
    return !readers.isEmpty();
}

// Busy and lock errors of SQLite, serialization failures and deadlocks of PostgreSQL end a
// command without harm: the transaction is rolled back and the command can run again.
DbError::Kind dbErrorKind(const QString &code, const QString &text)
{
    if (code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("40001")
        || code == QLatin1String("40P01") || code == QLatin1String("55P03")
        || text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked")))
        return DbError::Kind::Transient;
    if (code == QLatin1String("23505") || text.contains(QLatin1String("UNIQUE constraint failed")))
        return DbError::Kind::Duplicate;
    return DbError::Kind::Other;
}

DbError dbFailure(const QSqlError &e, const QString &sql)
{
    // The statement goes to the log, not to the user.
    if (!sql.isEmpty())
        qCInfo(lcSql).noquote() << describe(e) << "|" << sql;
    return DbError(dbFailureText(describe(e), sql), classify(e));
}

QString dbFailureText(const QString &reason, const QString &sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from)\\s+\"?([^\\s(\",]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression read(QStringLiteral("^\\s*(?:with|select)\\b.*?\\bfrom\\s+\"?([^\\s(\",]+)"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString what;
    const QRegularExpressionMatch w = write.match(sql);
    if (w.hasMatch()) {
        const QString verb = w.captured(1).toLower().simplified();
        const QString table = w.captured(2);
        if (verb == QLatin1String("insert into"))
            what = QStringLiteral("写入「%1」没有完成").arg(table);
        else if (verb == QLatin1String("update"))
            what = QStringLiteral("修改「%1」没有完成").arg(table);
        else
            what = QStringLiteral("删除「%1」的记录没有完成").arg(table);
        what += QStringLiteral("，这次操作的修改都已撤销。");
    } else {
        const QRegularExpressionMatch r = read.match(sql);
        what = r.hasMatch() ? QStringLiteral("读取「%1」没有完成。").arg(r.captured(1)) : QStringLiteral("数据库操作没有完成。");
    }
    return QStringLiteral("%1\n原因：%2").arg(what, reason);
}

qint64 companyLockKey(const QString &schema)
{
    // Two positive halves, so that pg_locks shows them as they are (classid, objid).
    quint32 hash = 2166136261u; // FNV-1a
    for (const char c : schema.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return (qint64(0x54415631) << 32) | qint64(hash & 0x7fffffffu);
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

Session::Session(const QString &connectionName)
    : m_name(connectionName)
{}

Session::~Session()
{
    close();
    if (g_current == this)
        g_current = nullptr;
}

void Session::open(const ConnectionSettings &settings)
{
    close();
    m_settings = settings;
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("数据库驱动 %1 不可用").arg(settings.driver));
    }
    QString options = settings.options;
    if (settings.isSqlite()) {
        QDir().mkpath(QFileInfo(settings.sqliteFile).absolutePath());
        db.setDatabaseName(settings.sqliteFile);
        if (!options.contains(QLatin1String("QSQLITE_BUSY_TIMEOUT")))
            options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=8000") + (options.isEmpty() ? QString() : QStringLiteral(";") + options);
    } else if (settings.isPostgres()) {
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        if (!settings.password.isEmpty())
            db.setPassword(settings.password);
    } else {
        db.setDatabaseName(settings.dsn.isEmpty() ? settings.database : settings.dsn);
        db.setUserName(settings.user);
        if (!settings.password.isEmpty())
            db.setPassword(settings.password);
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString text = describe(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(text);
    }
    if (settings.isSqlite()) {
        applySqliteSettings();
        addSqlFunctions(database());
    } else if (settings.isPostgres()) {
        run(QStringLiteral("SET client_encoding TO 'UTF8'"));
        // The schema's "create … if not exists" at every start would print a notice per index.
        run(QStringLiteral("SET client_min_messages TO warning"));
        const QString schema = scalar(QStringLiteral("select current_schema()")).toString();
        if (!schema.isEmpty())
            run(QStringLiteral("select pg_advisory_lock_shared(?)"), {companyLockKey(schema)});
    }
    m_depth = 0;
    m_rollbackOnly = false;
}

// The connection settings of a company file, chosen for a database of 0.5–2 GB on a workstation
// with a few GB of memory and measured on the generated large company (bench_large):
// - page_size 4096 for a new file: an audit changes stock rows spread over the whole catalogue,
//   and every changed page goes to the log whole; 8 KB and 16 KB pages made that audit slower.
// - cache_size 64 MB: the pages a command changes stay in memory until it commits (2 MB made a
//   spread audit 10–20% slower, 256 MB gained nothing).
// - mmap_size 2 GB (the library's limit): pages are read straight from the mapped file, shared
//   with the system's file cache, instead of being copied into the page cache of each program.
// - temp_store MEMORY: a sort of a million rows takes half the time it takes through temporary
//   files; the memory is given back when the statement ends.
// - synchronous FULL: each commit syncs the log once, so a command that returned survives a
//   power cut (NORMAL syncs only at checkpoints).
// - wal_autocheckpoint 10000 pages (40 MB): each checkpoint copies the log into the file and
//   syncs both, which on its own cost 150 ms; checkpointing after every 1000 pages made every
//   large audit pay it, and a longer log writes a page changed by several commands only once.
void Session::applySqliteSettings()
{
    // The page size is fixed when the first page is written: only a new file takes it.
    if (scalar(QStringLiteral("PRAGMA page_count")).toLongLong() == 0)
        run(QStringLiteral("PRAGMA page_size=%1").arg(kSqlitePageSize));
    // Switching the journal needs the database to itself: only when it is not WAL yet, so a
    // workstation can open while another one writes.
    if (scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
    // With NORMAL a power cut could take back the last sales after their receipts were printed.
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    run(QStringLiteral("PRAGMA foreign_keys=OFF"));
    run(QStringLiteral("PRAGMA cache_size=-%1").arg(kSqliteCacheKiB));
    run(QStringLiteral("PRAGMA mmap_size=%1").arg(kSqliteMmapBytes));
    run(QStringLiteral("PRAGMA temp_store=MEMORY"));
    run(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(kSqliteCheckpointPages));
}

sqlite3 *Session::sideReader()
{
    if (m_sideReader || !isSqlite() || !isOpen())
        return m_sideReader;
    sqlite3 *own = driverHandle<sqlite3>(database(), {"sqlite3*"});
    const char *file = own ? sqlite3_db_filename(own, "main") : nullptr;
    if (!file || !*file)
        return nullptr;
    sqlite3 *side = nullptr;
    if (sqlite3_open_v2(file, &side, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(side);
        return nullptr;
    }
    sqlite3_busy_timeout(side, 5000);
    // Pages straight from the file's mapping, as this connection reads them.
    sqlite3_exec(side, QStringLiteral("PRAGMA mmap_size=%1").arg(kSqliteMmapBytes).toUtf8().constData(), nullptr, nullptr, nullptr);
    m_sideReader = side;
    return m_sideReader;
}

void Session::close()
{
    if (m_sideReader) {
        sqlite3_close_v2(m_sideReader);
        m_sideReader = nullptr;
    }
    clearCache();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_depth = 0;
}

void Session::reopen()
{
    const ConnectionSettings s = m_settings;
    close();
    open(s);
}

bool Session::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Session::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Session::run(const QString &sql, const QVariantList &values) const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接没有打开"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Nothing to bind: run it as it is (PostgreSQL cannot prepare DDL or SET).
        if (!q.exec(sql))
            throw failure(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql))
        throw failure(q.lastError(), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw failure(q.lastError(), sql);
    return q;
}

QSqlQuery &Session::runCached(const QString &sql, const QVariantList &values)
{
    QSqlQuery *q = m_cache.value(sql);
    if (!q) {
        QSqlDatabase db = database();
        if (!db.isOpen())
            throw DbError(QStringLiteral("数据库连接没有打开"));
        q = new QSqlQuery(db);
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            const DbError error = failure(q->lastError(), sql);
            delete q;
            throw error;
        }
        m_cache.insert(sql, q);
    }
    q->finish();
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    if (!q->exec())
        throw failure(q->lastError(), sql);
    return *q;
}

Statement &Session::statement(const QString &sql)
{
    Statement *st = m_statements.value(sql);
    if (!st) {
        st = Statement::prepare(database(), sql).release();
        m_statements.insert(sql, st);
    }
    return *st;
}

int Session::executeCached(const QString &sql, const QVariantList &values)
{
    return statement(sql).execute(values);
}

void Session::finishCached()
{
    for (QSqlQuery *q : std::as_const(m_cache))
        q->finish();
    for (Statement *st : std::as_const(m_statements))
        st->finish();
    for (Statement *st : std::as_const(m_plain))
        st->finish();
}

void Session::clearCache()
{
    qDeleteAll(m_cache);
    m_cache.clear();
    qDeleteAll(m_statements);
    m_statements.clear();
    qDeleteAll(m_plain);
    m_plain.clear();
}

namespace {
constexpr int kPlainStatements = 300;
}

Statement &Session::plain(const QString &sql) const
{
    Statement *st = m_plain.value(sql);
    if (!st) {
        if (m_plain.size() >= kPlainStatements) {
            qDeleteAll(m_plain);
            m_plain.clear();
        }
        st = Statement::prepare(database(), sql).release();
        m_plain.insert(sql, st);
    }
    return *st;
}

int Session::execute(const QString &sql, const QVariantList &values) const
{
    // Nothing to bind: run it as it is (PostgreSQL cannot prepare DDL or SET).
    if (values.isEmpty())
        return run(sql).numRowsAffected();
    return plain(sql).execute(values);
}

QVariant Session::scalar(const QString &sql, const QVariantList &values, const QVariant &fallback) const
{
    QSqlQuery q = run(sql, values);
    if (q.next())
        return q.value(0);
    return fallback;
}

bool Session::exists(const QString &sql, const QVariantList &values) const
{
    if (values.isEmpty())
        return run(sql).next();
    return plain(sql).exists(values);
}

QString Session::quoteName(const QString &identifier) const
{
    return database().driver()->escapeIdentifier(identifier, QSqlDriver::TableName);
}

QStringList Session::tables() const
{
    if (isPostgres()) {
        QStringList out;
        QSqlQuery q = run(QStringLiteral(
            "select table_name from information_schema.tables where table_schema = current_schema()"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    return database().tables(QSql::Tables);
}

bool Session::hasTable(const QString &name) const
{
    if (isPostgres())
        return exists(QStringLiteral("select 1 from information_schema.tables where table_schema = current_schema() and table_name = ?"),
                      {name});
    if (isSqlite())
        return exists(QStringLiteral("select 1 from sqlite_master where type in ('table','view') and name = ?"), {name});
    return tables().contains(name);
}

bool Session::hasIndex(const QString &name) const
{
    if (isPostgres())
        return exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"), {name});
    return exists(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {name});
}

bool Session::hasFunction(const QString &name) const
{
    return isPostgres()
        && exists(QStringLiteral("select 1 from pg_proc p join pg_namespace n on n.oid=p.pronamespace "
                                 "where p.proname=? and n.nspname=current_schema()"),
                  {name});
}

bool Session::hasTrigger(const QString &table, const QString &name) const
{
    if (isPostgres())
        return exists(QStringLiteral("select 1 from pg_trigger t join pg_class c on c.oid=t.tgrelid "
                                     "join pg_namespace n on n.oid=c.relnamespace "
                                     "where n.nspname=current_schema() and c.relname=? and t.tgname=?"),
                      {table, name});
    return exists(QStringLiteral("select 1 from sqlite_master where type='trigger' and tbl_name=? and name=?"), {table, name});
}

QStringList Session::columns(const QString &table) const
{
    QStringList out;
    if (isPostgres()) {
        QSqlQuery q = run(QStringLiteral("select column_name from information_schema.columns "
                                         "where table_schema = current_schema() and table_name = ? order by ordinal_position"),
                          {table});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    const QSqlRecord rec = database().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

void Session::begin()
{
    if (m_depth == 0) {
        // A cached statement left positioned on a row would keep an old snapshot of the file
        // open, and SQLite refuses to write from an old snapshot once another workstation wrote.
        finishCached();
        if (isSqlite()) {
            // Take the write lock at once: a reader that later wants to write could otherwise be
            // refused mid-command when another workstation wrote in between.
            QSqlQuery q(database());
            bool begun = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            // A list still reading an older state keeps this connection from writing.
            if (!begun && classify(q.lastError()) == DbError::Kind::Transient && PendingReads::finishAll())
                begun = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!begun)
                throw failure(q.lastError());
        } else if (!database().transaction()) {
            throw failure(database().lastError());
        }
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Session::commit()
{
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    if (m_rollbackOnly) {
        rollback();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    if (!database().commit()) {
        const DbError error = failure(database().lastError());
        database().rollback();
        m_depth = 0;
        throw error;
    }
    m_depth = 0;
    finishCached();
}

void Session::rollback()
{
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        // An inner command failed: the whole outer command must not commit.
        --m_depth;
        m_rollbackOnly = true;
        return;
    }
    finishCached();
    database().rollback();
    m_depth = 0;
    m_rollbackOnly = false;
}

Session &Session::current()
{
    if (!g_current)
        throw DbError(QStringLiteral("数据库会话没有建立"));
    return *g_current;
}

bool Session::hasCurrent()
{
    return g_current != nullptr;
}

void Session::setCurrent(Session *session)
{
    g_current = session;
}

} // namespace tavomi
