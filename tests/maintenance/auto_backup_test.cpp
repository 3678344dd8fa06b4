#include "common/clock.h"
#include "common/error.h"
#include "maintenance/auto_backup.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavomi;
using namespace tavomi::maintenance;
using tavomi::test::DbTest;
using When = AutoBackupSettings::When;

namespace {

class AutoBackupRuleTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0))); }
    void TearDown() override { Clock::reset(); }

    AutoBackup rule(When when, int keep = 7) const { return AutoBackup({when, dir.path(), keep}, QStringLiteral("db")); }
    void touch(const QString &name, const QDateTime &modified = {}) const
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("x");
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    QStringList names() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }

    QTemporaryDir dir;
};

} // namespace

// Files dated today that are not automatic copies of this engine (another suffix, an unfinished
// temporary copy, the user's own naming, a cut-off stamp) do not make today's copy.
TEST_F(AutoBackupRuleTest, WhenACopyIsDue)
{
    const struct Case
    {
        const char *name;
        When when;
        QStringList files;
        bool atStart;
        bool atExit;
    } cases[] = {
        {"off", When::Off, {}, false, false},
        {"daily, nothing yet", When::DailyAtFirstStart, {}, true, false},
        {"daily, yesterday's copy", When::DailyAtFirstStart, {QStringLiteral("自动备份-20260314-235959.db")}, true, false},
        {"daily, today's copy", When::DailyAtFirstStart, {QStringLiteral("自动备份-20260315-000001.db")}, false, false},
        {"daily, a copy dated tomorrow", When::DailyAtFirstStart, {QStringLiteral("自动备份-20260316-080000.db")}, true, false},
        {"daily, only other files dated today",
         When::DailyAtFirstStart,
         {QStringLiteral("自动备份-20260315-080000.dump"), QStringLiteral("自动备份-20260315-080000.db.Ab12Cd.tmp"),
          QStringLiteral("手工备份-20260315-080000.db"), QStringLiteral("自动备份-20260315-0800.db")},
         true,
         false},
        {"at exit, every exit", When::AtExit, {QStringLiteral("自动备份-20260315-080000.db")}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &file : names())
            QFile::remove(dir.filePath(file));
        for (const QString &file : c.files)
            touch(file);
        EXPECT_EQ(rule(c.when).isDue(AutoBackup::Moment::Start), c.atStart);
        EXPECT_EQ(rule(c.when).isDue(AutoBackup::Moment::Exit), c.atExit);
    }

    // A folder that is gone stays due, so that the run says what is wrong instead of skipping.
    AutoBackup missing({When::DailyAtFirstStart, dir.filePath(QStringLiteral("拔掉的U盘")), 7}, QStringLiteral("db"));
    EXPECT_TRUE(missing.isDue(AutoBackup::Moment::Start));
}

