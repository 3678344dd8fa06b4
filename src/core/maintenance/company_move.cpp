/*
 * Moves a whole company to a PostgreSQL schema or to a new SQLite file and checks the copy; the
 * company is every schema table plus the warehouse tables listed in 货位. moveCompany opens the
 * target through Target, which refuses the source itself and classifies the target as empty,
 * holding a company, or left by an unfinished move. It then takes a SourceSnapshot so that every
 * read sees one moment, plans the tables with their row counts, and has Target create the schema
 * with a marker table. Each table is copied in one target transaction, with its indexes dropped
 * and remade. Row counts, checksums and the books are compared afterwards: a failed check discards
 * the target, while a passing one drops the marker and, for SQLite, renames the temporary file
 * into place.
 */
#include "maintenance/company_move.h"
#include "maintenance/move_rows.h"

#include "common/clock.h"
#include "common/driver_handle.h"
#include "common/error.h"
#include "common/goods_version.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/partner_names.h"
#include "common/permissions.h"
#include "common/program_folder.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavomi::maintenance {

namespace {
using schema::Kind;
using namespace move;

// Rows between two progress reports (and two looks at the user's "取消").
constexpr qint64 kRowsPerReport = 20000;
// How long the move waits for a server that does not answer.
constexpr int kConnectTimeoutSeconds = 10;

// Gives every Session its own connection name: the first target is tavomi-move-target-1 and the
// next tavomi-move-target-2.
int g_sessions = 0;
QString sessionName(const char *what)
{
    return QStringLiteral("tavomi-move-%1-%2").arg(QLatin1String(what)).arg(++g_sessions);
}

// --- the target ---------------------------------------------------------------------------------

// The reason a server turned the connection away, in the user's words, with the server's own.
Error connectFailure(const ConnectionSettings &target, const QString &reason)
{
    // The order of the tests matters. A message naming a password or authentication is treated as
    // a login failure before the "does not exist" cases are looked at, and any message that
    // matches nothing falls back to the address and port text.
    const QString r = reason.toLower();
    QString what;
    if (r.contains(QLatin1String("password")) || r.contains(QLatin1String("authentication")))
        what = QStringLiteral("数据库服务器拒绝了用户“%1”：用户名或密码不正确。").arg(target.user);
    else if (r.contains(QLatin1String("database")) && r.contains(QLatin1String("does not exist")))
        what = QStringLiteral("服务器上没有数据库“%1”，请先请数据库管理员建立它。").arg(target.database);
    else if (r.contains(QLatin1String("role")) && r.contains(QLatin1String("does not exist")))
        what = QStringLiteral("服务器上没有用户“%1”。").arg(target.user);
    else if (r.contains(QLatin1String("permission denied")))
        what = QStringLiteral("用户“%1”没有连接数据库“%2”的权限。").arg(target.user, target.database);
    else
        what = QStringLiteral("无法连接数据库服务器 %1:%2，请检查服务器地址、端口，以及服务器是否已经启动。").arg(target.host).arg(target.port);
    // Only the first line of the server's message is appended.
    return Error(what + QStringLiteral("\n原因：") + reason.trimmed().section(QLatin1Char('\n'), 0, 0));
}

Error createFailure(const Session &target, const DbError &e)
{
    const QString text = e.message();
    if (text.contains(QLatin1String("permission denied"), Qt::CaseInsensitive))
        return Error(QStringLiteral("用户“%1”没有在数据库“%2”里建表的权限，迁移没有进行，目标数据库保持原样。"
                                    "请数据库管理员授予建表权限(例如 GRANT CREATE ON SCHEMA … TO %1)。\n%3")
                         .arg(target.settings().user, target.settings().database, text));
    return Error(QStringLiteral("无法在目标数据库里建立账套：%1").arg(text));
}

void openTarget(Session &session, ConnectionSettings settings)
{
    // An existing options string keeps its entries: "sslmode=require" becomes
    // "sslmode=require;connect_timeout=10".
    if (settings.isPostgres() && !settings.options.contains(QLatin1String("connect_timeout")))
        settings.options += (settings.options.isEmpty() ? QString() : QStringLiteral(";"))
                            + QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
    try {
        session.open(settings);
    } catch (const DbError &e) {
        // A PostgreSQL failure is put in the user's words by connectFailure; a SQLite failure
        // names the file.
        if (settings.isPostgres())
            throw connectFailure(settings, e.message());
        throw Error(QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(settings.sqliteFile), e.message()));
    }
}

