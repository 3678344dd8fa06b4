// Copies of the embedded database: pages copied through SQLite's backup interface, which reads one
// consistent moment of the file (committed pages still in the write-ahead log included) while the
// program and other workstations on this machine keep working, and writes the destination in one
// transaction.

#include "common/error.h"
#include "common/schema.h"
#include "common/session.h"
#include "maintenance/database_copy_engines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

namespace tavomi::maintenance {

namespace {

// Pages per step of a copy (16 MB with the default page size): often enough for the progress bar.
constexpr int kPagesPerStep = 4096;
constexpr int kBusyTimeoutMs = 8000;

// One connection of our own to a database file, beside the session's.
class RawDatabase
{
public:
    RawDatabase(const QString &file, int flags)
        : m_file(file)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("无法打开数据库文件 %1").arg(QDir::toNativeSeparators(file)));
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~RawDatabase()
    {
        sqlite3_close_v2(m_db);
    }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString());
    }
    // Every row's first column.
    QStringList column(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail(QString());
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(QString());
        return out;
    }
    QString value(const QString &sql) { return column(sql).value(0); }

    [[noreturn]] void fail(const QString &what) const
    {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        throw Error(what.isEmpty() ? reason : what + QStringLiteral("：") + reason);
    }

private:
    QString m_file;
    sqlite3 *m_db = nullptr;
};

// Copies every page of source into destination in one write transaction of the destination.
void copyPages(RawDatabase &destination, RawDatabase &source, const CopyProgress &progress)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
    if (!backup)
        destination.fail(QString());
    int rc = SQLITE_OK;
    int busyRounds = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Another workstation is writing the destination; its commands are short.
            if (++busyRounds > kBusyTimeoutMs / 20)
                break;
            QThread::msleep(20);
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            try {
                progress(QString(), total - sqlite3_backup_remaining(backup), total);
            } catch (...) {
                // Stopped part way: the destination's write transaction is rolled back.
                sqlite3_backup_finish(backup);
                throw;
            }
        }
    }
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finish));
        throw Error(QStringLiteral("复制数据库失败：") + reason);
    }
}

// The file's content on the disk before it is renamed into place (a power cut after the rename
// must not leave an empty backup).
void flushToDisk(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        throw Error(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file)));
}

class SqliteCopier : public DatabaseCopier
{
public:
    explicit SqliteCopier(Session &session)
        : DatabaseCopier(session)
    {}

    QString fileFilter() const override { return QStringLiteral("*.db"); }
    QString suffix() const override { return QStringLiteral("db"); }
    QString liveFile() const override { return m_session.settings().sqliteFile; }
    QString restoreKeptFile() const override { return liveFile() + QStringLiteral(".before-restore"); }