// The copies are ordered by the time in their names, not by when the files were last touched; the
// oldest beyond the number kept go, and nothing else in the folder is touched.
TEST_F(AutoBackupRuleTest, PruningKeepsTheNewestAndLeavesOtherFilesAlone)
{
    const QDateTime lately = QDateTime(QDate(2026, 3, 15), QTime(9, 0));
    touch(QStringLiteral("自动备份-20260310-180000.db"), lately); // oldest name, newest file time
    touch(QStringLiteral("自动备份-20260314-180000.db"), lately.addDays(-5));
    touch(QStringLiteral("自动备份-20260311-180000.db"), lately.addDays(-4));
    touch(QStringLiteral("自动备份-20260313-080000.db"), lately.addDays(-3));
    touch(QStringLiteral("自动备份-20260313-180000.db"), lately.addDays(-2));
    const QStringList foreign = {
        QStringLiteral("我的备份.db"),
        QStringLiteral("自动备份-20260301-000000.dump"),        // another engine's copy
        QStringLiteral("自动备份-20260301-000000.db.Ab12Cd.tmp"), // a copy still being written
        QStringLiteral("自动备份-20260231-000000.db"),          // no such day
        QStringLiteral("自动备份-20260301-000000.db.bak"),
        QStringLiteral("自动备份-20260301-000000 (2).db"),
    };
    for (const QString &file : foreign)
        touch(file, lately.addYears(-1));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("自动备份-20260302-000000.db")));

    EXPECT_TRUE(rule(When::AtExit, 10).prune().isEmpty());
    EXPECT_EQ(rule(When::AtExit, 3).prune(),
              (QStringList{dir.filePath(QStringLiteral("自动备份-20260310-180000.db")),
                           dir.filePath(QStringLiteral("自动备份-20260311-180000.db"))}));
    QStringList expected = foreign;
    expected << QStringLiteral("自动备份-20260302-000000.db") << QStringLiteral("自动备份-20260313-080000.db")
             << QStringLiteral("自动备份-20260313-180000.db") << QStringLiteral("自动备份-20260314-180000.db");
    expected.sort();
    EXPECT_EQ(names(), expected);
    // A number kept below one still keeps the newest copy.
    rule(When::AtExit, 0).prune();
    EXPECT_EQ(rule(When::AtExit).copies(), QStringList{dir.filePath(QStringLiteral("自动备份-20260314-180000.db"))});
}

namespace {

class AutoBackupRunTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        copier = databaseCopier(db());
        target = QDir(folder()).filePath(QStringLiteral("备份"));
        QDir().mkpath(target);
    }
    AutoBackup rule(int keep) const { return AutoBackup({When::DailyAtFirstStart, target, keep}, copier->suffix()); }

    std::unique_ptr<DatabaseCopier> copier;
    QString target;
};

} // namespace

// Three days of copies with two kept, made for a clerk without the right 数据备份 (the workstation
// does the backing up): named by the time, each a backup a restore accepts, the oldest gone.
TEST_F(AutoBackupRunTest, CopiesAreRealBackupsAndTheOldestGo)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"));
    loginAs(QStringLiteral("0002"));
    {
        QFile own(QDir(target).filePath(QStringLiteral("我的备份.") + copier->suffix()));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    }
    QStringList made;
    for (int day : {13, 14, 15}) {
        Clock::setFixed(QDateTime(QDate(2026, 3, day), QTime(8, 0, 5)));
        ASSERT_TRUE(rule(2).isDue(AutoBackup::Moment::Start));
        made << rule(2).run(*copier);
        EXPECT_FALSE(rule(2).isDue(AutoBackup::Moment::Start));
    }
    EXPECT_EQ(QFileInfo(made.last()).fileName(), QStringLiteral("自动备份-20260315-080005.") + copier->suffix());
    EXPECT_EQ(rule(2).copies(), made.mid(1));
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("我的备份.") + copier->suffix())));
    EXPECT_NO_THROW(copier->checkRestoreFile(made.last()));
}

// A copy that fails (stopped part way, or its folder gone) throws with the reason and removes none
// of the older copies, however few are to be kept.
TEST_F(AutoBackupRunTest, AFailedCopyRemovesNothing)
{
    rule(5).run(*copier);
    Clock::advanceSeconds(3600);
    rule(5).run(*copier);
    const QStringList before = rule(5).copies();
    ASSERT_EQ(before.size(), 2);

    Clock::advanceSeconds(3600);
    try {
        rule(1).run(*copier, [](const QString &, qint64, qint64) { throw Error(QStringLiteral("已取消")); });
        ADD_FAILURE() << "the copy went on";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("已取消"));
    }
    EXPECT_EQ(rule(5).copies(), before);
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 2);

    AutoBackup gone({When::AtExit, QDir(folder()).filePath(QStringLiteral("拔掉的U盘")), 1}, copier->suffix());
    try {
        gone.run(*copier);
        ADD_FAILURE() << "a copy into a missing folder";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("拔掉的U盘"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("拔掉的U盘"))));
}