QStringList warehouseNames(const Session &s)
{
    QStringList out;
    if (!s.hasTable(QStringLiteral("货位")))
        return out;
    {
        QSqlQuery q = s.run(QStringLiteral("select 货位名称 from 货位 order by 货位编码"));
        while (q.next())
            out << q.value(0).toString();
    }
    // Drops names that are empty, refused by checkWarehouseTableName, or without a table of their
    // own, so only tables that exist are planned or dropped.
    out.removeIf([&s](const QString &w) { return w.isEmpty() || !checkWarehouseTableName(w).isEmpty() || !s.hasTable(w); });
    out.removeDuplicates();
    return out;
}

TargetState stateOf(const QStringList &tables)
{
    // The marker outweighs everything else; one table of the schema is enough for Company, and a
    // database holding only other tables counts as Empty.
    if (tables.contains(kIncompleteMarker))
        return TargetState::Incomplete;
    for (const schema::Table &t : schema::tables())
        if (tables.contains(t.name))
            return TargetState::Company;
    return TargetState::Empty;
}

// The tables of a SQLite file, read without writing to it; empty for a missing or empty file.
QStringList sqliteFileTables(const QString &file)
{
    // A missing or zero-length file has no tables and counts as Empty, so the move may write
    // there.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
        return {};
    sqlite3 *db = nullptr;
    QStringList out;
    QString error;
    // Opened read-only, so the check never creates the file or changes it.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &stmt, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
    } else {
        // sqlite3_open_v2 leaves the handle null only when it could not allocate one.
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
    // Closed on every path, because SQLite returns a handle even when the open fails; closing a
    // null handle does nothing.
    sqlite3_close_v2(db);
    if (!error.isEmpty())
        throw Error(QStringLiteral("文件 %1 已经存在，而且不是数据库，请另选一个新文件名：%2").arg(QDir::toNativeSeparators(file), error));
    // A readable database holding none of the schema's tables belongs to another program and is
    // never overwritten.
    if (!out.isEmpty() && stateOf(out) == TargetState::Empty)
        throw Error(QStringLiteral("文件 %1 是另一个程序的数据库，请另选一个新文件名。").arg(QDir::toNativeSeparators(file)));
    return out;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath resolves links but is empty for a missing file, so cleaned absolute paths
    // are compared when either file is missing.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Whether a PostgreSQL target is the source itself: the source's own connection shows on the
// target's server, in the same database, and both work in the same schema.
bool sameCompany(const Session &source, const Session &target)
{
    if (!source.isPostgres() || !target.isPostgres())
        return false;
    QVariantList who;
    {
        // Identifies the source's own connection by backend pid, start time and schema.
        QSqlQuery q = source.run(QStringLiteral("select pg_backend_pid(),backend_start::text,current_schema() from pg_stat_activity "
                                                "where pid=pg_backend_pid()"));
        if (!q.next())
            return false;
        who = {q.value(0), q.value(1), q.value(2)};
        // The query is read to its end before the scope closes it.
        while (q.next()) {
        }
    }
    // The start time is matched as well as the pid, so that an unrelated backend with the same pid
    // on another server does not match.
    return target.exists(QStringLiteral("select 1 from pg_stat_activity where pid=? and backend_start::text=? "
                                        "and datname=current_database() and current_schema()=?"),
                         who);
}

// The database a move writes: a PostgreSQL schema, or a new SQLite file that is written under a
// temporary name beside the chosen one and renamed at the end.
class Target
{
public:
    Target(const Session &source, const ConnectionSettings &settings)
        : m_settings(settings)
        , m_session(sessionName("target"))
    {
        if (m_settings.isSqlite()) {
            // Made absolute first, so that the checks, the temporary name and the final rename all
            // use one path.
            m_settings.sqliteFile = QFileInfo(m_settings.sqliteFile).absoluteFilePath();
            if (m_settings.sqliteFile.trimmed().isEmpty() || QFileInfo(m_settings.sqliteFile).isDir())
                throw Error(QStringLiteral("请选择一个新的数据库文件名!"));
            if (source.isSqlite() && sameFile(source.settings().sqliteFile, m_settings.sqliteFile))
                throw Error(QStringLiteral("目标就是正在使用的数据库，请另选一个文件!"));
            if (!QFileInfo(QFileInfo(m_settings.sqliteFile).absolutePath()).isDir())
                throw Error(QStringLiteral("文件夹 %1 不存在!").arg(QDir::toNativeSeparators(QFileInfo(m_settings.sqliteFile).absolutePath())));
            // For SQLite nothing is opened yet: only the tables of the file are read.
            m_state = stateOf(sqliteFileTables(m_settings.sqliteFile));
            return;
        }
        if (!m_settings.isPostgres())
            throw Error(QStringLiteral("只能迁移到 PostgreSQL 数据库或新的 SQLite 文件"));
        openTarget(m_session, m_settings);
        // current_schema() is NULL when no schema on the search_path exists, which gives an empty
        // string here.
        m_schema = m_session.scalar(QStringLiteral("select current_schema()")).toString();
        if (m_schema.isEmpty())
            throw Error(QStringLiteral("用户“%1”在数据库“%2”里没有可用的模式(schema)，请数据库管理员建立一个并设为它的 search_path。")
                            .arg(m_settings.user, m_settings.database));
        if (sameCompany(source, m_session))
            throw Error(QStringLiteral("目标就是正在使用的数据库，请另选一个数据库!"));
        m_state = stateOf(m_session.tables());
    }

    ~Target()
    {
        // Only a target that create has begun, and that finish has not completed, is discarded; so
        // an exception anywhere after create removes what the move wrote, while a target that was
        // only inspected is left alone.
        if (m_made && !m_finished)
            discard();
    }

    TargetState state() const { return m_state; }
    Session &session() { return m_session; }

    // Makes the schema as at a first start, with the marker, in one transaction; a company that
    // was there goes in the same transaction.
    void create(const QString &sourceText)
    {
        if (m_settings.isSqlite()) {
            const QFileInfo info(m_settings.sqliteFile);
            // What an earlier move that was killed left beside the file goes first.
            removeStaleCopyFiles(info.absolutePath());
            // The temporary file lies in the chosen file's folder, so the rename in finish stays
            // within that folder.
            QTemporaryFile file(QDir(info.absolutePath()).filePath(info.fileName() + QStringLiteral(".XXXXXX.moving.tmp")));
            if (!file.open())
                throw Error(QStringLiteral("文件夹 %1 不能写入!").arg(QDir::toNativeSeparators(info.absolutePath())));
            // The file must outlive the QTemporaryFile object, because the session reopens it by
            // name.
            file.setAutoRemove(false);
            m_temporary = file.fileName();
            // Held while the file is written, so that a start meanwhile leaves it alone.
            m_writing = std::make_unique<QLockFile>(writerLockName(m_temporary));
            // The lock is only tried and never waited for.
            m_writing->tryLock(0);
            file.close();
            ConnectionSettings s = m_settings;
            s.sqliteFile = m_temporary;
            // Set before the open, so that a failed open still lets the destructor remove the
            // temporary file.
            m_made = true;
            openTarget(m_session, s);
        } else if (m_state != TargetState::Empty) {
            // Nobody may work in the company that is replaced.
            if (!m_session.scalar(QStringLiteral("select pg_try_advisory_lock(?)"), {companyLockKey(m_schema)}).toBool())
                throw Error(QStringLiteral("还有工作站正在使用目标数据库里的账套，请让它们先退出本程序再迁移!"));
        }
        try {
            TransactionGuard tx(m_session);
            if (m_settings.isPostgres())
                m_session.scalar(QStringLiteral("select set_config('lock_timeout', '15000', true)"));
            if (m_state != TargetState::Empty)
                dropCompany();
            m_made = true;
            schema::ensure(m_session);
            // While this table exists, stateOf reports Incomplete and refuseIncompleteMove turns
            // the database away; only finish drops it.
            m_session.execute(QStringLiteral("create table %1(来源 text,开始 text)").arg(kIncompleteMarker));
            m_session.execute(QStringLiteral("insert into %1(来源,开始) values(?,?)").arg(kIncompleteMarker),
                              {sourceText, Clock::today() + QLatin1Char(' ') + Clock::timeText()});
            tx.commit();
        } catch (const DbError &e) {
            throw createFailure(m_session, e);
        }
        // Cached statements prepared before the schema was made are cleared.
        m_session.clearCache();
    }

    // The indexes of a table, as statements that make them again: a table is filled without them
    // and indexed once, in the same transaction, which is several times faster than keeping every
    // index up to date row by row.
    QList<QPair<QString, QString>> dropIndexes(const TablePlan &plan)
    {
        QList<QPair<QString, QString>> out;
        {
            // On PostgreSQL, indexes that back a constraint (primary key, unique) are left alone,
            // since drop index cannot remove them. On SQLite, a NULL sql marks an automatic index,
            // which cannot be dropped either.
            QSqlQuery q = m_settings.isPostgres()
                ? m_session.run(QStringLiteral("select indexname,indexdef from pg_indexes i where schemaname=current_schema() and tablename=? "
                                               "and not exists (select 1 from pg_constraint c where c.conname=i.indexname "
                                               "and c.connamespace=current_schema()::regnamespace)"),
                                {plan.name})
                : m_session.run(QStringLiteral("select name,sql from sqlite_master where type='index' and tbl_name=? and sql is not null"),
                                {plan.name});
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString()});
        }
        for (const auto &index : out)
            m_session.execute(QStringLiteral("drop index %1").arg(m_session.quoteName(index.first)));
        // Cached statements are cleared after the schema change.
        m_session.clearCache();
        return out;
    }
    void restoreIndexes(const QList<QPair<QString, QString>> &indexes)
    {
        // PostgreSQL makes no index of a table whose rows still have triggers to run at commit
        // (the goods' mark): they run now.
        if (m_settings.isPostgres())
            m_session.execute(QStringLiteral("set constraints all immediate"));
        // The saved definitions are run as read, so every index comes back with its name and
        // options.
        for (const auto &index : indexes)
            m_session.execute(index.second);
    }

    void createWarehouse(const QString &name)
    {
        // Remembered so that dropCompany removes the table even when 货位 has no row for it yet.
        m_warehouses << name;
        MaintainStockTable(m_session, StockTableAction::Create, name);
    }

    // Counters the server keeps (sequences of serial or identity columns) past the copied values.
    void advanceSequences()
    {
        if (!m_settings.isPostgres())
            return;
        QList<QStringList> owned;
        {
            // Sequences of this schema that a column owns ('a' for serial, 'i' for identity), each
            // with its table and column.
            QSqlQuery q = m_session.run(QStringLiteral(
                "select s.relname,t.relname,a.attname from pg_class s join pg_namespace n on n.oid=s.relnamespace "
                "join pg_depend d on d.objid=s.oid and d.classid='pg_class'::regclass and d.deptype in ('a','i') "
                "join pg_class t on t.oid=d.refobjid join pg_attribute a on a.attrelid=t.oid and a.attnum=d.refobjsubid "
                "where s.relkind='S' and n.nspname=current_schema()"));
            while (q.next())
                owned.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        }
        // With is_called false the next nextval returns the given value: when the column's highest
        // value is 41 the next is 42, and for an empty table it is 1.
        for (const QStringList &o : owned)
            m_session.scalar(QStringLiteral("select setval(?::regclass, coalesce((select max(%1) from %2),0)+1, false)")
                                 .arg(m_session.quoteName(o[2]), m_session.quoteName(o[1])),
                             {m_session.quoteName(o[0])});
    }

    // The target is checked: the marker goes, and a SQLite file takes its name.
    void finish()
    {
        m_session.clearCache();
        // Dropping the marker is the step that makes the target usable.
        m_session.execute(QStringLiteral("drop table %1").arg(kIncompleteMarker));
        if (m_settings.isSqlite()) {
            // The connection is closed before the file it uses is renamed.
            m_session.close();
            const QString file = m_settings.sqliteFile;
            // A log beside a replaced file belongs to that file, not to this one.
            for (const char *part : {"-wal", "-shm", "-journal"})
                QFile::remove(file + QLatin1String(part));
            // An existing file at the chosen name, a company being replaced, is removed so that
            // the rename can take its place.
            QFile::remove(file);
            if (!QFile::rename(m_temporary, file))
                throw Error(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file)));
            // The writer lock is released only after the file carries its final name.
            m_writing.reset();
        }
        m_finished = true;
    }

    // Removes what the move made; where that fails the marker stays and the target is refused.
    void discard()
    {
        // Set first, so that the destructor does not run discard again even when this run fails.
        m_finished = true;
        if (m_settings.isSqlite()) {
            m_session.close();
            // The empty suffix removes the temporary file itself.
            for (const char *part : {"", "-wal", "-shm", "-journal"})
                QFile::remove(m_temporary + QLatin1String(part));
            m_writing.reset();
            return;
        }
        try {
            if (!m_session.isOpen())
                return;
            // A copy can fail inside its table transaction, so every open level is rolled back
            // before the drop.
            while (m_session.inTransaction())
                m_session.rollback();
            m_session.clearCache();
            TransactionGuard tx(m_session);
            dropCompany();
            tx.commit();
        } catch (const Error &) {
        }
    }

