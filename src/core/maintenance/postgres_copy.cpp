// Copies of a company database on a PostgreSQL server: pg_dump's custom format out, pg_restore in
// one transaction back. The tools get the session's connection parameters; a password goes to them
// through the environment, never on the command line.

#include "common/error.h"
#include "common/file_errors.h"
#include "common/program_folder.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/transaction.h"
#include "maintenance/database_copy_engines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tavomi::maintenance {

namespace {

QString findTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    // Debian keeps the versioned tools beside the server; the newest reads every older archive.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    throw Error(QStringLiteral("找不到 %1 程序，请安装 PostgreSQL 客户端工具(postgresql-client)!").arg(name));
}

QString conninfoValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// One entry of an archive's table of contents: "215; 1259 16386 TABLE s1 商品 tavomi".
struct TocEntry
{
    QString line;
    QString type;   // "TABLE", "TABLE DATA", "INDEX", "SCHEMA", "COMMENT" …
    QString schema;
    QString name;
};

class PostgresCopier : public DatabaseCopier
{
public:
    explicit PostgresCopier(Session &session)
        : DatabaseCopier(session)
    {}

    QString fileFilter() const override { return QStringLiteral("*.dump"); }
    QString suffix() const override { return QStringLiteral("dump"); }
    QString liveFile() const override { return QString(); }
    QString restoreKeptFile() const override
    {
        return QDir(ProgramFolder::dataDir()).filePath(m_session.settings().database + QStringLiteral(".before-restore.dump"));
    }

    void checkRestoreFile(const QString &file) override
    {
        const QList<TocEntry> toc = contents(file);
        const QString here = schemaName();
        QSet<QString> tables;
        for (const TocEntry &e : toc) {
            if (e.type != QLatin1String("TABLE"))
                continue;
            if (e.schema != here)
                throw Error(QStringLiteral("所选备份来自另一个数据库模式(%1)，不能还原到这里(%2)!").arg(e.schema, here));
            tables.insert(e.name);
        }
        for (const QString &needed : {QStringLiteral("权限密码"), QStringLiteral("商品"), QStringLiteral("日志")})
            if (!tables.contains(needed))
                throw Error(QStringLiteral("所选文件不是本程序的数据库备份(没有%1表)!").arg(needed));
        checkBackupShape(shapeOf(file, here, tables));
        int version = 0;
        if (tables.contains(QStringLiteral("tavomi_schema"))) {
            // The table's rows come out as a COPY block: one version per line up to "\.".
            const QString data = runTool(QStringLiteral("pg_restore"),
                                         {QStringLiteral("--data-only"), QStringLiteral("--schema=") + here,
                                          QStringLiteral("--table=tavomi_schema"), QStringLiteral("--file=-"), file},
                                         QString(), {});
            bool inCopy = false;
            for (const QString &line : data.split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1String("COPY ")))
                    inCopy = true;
                else if (line == QLatin1String("\\."))
                    inCopy = false;
                else if (inCopy)
                    version = std::max(version, line.trimmed().toInt());
            }
        }
        if (version > schema::kVersion)
            throw Error(QStringLiteral("所选文件来自更新版本的程序(数据库版本 %1，本程序只认到版本 %2)，请先升级程序!")
                            .arg(version)
                            .arg(schema::kVersion));
    }

