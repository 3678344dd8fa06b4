#include "common/error.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "maintenance/database_copy.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    copier->backup(backup);
    EXPECT_GT(QFileInfo(backup).size(), 3);
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.tmp")}).isEmpty());

    setCompany(QStringLiteral("还原前的公司"));
    addWarehouse(QStringLiteral("新仓"));
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));

    copier->restore(backup);
    EXPECT_EQ(company(), QStringLiteral("备份时的公司"));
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
    // The session works on as before.
    addGoods(QStringLiteral("G3"), QStringLiteral("垫片"));
    EXPECT_EQ(count(QStringLiteral("商品")), 2);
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