private:
    void dropCompany()
    {
        // Warehouses listed in 货位 plus those made during this move, each dropped once.
        QStringList tables = warehouseNames(m_session) + m_warehouses;
        tables.removeDuplicates();
        for (const QString &w : tables)
            m_session.execute(QStringLiteral("drop table if exists %1").arg(m_session.quoteName(w)));
        for (const schema::Table &t : schema::tables())
            m_session.execute(QStringLiteral("drop table if exists %1").arg(t.name));
        m_session.execute(QStringLiteral("drop table if exists %1").arg(kIncompleteMarker));
        if (m_settings.isSqlite()) {
            // The goods search index outlives 商品 and its triggers otherwise.
            m_session.execute(QStringLiteral("drop table if exists %1").arg(schema::kGoodsSearchTermsTable));
            m_session.execute(QStringLiteral("drop table if exists %1").arg(schema::kGoodsSearchTable));
        }
        schema::dropPartnerNames(m_session);
        schema::dropGoodsVersion(m_session);
        // PostgreSQL functions are dropped by their full signature.
        if (m_settings.isPostgres())
            for (const char *f : {"goods_grams(text,text,text)", "goods_grams_estimate(text)", "goods_pairs(text,text,text)"})
                m_session.execute(QStringLiteral("drop function if exists %1").arg(QLatin1String(f)));
        m_session.clearCache();
    }

    ConnectionSettings m_settings;
    Session m_session;
    QString m_schema;
    QString m_temporary;
    std::unique_ptr<QLockFile> m_writing;
    QStringList m_warehouses;
    TargetState m_state = TargetState::Empty;
    bool m_made = false;
    bool m_finished = false;
};

