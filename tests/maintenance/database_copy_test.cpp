#include "common/error.h"
#include "common/goods_version.h"
#include "common/partner_names.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "maintenance/database_copy.h"
#include "support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <sys/stat.h>

using namespace tavomi;
using namespace tavomi::maintenance;
using tavomi::test::DbTest;

namespace {

class DatabaseCopyTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("一号仓"));
        addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        setCompany(QStringLiteral("备份时的公司"));
        copier = databaseCopier(db());
    }

    void setCompany(const QString &name)
    {
        db().execute(QStringLiteral("delete from 报表参数"));
        db().execute(QStringLiteral("insert into 报表参数(公司名) values(?)"), {name});
    }
    QString company() { return db().scalar(QStringLiteral("select 公司名 from 报表参数")).toString(); }
    void addReceivable(const QString &code, const QString &customer)
    {
        db().execute(QStringLiteral("insert into 销售应收款表(应收款编码,客户名称) values(?,?)"), {code, customer});
    }
    // The customers the receivable list's customer box reads.
    QStringList customers()
    {
        QStringList out;
        for (QSqlQuery q = db().run(QStringLiteral("select 名称 from %1 where 表名='销售应收款表'").arg(schema::kPartnerNamesTable)); q.next();)
            out << q.value(0).toString();
        out.sort();
        return out;
    }
    QString file(const QString &name) const { return QDir(folder()).filePath(name + QLatin1Char('.') + copier->suffix()); }
    // Throws on failure; the text of the Error.
    QString restoreError(const QString &path)
    {
        try {
            copier->restore(path);
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }

    std::unique_ptr<DatabaseCopier> copier;
};

} // namespace

// A backup taken, the database changed (rows, a warehouse opened since), the backup restored:
// everything is as it was at the backup, the replaced database is kept, and restoring that kept
// copy brings the changes back.
TEST_F(DatabaseCopyTest, RestoreBringsBackTheBackupAndKeepsTheReplacedDatabase)
{
    const QString backup = file(QStringLiteral("备份"));
    QFile::remove(backup);
    {
        QFile stale(backup); // an older file of that name is replaced
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
    }
    addReceivable(QStringLiteral("YS1"), QStringLiteral("南湖超市"));
    copier->backup(backup);
    EXPECT_GT(QFileInfo(backup).size(), 3);
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.tmp")}).isEmpty());

    setCompany(QStringLiteral("还原前的公司"));
    addWarehouse(QStringLiteral("新仓"));
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    addReceivable(QStringLiteral("YS2"), QStringLiteral("北山五金"));

    copier->restore(backup);
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
    EXPECT_EQ(customers(), QStringList{QStringLiteral("南湖超市")});
    EXPECT_EQ(count(QStringLiteral("商品")), 1);
    EXPECT_FALSE(db().hasTable(QStringLiteral("新仓")));
    EXPECT_EQ(count(QStringLiteral("一号仓")), 1);
    EXPECT_EQ(schema::storedVersion(db()), schema::kVersion);
    ASSERT_TRUE(QFileInfo::exists(copier->restoreKeptFile()));

    // Undo: the kept database goes back in, and the one it replaces is kept in its turn.
    copier->restore(copier->restoreKeptFile());
    EXPECT_EQ(company(), QStringLiteral("还原前的公司"));
    EXPECT_EQ(count(QStringLiteral("商品")), 2);
    EXPECT_EQ(count(QStringLiteral("新仓")), 2);
    copier->restore(copier->restoreKeptFile());
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
    // The session works on as before, the goods' mark with it (the analyses read the goods
    // again when it changes).
    const QString mark = schema::goodsVersion(db());
    EXPECT_FALSE(mark.isEmpty());
    addGoods(QStringLiteral("G3"), QStringLiteral("垫片"));
    EXPECT_EQ(count(QStringLiteral("商品")), 2);
    EXPECT_NE(schema::goodsVersion(db()), mark);
    addReceivable(QStringLiteral("YS3"), QStringLiteral("东门"));
    EXPECT_TRUE(customers().contains(QStringLiteral("东门")));
}

