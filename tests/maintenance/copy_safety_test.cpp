/*
 * Stresses backup and restore of an SQLite company database. While two worker processes keep
 * writing, each backup must pass SQLite's integrity check, hold bills, and be judged consistent by
 * the check tool. A restore worker killed with SIGKILL at random moments must leave the live
 * database whole, in one of three known states. The fixture skips on Postgres, and each state is
 * told apart by its company name in 报表参数 and its goods count.
 */
#include "common/schema.h"
#include "maintenance/database_copy.h"
#include "safety/safety_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

using namespace tavomi;
using tavomi::test::SafetyTest;

namespace {

class CopySafetyTest : public SafetyTest
{
protected:
    void SetUp() override
    {
        SafetyTest::SetUp();
        if (test::usingPostgres())
            GTEST_SKIP() << "the server takes its copies with pg_dump's own snapshot";
    }

    // Deleting first leaves 报表参数 with exactly one row, so company() reads the name just set.
    void setCompany(const QString &name)
    {
        db().execute(QStringLiteral("delete from 报表参数"));
        db().execute(QStringLiteral("insert into 报表参数(公司名) values(?)"), {name});
    }
    QString company() { return db().scalar(QStringLiteral("select 公司名 from 报表参数")).toString(); }
};

} // namespace

// Workstations keep saving and auditing while the backup runs: every copy is one moment of the
// books, whole and consistent.
TEST_F(CopySafetyTest, BackupWhileAnotherProcessWrites)
{
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int seed : {11, 12}) {
        workers.push_back(startWorker(seed, 0));
        ASSERT_TRUE(workers.back()->waitForStarted(10000));
    }
    for (auto &w : workers)
        ASSERT_TRUE(w->waitForReadyRead(10000)); // working

    auto copier = maintenance::databaseCopier(db());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString copy = QDir(folder()).filePath(QStringLiteral("copy%1.db").arg(i));
        // The copy is taken while both workers are still writing.
        copier->backup(copy);
        {
            Session opened(QStringLiteral("copy"));
            ConnectionSettings s;
            s.sqliteFile = copy;
            opened.open(s);
            // integrity_check returns the single row "ok" only when the copy's pages are whole.
            EXPECT_EQ(opened.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_GT(opened.scalar(QStringLiteral("select count(*) from 进货主")).toInt()
                          + opened.scalar(QStringLiteral("select count(*) from 销售主")).toInt(),
                      0);
        }
        QProcess check;
        check.start(QStringLiteral(TAVOMI_CHECK_EXE), {QStringLiteral("--database"), copy});
        ASSERT_TRUE(check.waitForFinished(60000));
        // The tool exits 0 only when the copy is consistent; the output shows the differences
        // otherwise.
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
        // The pause lets the workers write on, so each of the three copies catches a later moment.
        QThread::msleep(100);
    }
    for (auto &w : workers) {
        ::kill(pid_t(w->processId()), SIGKILL);
        w->waitForFinished(10000);
        // Killed mid-work, a worker must still have printed no error.
        EXPECT_FALSE(QString::fromUtf8(w->readAll()).contains(QLatin1String("error:")));
    }
}

// A restore cut off at any moment (power cut, killed process) leaves the database it replaced or
// the one it put in, whole; the program starts on it.
TEST_F(CopySafetyTest, RestoreKilledAtRandomMomentsLeavesOneWholeDatabase)
{
    auto copier = maintenance::databaseCopier(db());
    const QString a = QDir(folder()).filePath(QStringLiteral("a.db"));
    const QString b = QDir(folder()).filePath(QStringLiteral("b.db"));
    // Three states, each with one more goods row: a holds 甲 (12 goods), b holds 乙 plus G99 (13),
    // and the live database holds 当前 plus G98 (14).
    setCompany(QStringLiteral("甲"));
    copier->backup(a);
    setCompany(QStringLiteral("乙"));
    addGoods(QStringLiteral("G99"), QStringLiteral("乙的商品"));
    copier->backup(b);
    setCompany(QStringLiteral("当前"));
    addGoods(QStringLiteral("G98"), QStringLiteral("当前的商品"));
    const QHash<QString, int> goodsOf = {{QStringLiteral("甲"), 12}, {QStringLiteral("乙"), 13}, {QStringLiteral("当前"), 14}};

    // A long run kills 200 workers; otherwise 10.
    const int kills = longRun() ? 200 : 10;
    // A fixed seed repeats the same kill delays on every run.
    QRandomGenerator rng(20261212);
    int restores = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess worker;
        worker.setProcessChannelMode(QProcess::MergedChannels);
        worker.start(QStringLiteral(TAVOMI_RESTORE_WORKER), {connectionFile(), a, b});
        ASSERT_TRUE(worker.waitForStarted(10000));
        QString output;
        if (k == kills - 1 && restores == 0) {
            // On a slow machine no kill may have come after a whole restore: this one does.
            while (!output.contains(QLatin1String("restored ")) && worker.waitForReadyRead(60000))
                output += QString::fromUtf8(worker.readAll());
        } else {
            // bounded(300u) gives 0 to 299, so the kill comes 10 to 309 ms after the start.
            QThread::msleep(10 + rng.bounded(300u));
        }
        // SIGKILL gives the worker no chance to finish or tidy up, like a power cut.
        ASSERT_EQ(::kill(pid_t(worker.processId()), SIGKILL), 0);
        ASSERT_TRUE(worker.waitForFinished(10000));
        output += QString::fromUtf8(worker.readAll());
        EXPECT_FALSE(output.contains(QLatin1String("error:"))) << output.toStdString();
        // Counts the whole restores the worker reported before it died.
        restores += int(output.count(QLatin1String("restored ")));

        // The program's start: open, bring the schema up to date, work.
        db().reopen();
        schema::ensure(db());
        SCOPED_TRACE(k);
        ASSERT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QString now = company();
        // Any name outside the three states means a half-restored or mixed database.
        ASSERT_TRUE(goodsOf.contains(now)) << now.toStdString();
        EXPECT_EQ(count(QStringLiteral("商品")), goodsOf.value(now));
        EXPECT_TRUE(consistencyDifferences().isEmpty()) << consistencyDifferences().toStdString();
    }
    // At least one kill must have come after a whole restore, which the last round forces if
    // needed.
    EXPECT_GT(restores, 0);
}