protected:
    void copyOut(const QString &temporary, const CopyProgress &progress) override
    {
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 QStringLiteral("--schema=") + quotedPattern(schemaName()), QStringLiteral("--file=") + temporary,
                 QStringLiteral("--dbname=") + conninfo()},
                temporary, progress);
    }

    void checkCopy(const QString &temporary) override { contents(temporary); }

    void claimDatabase() override
    {
        const qint64 key = companyLockKey(schemaName());
        if (m_session.scalar(QStringLiteral("select pg_try_advisory_lock(?)"), {key}).toBool())
            return;
        const int others = m_session
                               .scalar(QStringLiteral("select count(distinct pid) from pg_locks where locktype='advisory' "
                                                      "and objsubid=1 and classid::bigint=? and objid::bigint=? and pid<>pg_backend_pid()"),
                                       {key >> 32, key & 0xffffffffLL}, 0)
                               .toInt();
        throw Error(QStringLiteral("还有 %1 个工作站正在使用这个数据库，请让它们先退出本程序再还原!").arg(std::max(others, 1)));
    }

    void releaseDatabase() override
    {
        try {
            if (m_session.isOpen())
                m_session.run(QStringLiteral("select pg_advisory_unlock(?)"), {companyLockKey(schemaName())});
        } catch (const Error &) {
        }
    }

    void copyIn(const QString &file, const CopyProgress &progress) override
    {
        const QString here = schemaName();
        const QStringList before = m_session.tables();
        // The archive's objects without the schema itself: the schema stays with its rights, and
        // --clean drops and recreates only the tables, their rows and their indexes.
        const QList<TocEntry> toc = contents(file);
        QSet<QString> restored;
        QTemporaryFile list;
        if (!list.open())
            throw Error(QStringLiteral("无法写入临时文件：") + fileErrorText(list));
        for (const TocEntry &e : toc) {
            if (e.type == QLatin1String("SCHEMA") || (e.type == QLatin1String("COMMENT") && e.name.startsWith(QLatin1String("SCHEMA "))))
                continue;
            if (e.type == QLatin1String("TABLE"))
                restored.insert(e.name);
            list.write(e.line.toUtf8() + '\n');
        }
        list.close();

        m_session.clearCache();
        if (progress)
            progress(QStringLiteral("正在还原数据库…"), 0, 0);
        // Another client's open transaction on a table would make the restore wait for ever (the
        // archive's own settings turn lock_timeout off): while it runs, a statement of the restore
        // that has waited for a lock longer than the timeout is cancelled, and the restore, one
        // transaction, gives up whole with a message.
        const QString application = QStringLiteral("tavomi-restore-%1").arg(QCoreApplication::applicationPid());
        bool gaveUp = false;
        try {
            runTool(QStringLiteral("pg_restore"),
                    {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                     QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--use-list=") + list.fileName(),
                     QStringLiteral("--dbname=") + conninfo(), file},
                    QString(),
                    [&](const QString &, qint64 done, qint64 total) {
                        if (!gaveUp)
                            gaveUp = cancelLongLockWait(application);
                        if (!progress)
                            return;
                        try {
                            progress(QStringLiteral("正在还原数据库…"), done, total);
                        } catch (...) {
                            // Stopped by the user: the tool ends, and its statement with it (one
                            // waiting for a lock would otherwise stay in the queue).
                            cancelStatements(application);
                            throw;
                        }
                    },
                    application);
        } catch (const Error &) {
            if (gaveUp)
                throw Error(lockTimeoutText());
            throw;
        }
        // Tables the backup does not know (a warehouse opened after it) would linger with old rows.
        TransactionGuard tx(m_session);
        m_session.scalar(QStringLiteral("select set_config('lock_timeout', ?, true)"), {QString::number(m_lockTimeoutMs)});
        for (const QString &table : before)
            if (!restored.contains(table))
                m_session.execute(QStringLiteral("drop table if exists %1.%2").arg(m_session.quoteName(here), m_session.quoteName(table)));
        tx.commit();
        m_session.reopen();
    }