// Files a restore must refuse; the current database stays as it was and no copy of it is made.
TEST_F(DatabaseCopyTest, RefusedFilesLeaveTheCurrentDatabaseAlone)
{
    const QString good = file(QStringLiteral("好"));
    copier->backup(good);

    const QString text = file(QStringLiteral("文本"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString truncated = file(QStringLiteral("截断"));
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    const QString newer = file(QStringLiteral("新版本"));
    db().execute(QStringLiteral("update tavomi_schema set version=?"), {schema::kVersion + 1});
    copier->backup(newer);
    db().execute(QStringLiteral("update tavomi_schema set version=?"), {schema::kVersion});

    setCompany(QStringLiteral("当前的公司"));
    struct Case
    {
        QString file;
        QString reason;
    } cases[] = {
        {text, QStringLiteral("不是")},
        {truncated, QString()},
        {newer, QStringLiteral("更新版本")},
        {file(QStringLiteral("没有这个文件")), QStringLiteral("数据库文件不存在！文件恢复失败!")},
        {QString(), QStringLiteral("请选择正确的文件路径!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString error = restoreError(c.file);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_EQ(company(), QStringLiteral("当前的公司"));
        EXPECT_EQ(count(QStringLiteral("商品")), 1);
    }
    EXPECT_EQ(schema::storedVersion(db()), schema::kVersion);
    EXPECT_TRUE(restoreError(good).isEmpty());
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

TEST_F(DatabaseCopyTest, BackupAndRestoreNeedTheirPermissions)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("数据备份")});
    loginAs(QStringLiteral("0002"));
    const QString backup = file(QStringLiteral("备份"));
    copier->backup(backup);
    EXPECT_EQ(restoreError(backup), kNoRightText);
    addUser(QStringLiteral("0003"), QStringLiteral("李四"), {});
    loginAs(QStringLiteral("0003"));
    EXPECT_THROW(copier->backup(file(QStringLiteral("另一个"))), Error);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("另一个"))));
}

// The live database file is never a target, and is no source either.
TEST_F(DatabaseCopyTest, LiveFileIsNeitherTargetNorSource)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "a server database has no file";
    const QString live = copier->liveFile();
    for (const QString &target : {live, live + QStringLiteral("-wal")})
        EXPECT_THROW(copier->backup(target), Error);
    EXPECT_TRUE(restoreError(live).contains(QStringLiteral("正在使用")));
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

// A backup whose pages are of another size than the live database's still goes back in.
TEST_F(DatabaseCopyTest, RestoresAFileOfAnotherPageSize)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "pages are a matter of the embedded engine";
    const QString small = file(QStringLiteral("小页"));
    copier->backup(small);
    {
        Session other(QStringLiteral("page_size"));
        ConnectionSettings s = database().settings();
        s.sqliteFile = small;
        other.open(s);
        other.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        other.run(QStringLiteral("PRAGMA page_size=1024"));
        other.run(QStringLiteral("VACUUM"));
        ASSERT_EQ(other.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 1024);
    }
    setCompany(QStringLiteral("当前的公司"));
    copier->restore(small);
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
    EXPECT_NE(db().scalar(QStringLiteral("PRAGMA page_size")).toInt(), 1024);
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(copier->liveFile() + QStringLiteral(".restore-tmp")));
}