// One read of the source for the whole move: a snapshot on PostgreSQL, a read transaction on
// SQLite, so that the copy, the counts and the books are of the same moment.
// What other workstations write meanwhile would not reach the target, so they are kept out: on
// SQLite the transaction holds the write lock, on PostgreSQL the move needs the company to itself.
class SourceSnapshot
{
public:
    explicit SourceSnapshot(Session &s)
        : m_session(s)
    {
        // Refused while the session is already in a transaction, because the snapshot must begin
        // here.
        if (m_session.inTransaction())
            throw Error(QStringLiteral("还有一个操作没有结束，请稍后再迁移"));
        if (m_session.isPostgres()) {
            m_key = companyLockKey(m_session.scalar(QStringLiteral("select current_schema()")).toString());
            // The lock cannot be taken while any other session holds the key of this schema.
            if (!m_session.scalar(QStringLiteral("select pg_try_advisory_lock(?)"), {m_key}).toBool())
                throw Error(QStringLiteral("还有其他工作站正在使用这个账套，请让它们先退出本程序再迁移!"));
            m_locked = true;
        }
        try {
            m_session.begin();
            // The isolation level must be the transaction's first statement, so that every read of
            // the move sees one snapshot and nothing can be written.
            if (m_session.isPostgres())
                m_session.run(QStringLiteral("set transaction isolation level repeatable read, read only"));
        } catch (...) {
            // A failed begin does not leave the company locked.
            unlock();
            throw;
        }
    }
    ~SourceSnapshot()
    {
        try {
            m_session.clearCache();
            // Rolling back only ends the read transaction; nothing was written to the source.
            m_session.rollback();
        } catch (...) {
        }
        unlock();
    }

private:
    void unlock()
    {
        if (!m_locked)
            return;
        m_locked = false;
        // Errors are swallowed because unlock also runs from the destructor.
        try {
            m_session.scalar(QStringLiteral("select pg_advisory_unlock(?)"), {m_key});
        } catch (...) {
        }
    }