private:
    // The system tables' columns from the archive's table definitions, and whether 权限密码's rows
    // (a COPY block) hold a user with a work number and a password.
    BackupShape shapeOf(const QString &file, const QString &here, const QSet<QString> &tables) const
    {
        BackupShape shape;
        QStringList arguments = {QStringLiteral("--schema-only"), QStringLiteral("--schema=") + here, QStringLiteral("--file=-")};
        bool any = false;
        for (const QString &table : systemTables()) {
            if (tables.contains(table)) {
                arguments << QStringLiteral("--table=") + table;
                any = true;
            }
        }
        if (!any)
            return shape;
        arguments << file;
        QString current;
        for (const QString &line : runTool(QStringLiteral("pg_restore"), arguments, QString(), {}).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("CREATE TABLE "))) {
                const QString qualified = line.mid(13).section(QLatin1Char(' '), 0, 0);
                current = unquoted(qualified.mid(qualified.lastIndexOf(QLatin1Char('.')) + 1));
                shape.columns.insert(current, {});
            } else if (!current.isEmpty() && line.startsWith(QLatin1Char(')'))) {
                current.clear();
            } else if (!current.isEmpty()) {
                const QString item = line.trimmed();
                if (!item.isEmpty() && !item.startsWith(QLatin1String("CONSTRAINT ")))
                    shape.columns[current] << unquoted(firstName(item));
            }
        }
        if (!tables.contains(QStringLiteral("权限密码")))
            return shape;
        const QString data = runTool(QStringLiteral("pg_restore"),
                                     {QStringLiteral("--data-only"), QStringLiteral("--schema=") + here,
                                      QStringLiteral("--table=权限密码"), QStringLiteral("--file=-"), file},
                                     QString(), {});
        int number = -1;
        int password = -1;
        bool inCopy = false;
        for (const QString &line : data.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("COPY "))) {
                // COPY s."权限密码" ("工号", "姓名", "密码", …) FROM stdin;
                const qsizetype open = line.indexOf(QLatin1Char('('));
                const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
                QStringList columns;
                for (const QString &c : line.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
                    columns << unquoted(c.trimmed());
                number = int(columns.indexOf(QStringLiteral("工号")));
                password = int(columns.indexOf(QStringLiteral("密码")));
                inCopy = open > 0 && number >= 0 && password >= 0;
            } else if (line == QLatin1String("\\.")) {
                inCopy = false;
            } else if (inCopy) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                if (!fields.value(number).trimmed().isEmpty() && fields.value(number) != QLatin1String("\\N")
                    && fields.size() > password && fields.at(password) != QLatin1String("\\N"))
                    shape.loginUser = true;
            }
        }
        return shape;
    }

    // The name at the start of a column definition: "工号" text → "工号", 数量 numeric → 数量.
    static QString firstName(const QString &item)
    {
        if (!item.startsWith(QLatin1Char('"')))
            return item.section(QLatin1Char(' '), 0, 0);
        qsizetype i = 1;
        while (i < item.size()) {
            if (item.at(i) == QLatin1Char('"')) {
                if (i + 1 < item.size() && item.at(i + 1) == QLatin1Char('"')) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        return item.left(i + 1);
    }

    static QString unquoted(QString name)
    {
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return name;
    }

    QString schemaName() const { return m_session.scalar(QStringLiteral("select current_schema()")).toString(); }

    static QString quotedPattern(const QString &name)
    {
        QString n = name;
        return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }

    QString conninfo() const
    {
        const ConnectionSettings &s = m_session.settings();
        QStringList parts = {QStringLiteral("host=") + conninfoValue(s.host), QStringLiteral("port=") + QString::number(s.port),
                             QStringLiteral("dbname=") + conninfoValue(s.database)};
        if (!s.user.isEmpty())
            parts << QStringLiteral("user=") + conninfoValue(s.user);
        // The driver's options are conninfo settings separated by ';'.
        for (const QString &option : s.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
            if (!key.isEmpty() && key != QLatin1String("password"))
                parts << key + QLatin1Char('=') + conninfoValue(option.section(QLatin1Char('='), 1).trimmed());
        }
        return parts.join(QLatin1Char(' '));
    }

    QList<TocEntry> contents(const QString &file) const
    {
        QString text;
        try {
            text = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, QString(), {});
        } catch (const Error &e) {
            throw Error(QStringLiteral("所选文件不是可用的数据库备份：") + e.message());
        }
        static const QStringList twoWordTypes = {QStringLiteral("TABLE DATA"), QStringLiteral("SEQUENCE SET"),
                                                 QStringLiteral("DEFAULT ACL"), QStringLiteral("FK CONSTRAINT")};
        QList<TocEntry> out;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char(';')))
                continue;
            // id; catalog oid TYPE schema name owner — the type is one word or one of a few pairs.
            const QString rest = line.section(QLatin1Char(' '), 3);
            TocEntry e;
            e.line = line;
            for (const QString &t : twoWordTypes)
                if (rest.startsWith(t + QLatin1Char(' ')))
                    e.type = t;
            if (e.type.isEmpty())
                e.type = rest.section(QLatin1Char(' '), 0, 0);
            const QString tail = rest.mid(e.type.size() + 1);
            e.schema = tail.section(QLatin1Char(' '), 0, 0);
            // the owner is the last word; the name is what lies between
            e.name = tail.section(QLatin1Char(' '), 1).section(QLatin1Char(' '), 0, -2);
            out.append(e);
        }
        if (out.isEmpty())
            throw Error(QStringLiteral("所选文件不是可用的数据库备份：里面什么也没有"));
        return out;
    }

    // Cancels the statement of the tool named `application` that has waited for a lock longer
    // than the timeout; true when it did.
    bool cancelLongLockWait(const QString &application) const
    {
        const QVariant pid = m_session.scalar(
            QStringLiteral("select a.pid from pg_stat_activity a join pg_locks l on l.pid=a.pid "
                           "where a.application_name=? and not l.granted and l.waitstart < now() - make_interval(secs => ?) limit 1"),
            {application, m_lockTimeoutMs / 1000.0});
        if (pid.isNull())
            return false;
        m_session.scalar(QStringLiteral("select pg_cancel_backend(?)"), {pid});
        return true;
    }

    void cancelStatements(const QString &application) const
    {
        QSqlQuery q = m_session.run(QStringLiteral("select pg_cancel_backend(pid) from pg_stat_activity where application_name=?"),
                                    {application});
        while (q.next()) {
        }
    }

    QString lockTimeoutText() const
    {
        return QStringLiteral("另一个工作站或数据库工具正在使用数据库中的表,等了 %1 秒仍未结束,还原没有进行,当前数据库保持原样。"
                              "请让其他工作站结束正在进行的操作(或退出本程序)后再还原。")
            .arg(m_lockTimeoutMs / 1000);
    }

    // Runs a client tool and returns what it wrote to stdout; throws with its error text when it
    // fails. A progress that throws (the user stopped the copy) ends the tool first.
    QString runTool(const QString &tool, const QStringList &arguments, const QString &growingFile,
                    const CopyProgress &progress, const QString &application = QString()) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!m_session.settings().password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), m_session.settings().password);
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
        if (!application.isEmpty())
            env.insert(QStringLiteral("PGAPPNAME"), application);
        process.setProcessEnvironment(env);
        process.start(findTool(tool), arguments);
        if (!process.waitForStarted())
            throw Error(QStringLiteral("无法启动 %1：%2").arg(tool, processErrorText(process)));
        process.closeWriteChannel();
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Not only a wait that times out: a progress that lets events run may see the tool end,
        // after which the wait returns false at once.
        while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
            out += process.readAllStandardOutput();
            try {
                if (progress)
                    progress(QString(), growingFile.isEmpty() ? clock.elapsed() : QFileInfo(growingFile).size(), 0);
            } catch (...) {
                process.kill();
                process.waitForFinished();
                throw;
            }
        }
        out += process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QString reason = QString::fromUtf8(process.readAllStandardError()).trimmed();
            if (reason.isEmpty())
                reason = processErrorText(process);
            throw Error(QStringLiteral("%1 没有成功：%2").arg(tool, reason));
        }
        return QString::fromUtf8(out);
    }
};

} // namespace

std::unique_ptr<DatabaseCopier> makePostgresCopier(Session &session)
{
    return std::make_unique<PostgresCopier>(session);
}

} // namespace tavomi::maintenance