// On a server, a restore waits for the other workstations of the company to leave.
TEST_F(DatabaseCopyTest, ServerRestoreRefusedWhileOthersAreConnected)
{
    if (!test::usingPostgres())
        GTEST_SKIP() << "several workstations share a server database";
    const QString backup = file(QStringLiteral("备份"));
    copier->backup(backup);
    setCompany(QStringLiteral("当前的公司"));
    {
        auto other = database().openSecond();
        EXPECT_TRUE(restoreError(backup).contains(QStringLiteral("1 个工作站"))) << restoreError(backup).toStdString();
        EXPECT_EQ(company(), QStringLiteral("当前的公司"));
        EXPECT_FALSE(QFileInfo::exists(copier->restoreKeptFile()));
    }
    EXPECT_TRUE(restoreError(backup).isEmpty());
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

// A restore checks the backup's shape, not only the names of three tables: a system table that
// lacks columns, or a backup in which nobody could log in, is refused and nothing changes.
TEST_F(DatabaseCopyTest, RefusesABackupOfTheWrongShape)
{
    const QString good = file(QStringLiteral("好"));
    copier->backup(good);
    const QVariant password = db().scalar(QStringLiteral("select 密码 from 权限密码 where 工号=?"), {kAdminWorkNumber});
    struct Case
    {
        const char *what;
        QStringList spoil;   // statements that make the database of the backup
        QStringList mend;    // and those that undo them afterwards
        QString reason;
    };
    const Case cases[] = {
        {"a log without its work-number column", {QStringLiteral("alter table 日志 drop column 工号")},
         {QStringLiteral("alter table 日志 add column 工号 text")}, QStringLiteral("日志表缺少列:工号")},
        {"no counters", {QStringLiteral("drop table 参数")}, {}, QStringLiteral("没有参数表")},
        {"nobody with a password", {QStringLiteral("update 权限密码 set 密码=null")},
         {QStringLiteral("update 权限密码 set 密码=?")}, QStringLiteral("没有可以登录的用户")},
    };
    setCompany(QStringLiteral("当前的公司"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &sql : c.spoil)
            db().execute(sql);
        const QString spoiled = file(QString::fromUtf8(c.what));
        copier->backup(spoiled);
        for (const QString &sql : c.mend)
            db().execute(sql, sql.contains(QLatin1Char('?')) ? QVariantList{password} : QVariantList{});
        schema::ensure(db());
        const QString error = restoreError(spoiled);
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_EQ(company(), QStringLiteral("当前的公司"));
        EXPECT_FALSE(QFileInfo::exists(copier->restoreKeptFile()));
    }
    EXPECT_TRUE(restoreError(good).isEmpty());
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

// The file of the report: tables named 权限密码, 商品 and 日志 and nothing else.
TEST_F(DatabaseCopyTest, RefusesAFileWithOnlyTheTableNames)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "an SQLite file made by hand";
    const QString bare = file(QStringLiteral("空壳"));
    {
        QSqlDatabase handMade = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hand-made"));
        handMade.setDatabaseName(bare);
        ASSERT_TRUE(handMade.open());
        for (const char *table : {"权限密码", "商品", "日志"})
            QSqlQuery(handMade).exec(QStringLiteral("create table %1(x text)").arg(QString::fromUtf8(table)));
        handMade.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hand-made"));
    const QString error = restoreError(bare);
    EXPECT_TRUE(error.contains(QStringLiteral("缺少列"))) << error.toStdString();
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

// A restore or a move into a new file killed part way leaves its temporary copy (a move's with its
// journal); the next start removes them, but never what a running copy is still writing, nor
// other files.
TEST_F(DatabaseCopyTest, StaleRestoreAndMoveCopiesAreRemoved)
{
    auto touch = [this](const QString &name) {
        QFile f(QDir(folder()).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("page");
        return f.fileName();
    };
    const QString stale = touch(QStringLiteral("REZE.db.before-restore.Ab12Cd.tmp"));
    const QString staleServer = touch(QStringLiteral("tavomi.before-restore.dump.Xy34Zw.tmp"));
    const QString running = touch(QStringLiteral("REZE.db.before-restore.Ef56Gh.tmp"));
    const QString kept = touch(QStringLiteral("REZE.db.before-restore"));
    const QString other = touch(QStringLiteral("备份.db.Ij78Kl.tmp"));
    const QStringList staleMove{touch(QStringLiteral("新账.db.Mn90Op.moving.tmp")), touch(QStringLiteral("新账.db.Mn90Op.moving.tmp-wal")),
                                touch(QStringLiteral("新账.db.Mn90Op.moving.tmp-shm"))};
    const QStringList runningMove{touch(QStringLiteral("新账.db.Qr12St.moving.tmp")), touch(QStringLiteral("新账.db.Qr12St.moving.tmp-wal"))};
    const QString moved = touch(QStringLiteral("新账.db"));
    QLockFile writer(running + QStringLiteral(".lock"));
    ASSERT_TRUE(writer.tryLock(0));
    QLockFile mover(runningMove.first() + QStringLiteral(".lock"));
    ASSERT_TRUE(mover.tryLock(0));
    EXPECT_EQ(removeStaleCopyFiles(folder()), 5);
    for (const QString &gone : QStringList{stale, staleServer} + staleMove)
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString &still : QStringList{running, kept, other, moved} + runningMove)
        EXPECT_TRUE(QFileInfo::exists(still)) << still.toStdString();
}

// Backups and the kept copy are files the user saved: their mode follows the umask.
TEST_F(DatabaseCopyTest, CopiesFollowTheUmask)
{
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        const QString backup = file(QStringLiteral("备份%1").arg(mask));
        copier->backup(backup);
        copier->restore(backup);
        for (const QString &f : {backup, copier->restoreKeptFile()}) {
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << f.toStdString();
        }
    }
    ::umask(saved);
}

// A copy stopped from its progress window ("取消") leaves the database as it was.
TEST_F(DatabaseCopyTest, AStoppedRestoreChangesNothing)
{
    const QString backup = file(QStringLiteral("备份"));
    copier->backup(backup);
    setCompany(QStringLiteral("当前的公司"));
    try {
        copier->restore(backup, [](const QString &step, qint64, qint64) {
            if (step == QStringLiteral("正在还原数据库…"))
                throw Error(QStringLiteral("已取消"));
        });
        ADD_FAILURE() << "the restore went on";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("已取消"));
    }
    EXPECT_EQ(company(), QStringLiteral("当前的公司"));
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));   // the session works on
    EXPECT_TRUE(restoreError(backup).isEmpty());
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