    qint64 m_key = 0;
    bool m_locked = false;

    Session &m_session;
};

QList<TablePlan> planOf(const Session &source)
{
    QList<TablePlan> plans;
    for (const schema::Table &t : schema::tables()) {
        // tavomi_schema is skipped, and so is any table the source lacks.
        if (t.name == QLatin1String("tavomi_schema") || !source.hasTable(t.name))
            continue;
        // A database of an older program lacks the columns added since; the target has them empty.
        const QStringList present = source.columns(t.name);
        TablePlan p;
        p.name = t.name;
        for (const schema::Column &c : t.columns) {
            // Names are compared without regard to case; the plan keeps the schema's spelling.
            if (!present.contains(c.name, Qt::CaseInsensitive))
                continue;
            p.columns << c.name;
            p.kinds << c.kind;
        }
        plans.append(p);
    }
    // Warehouse tables come after the schema tables and always take the stock columns.
    for (const QString &w : warehouseNames(source)) {
        TablePlan p;
        p.name = w;
        p.warehouse = true;
        for (const schema::Column &c : schema::stockColumns()) {
            p.columns << c.name;
            p.kinds << c.kind;
        }
        plans.append(p);
    }
    // The counts give the progress total; count(*) falls back to 0.
    for (TablePlan &p : plans)
        p.rows = source.scalar(QStringLiteral("select count(*) from %1").arg(quotedTable(source, p)), {}, 0).toLongLong();
    return plans;
}