    void checkRestoreFile(const QString &file) override
    {
        if (QFileInfo(file).canonicalFilePath() == QFileInfo(liveFile()).canonicalFilePath())
            throw Error(QStringLiteral("所选文件就是正在使用的数据库，不需要还原!"));
        RawDatabase db(file, SQLITE_OPEN_READONLY);
        QString verdict;
        try {
            verdict = db.value(QStringLiteral("PRAGMA quick_check"));
        } catch (const Error &e) {
            throw Error(QStringLiteral("所选文件不是可用的数据库：") + e.message());
        }
        if (verdict != QLatin1String("ok"))
            throw Error(QStringLiteral("所选文件已经损坏：") + verdict);
        const QStringList tables = db.column(QStringLiteral("select name from sqlite_master where type='table'"));
        for (const QString &needed : {QStringLiteral("权限密码"), QStringLiteral("商品"), QStringLiteral("日志")})
            if (!tables.contains(needed))
                throw Error(QStringLiteral("所选文件不是本程序的数据库(没有%1表)!").arg(needed));
        // The system tables whole, and a user who can log in once the file is the database.
        BackupShape shape;
        for (const QString &table : systemTables())
            if (tables.contains(table))
                shape.columns.insert(table, db.column(QStringLiteral("select name from pragma_table_info('%1')").arg(table)));
        const QStringList users = shape.columns.value(QStringLiteral("权限密码"));
        if (users.contains(QStringLiteral("工号")) && users.contains(QStringLiteral("密码")))
            shape.loginUser = db.value(QStringLiteral("select count(*) from 权限密码 where trim(工号)<>'' and 密码 is not null")).toInt() > 0;
        checkBackupShape(shape);
        const int version = tables.contains(QStringLiteral("tavomi_schema"))
            ? db.value(QStringLiteral("select coalesce(max(version),0) from tavomi_schema")).toInt()
            : 0;
        if (version > schema::kVersion)
            throw Error(QStringLiteral("所选文件来自更新版本的程序(数据库版本 %1，本程序只认到版本 %2)，请先升级程序!")
                            .arg(version)
                            .arg(schema::kVersion));
    }

protected:
    void copyOut(const QString &temporary, const CopyProgress &progress) override
    {
        if (!QFileInfo::exists(liveFile()))
            throw Error(QStringLiteral("原数据库文件不存在！文件备份失败!"));
        RawDatabase source(liveFile(), SQLITE_OPEN_READWRITE);
        // A read transaction held across the steps: every step copies the same moment, and
        // workstations writing meanwhile neither wait nor make the copy start over.
        source.exec("BEGIN");
        source.value(QStringLiteral("select count(*) from sqlite_master"));
        {
            RawDatabase destination(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // The temporary file only takes the target's place once it is complete: no journal,
            // and one flush to the disk at the end instead of one per step.
            destination.exec("PRAGMA journal_mode=OFF");
            destination.exec("PRAGMA synchronous=OFF");
            copyPages(destination, source, progress);
            // A backup is one file: no write-ahead log beside it.
            destination.exec("PRAGMA journal_mode=DELETE");
        }
        source.exec("COMMIT");
        flushToDisk(temporary);
    }

    void checkCopy(const QString &temporary) override
    {
        RawDatabase copy(temporary, SQLITE_OPEN_READONLY);
        if (copy.value(QStringLiteral("select count(*) from sqlite_master where type='table' and name='权限密码'")) != QLatin1String("1"))
            throw Error(QStringLiteral("备份文件检查没有通过：没有权限密码表"));
    }

    void copyIn(const QString &file, const CopyProgress &progress) override
    {
        auto report = [&](qint64 done, qint64 total) {
            if (progress)
                progress(QStringLiteral("正在还原数据库…"), done, total);
        };
        report(0, 0);
        RawDatabase source(file, SQLITE_OPEN_READONLY);
        QString converted;
        const ConnectionSettings settings = m_session.settings();
        m_session.close();
        try {
            {
                RawDatabase live(liveFile(), SQLITE_OPEN_READWRITE);
                const QString livePageSize = live.value(QStringLiteral("PRAGMA page_size"));
                if (source.value(QStringLiteral("PRAGMA page_size")) != livePageSize) {
                    // A database in write-ahead-log mode keeps its page size: bring the file's
                    // pages to that size in a copy of our own first.
                    converted = liveFile() + QStringLiteral(".restore-tmp");
                    QFile::remove(converted);
                    RawDatabase copy(converted, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                    copyPages(copy, source, {});
                    copy.exec("PRAGMA journal_mode=DELETE");
                    copy.exec(QStringLiteral("PRAGMA page_size=%1").arg(livePageSize.toInt()).toUtf8().constData());
                    copy.exec("VACUUM");
                    copyPages(live, copy, [&](const QString &, qint64 done, qint64 total) { report(done, total); });
                } else {
                    copyPages(live, source, [&](const QString &, qint64 done, qint64 total) { report(done, total); });
                }
                // Fold the new pages into the file now rather than at some later command. The
                // restore is committed: a stop asked for now comes too late to be honoured.
                if (progress) {
                    try {
                        progress(QStringLiteral("正在写入数据库文件…"), 0, 0);
                    } catch (const Error &) {
                    }
                }
                live.value(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            }
            if (!converted.isEmpty())
                QFile::remove(converted);
            m_session.open(settings);
        } catch (...) {
            if (!converted.isEmpty())
                QFile::remove(converted);
            if (!m_session.isOpen()) {
                try {
                    m_session.open(settings);
                } catch (...) {
                }
            }
            throw;
        }
    }
};

} // namespace

std::unique_ptr<DatabaseCopier> makeSqliteCopier(Session &session)
{
    return std::make_unique<SqliteCopier>(session);
}

} // namespace tavomi::maintenance