// On a server, another client's open transaction (a report tool, psql) would make the restore
// wait without end: it gives up after the lock timeout with a message, and nothing changes.
TEST_F(DatabaseCopyTest, ServerRestoreGivesUpBehindAnOpenTransaction)
{
    if (!test::usingPostgres())
        GTEST_SKIP() << "a server database";
    const QString backup = file(QStringLiteral("备份"));
    copier->backup(backup);
    setCompany(QStringLiteral("当前的公司"));
    const QString here = db().scalar(QStringLiteral("select current_schema()")).toString();
    {
        // A client of its own, outside the program (it takes no workstation claim).
        QSqlDatabase client = QSqlDatabase::cloneDatabase(db().database(), QStringLiteral("other-client"));
        ASSERT_TRUE(client.open());
        ASSERT_TRUE(client.transaction());
        QSqlQuery hold(client);
        ASSERT_TRUE(hold.exec(QStringLiteral("select count(*) from %1.商品").arg(db().quoteName(here))));
        while (hold.next()) {
        }
        copier->setLockTimeout(1000);
        const QString error = restoreError(backup);
        EXPECT_TRUE(error.contains(QStringLiteral("等了 1 秒"))) << error.toStdString();
        EXPECT_EQ(company(), QStringLiteral("当前的公司"));
        client.rollback();
        client.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-client"));
    EXPECT_TRUE(restoreError(backup).isEmpty());
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
}

// The progress window lets the program's events run while a server tool works, and may thereby
// see the tool end: the copy then ends too, instead of asking after the ended tool for ever.
TEST_F(DatabaseCopyTest, AToolThatEndsDuringTheProgressEndsTheCopy)
{
    if (!test::usingPostgres())
        GTEST_SKIP() << "a server database's tools";
    int calls = 0;
    const CopyProgress progress = [&calls](const QString &, qint64, qint64) {
        if (++calls > 200)
            throw Error(QStringLiteral("the copy did not end"));
        QThread::msleep(20);
        QCoreApplication::processEvents();
    };
    const QString backup = file(QStringLiteral("备份"));
    copier->backup(backup, progress);
    EXPECT_TRUE(QFileInfo::exists(backup));
    calls = 0;
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    copier->restore(backup, progress);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 商品")).toInt(), 1);
}