TableSum sumOf(const Session &s, const TablePlan &plan)
{
    // The target is read back through the same reader as the source, so equal data gives equal
    // sums.
    TableSum sum(plan.kinds);
    Row row;
    auto rows = reader(s, plan);
    while (rows->next(row))
        sum.add(row);
    return sum;
}

bool sameDifferences(const ConsistencyReport &a, const ConsistencyReport &b)
{
    if (a.differences.size() != b.differences.size())
        return false;
    // The comparison depends on order: the same count, and the same area and text at each
    // position.
    for (int i = 0; i < a.differences.size(); ++i)
        if (a.differences[i].area != b.differences[i].area || a.differences[i].text != b.differences[i].text)
            return false;
    return true;
}

} // namespace

bool MoveReport::rowsEqual() const
{
    for (const TableCheck &t : tables)
        if (!t.same())
            return false;
    // An empty table list counts as unequal, so a move that planned no table does not pass.
    return !tables.isEmpty();
}

bool MoveReport::booksAsBefore() const
{
    // False when the target's books are in order; true only when they differ exactly as the
    // source's books did.
    return !books.ok() && sameDifferences(books, sourceBooks);
}

QStringList MoveReport::lines() const
{
    QStringList out;
    out << QStringLiteral("目标: %1").arg(target);
    int same = 0;
    for (const TableCheck &t : tables) {
        if (t.same()) {
            ++same;
            continue;
        }
        out << QStringLiteral("  %1: 原有 %2 行, 目标 %3 行, 校验和%4").arg(t.table).arg(t.sourceRows).arg(t.targetRows)
                   .arg(t.sourceSum == t.targetSum ? QStringLiteral("相同") : QStringLiteral("不同"));
    }
    out << QStringLiteral("表: %1 个, 行数与校验和一致的 %2 个, 共 %3 行").arg(tables.size()).arg(same).arg(rows);
    if (books.ok()) {
        out << QStringLiteral("账目核对: 一致");
    } else {
        out << (booksAsBefore() ? QStringLiteral("账目核对: 有差异, 与原数据库的差异完全相同(原账本就有这些差异)")
                                : QStringLiteral("账目核对: 有差异"));
        // At most the first 20 differences are listed.
        for (const Difference &d : books.differences.mid(0, 20))
            out << QStringLiteral("  [%1] %2").arg(d.area, d.text);
    }
    // Milliseconds are shown as seconds with one decimal: 12345 gives 12.3.
    out << QStringLiteral("用时 %1 秒").arg(milliseconds / 1000.0, 0, 'f', 1);
    return out;
}

QString describeTarget(const ConnectionSettings &s)
{
    if (s.isPostgres())
        return QStringLiteral("PostgreSQL %1@%2:%3").arg(s.database, s.host).arg(s.port);
    return QDir::toNativeSeparators(s.sqliteFile);
}

ConnectionSettings parseTarget(const QString &text)
{
    // Text without '=' is taken as the path of a SQLite file.
    if (!text.contains(QLatin1Char('='))) {
        ConnectionSettings s;
        s.driver = QStringLiteral("QSQLITE");
        s.sqliteFile = QFileInfo(text.trimmed()).absoluteFilePath();
        return s;
    }
    ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.options.clear();
    // Any ';' means ';'-separated pairs; otherwise spaces separate them, so "host=h port=5433
    // dbname=d" and "host=h;port=5433;dbname=d" are read alike.
    const QStringList parts = text.contains(QLatin1Char(';')) ? text.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                                              : text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList options;
    for (const QString &p : parts) {
        const QString key = p.section(QLatin1Char('='), 0, 0).trimmed();
        // The value is everything after the first '=', so a password containing '=' stays whole.
        const QString value = p.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("dbname") || key == QLatin1String("database"))
            s.database = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else if (!key.isEmpty())
            options << key + QLatin1Char('=') + value;
    }
    // Keys that are not known are passed on as driver options, joined with ';'.
    s.options = options.join(QLatin1Char(';'));
    return s;
}

TargetState inspectTarget(const Session &source, const ConnectionSettings &target)
{
    // The Target is built only to read its state; nothing is made, so its destructor leaves the
    // target unchanged.
    return Target(source, target).state();
}

MoveReport moveCompany(Session &source, const ConnectionSettings &targetSettings, const MoveOptions &options,
                       const CopyProgress &progress)
{
    if (options.checkRight && !hasRight(source, QStringLiteral("数据恢复")))
        throw Error(kNoRightText);
    if (!source.isSqlite() && !source.isPostgres())
        throw Error(QStringLiteral("这种数据库(%1)不能迁移").arg(source.settings().driver));
    QElapsedTimer clock;
    clock.start();
    auto report = [&](const QString &step, qint64 done, qint64 total) {
        if (progress)
            progress(step, done, total);
    };

    report(QStringLiteral("正在连接目标数据库…"), 0, 0);
    Target target(source, targetSettings);
    // Both refusals happen before the source is locked and before anything is written.
    if (target.state() == TargetState::Company && !options.replace)
        throw Error(QStringLiteral("目标数据库里已经有一套账，迁移没有进行，目标保持原样。要替换它，请确认替换。"));
    if (target.state() == TargetState::Incomplete && !options.replace)
        throw Error(QStringLiteral("目标数据库里是一次没有完成的迁移留下的数据，迁移没有进行。要清除它重新迁移，请确认替换。"));

    MoveReport result;
    result.target = describeTarget(targetSettings);
    // Held until the function returns, so the copy, the counts and both book checks read one
    // moment of the source.
    SourceSnapshot snapshot(source);
    report(QStringLiteral("正在统计要复制的数据…"), 0, 0);
    const QList<TablePlan> plans = planOf(source);
    qint64 total = 0;
    for (const TablePlan &p : plans)
        total += p.rows;

    report(QStringLiteral("正在建立目标数据库的表…"), 0, total);
    // Recorded in the marker table.
    const QString sourceText = source.isSqlite() ? QDir::toNativeSeparators(source.settings().sqliteFile) : describeTarget(source.settings());
    target.create(sourceText);
    Session &ts = target.session();

    qint64 done = 0;
    std::vector<TableSum> sums;
    for (int i = 0; i < plans.size(); ++i) {
        const TablePlan &plan = plans.at(i);
        const QString step = QStringLiteral("正在复制 %1 (%2/%3)…").arg(plan.name).arg(i + 1).arg(plans.size());
        report(step, done, total);
        TableSum sum(plan.kinds);
        {
            // Each table has its own target transaction, so a failure rolls back only that table
            // and the destructor then discards the rest.
            TransactionGuard tx(ts);
            if (plan.warehouse)
                target.createWarehouse(plan.name);
            // Emptied first, so that the copy holds only the source's rows.
            ts.execute(QStringLiteral("delete from %1").arg(quotedTable(ts, plan)));
            // The indexes are dropped after the delete and inside the same transaction, then
            // remade before commit.
            const auto indexes = target.dropIndexes(plan);
            auto out = writer(ts, plan);
            auto in = reader(source, plan);
            Row row;
            while (in->next(row)) {
                // The sum covers the rows as they were read, to be compared with the target read
                // back later.
                sum.add(row);
                out->write(row);
                // Progress is reported every kRowsPerReport rows; with 45000 rows that is at 20000
                // and 40000.
                if (++done % kRowsPerReport == 0)
                    report(step, done, total);
            }
            in.reset();
            out->finish();
            out.reset();
            target.restoreIndexes(indexes);
            tx.commit();
        }
        ts.clearCache();
        sums.push_back(sum);
    }
    // Runs once, after every table has been copied.
    target.advanceSequences();

    report(QStringLiteral("正在核对两边的行数与校验和…"), 0, plans.size());
    for (int i = 0; i < plans.size(); ++i) {
        const TablePlan &plan = plans.at(i);
        const TableSum &before = sums[size_t(i)];
        // Reads the target afresh rather than trusting what was written.
        const TableSum after = sumOf(ts, plan);
        result.tables.append({plan.name, before.rows(), after.rows(), before.sum(), after.sum()});
        result.rows += before.rows();
        report(QString(), i + 1, plans.size());
    }
    report(QStringLiteral("正在核对目标数据库的账目…"), 0, 0);
    result.books = checkConsistency(ts);
    // The source's books are read only when the target's differ, so the report can tell whether
    // the differences were already there.
    if (!result.books.ok())
        result.sourceBooks = checkConsistency(source);
    result.milliseconds = clock.elapsed();
    if (!result.ok()) {
        // A failed check discards the target and returns the report instead of throwing.
        target.discard();
        return result;
    }
    // From here on the move is done: a stop comes too late to be honoured.
    target.finish();
    // Measured again, so that the time includes finish.
    result.milliseconds = clock.elapsed();
    return result;
}

void switchConnection(const ConnectionSettings &target)
{
    const QString file = ConnectionSettings::fileName();
    if (QFileInfo::exists(file)) {
        // The previous settings are kept beside the file under .before-move, replacing any older
        // kept copy.
        const QString kept = file + QStringLiteral(".before-move");
        QFile::remove(kept);
        if (!QFile::copy(file, kept))
            throw Error(QStringLiteral("无法保留原来的连接设置 %1").arg(QDir::toNativeSeparators(kept)));
        // The old file is removed before saveTo writes the new one.
        if (!QFile::remove(file))
            throw Error(QStringLiteral("无法改写连接设置 %1").arg(QDir::toNativeSeparators(file)));
    }
    ConnectionSettings s = target;
    // A PostgreSQL connection keeps no SQLite path.
    if (s.isPostgres())
        s.sqliteFile.clear();
    s.saveTo(file);
    if (!target.isPostgres() || target.password.isEmpty())
        return;
    // The password is read back only from a file its owner alone can read.
    if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
        throw Error(QStringLiteral("无法设置连接设置 %1 的权限").arg(QDir::toNativeSeparators(file)));
    QSettings ini(file, QSettings::IniFormat);
    // The password is written only after the permissions have been narrowed.
    ini.setValue(QStringLiteral("database/password"), target.password);
    ini.sync();
}

void refuseIncompleteMove(const Session &session)
{
    // Any database still holding the marker is refused, whichever move left it.
    if (session.hasTable(kIncompleteMarker))
        throw Error(QStringLiteral("这个数据库是一次没有完成的数据迁移留下的，里面的数据不完整，不能使用。"
                                   "请改回原来的数据库连接(connection.ini)，或在原来的数据库上重新进行数据迁移。"));
}

} // namespace tavomi::maintenance
