// Backup, restore and initialization of a generated large company (SQLite).
//   TAVOMI_BENCH_DB=/path/large.db build/bench/bench_maintenance
// The named database is only read: the benchmarks work on a copy of it in a temporary folder
// (under TAVOMI_BENCH_TMP when set). A missing database is generated first at the scale
// TAVOMI_BENCH_SCALE (default 1.0).
//
// Each figure is one command, run a few times (median in the aggregates). The floor of backup
// and restore is a plain copy of the same database file, measured in the same iteration:
// counters floor_ms and ratio. On a busy machine the CPU column tells the command's own work
// apart from the time it waited for a processor.
#include "data/generator.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/session.h"
#include "maintenance/database_copy.h"
#include "maintenance/initialization.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace tavomi;

namespace {

QString g_source;

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A copy of the large company the benchmarks may change, and a backup of it.
struct Work
{
    QTemporaryDir dir{qEnvironmentVariableIsSet("TAVOMI_BENCH_TMP")
                          ? QDir(qEnvironmentVariable("TAVOMI_BENCH_TMP")).filePath(QStringLiteral("tavomi-bench-XXXXXX"))
                          : QDir::temp().filePath(QStringLiteral("tavomi-bench-XXXXXX"))};
    QString live = dir.filePath(QStringLiteral("REZE.db"));
    QString backup = dir.filePath(QStringLiteral("backup.db"));
    Session session{QStringLiteral("bench-maintenance")};
    std::unique_ptr<maintenance::DatabaseCopier> copier;

    Work()
    {
        bench::generateIfMissing(g_source);
        // The source is closed: its file (and a log beside it, if one was left) is the database.
        for (const QString &part : {QString(), QStringLiteral("-wal")})
            if (QFileInfo::exists(g_source + part) && !QFile::copy(g_source + part, live + part))
                throw Error(QStringLiteral("cannot copy ") + g_source + part);
        bench::openCompany(session, bench::sqliteSettings(live));
        copier = maintenance::databaseCopier(session);
        copier->backup(backup);
        std::fprintf(stderr, "%s: %.0f MB, working copy in %s\n", qPrintable(g_source), double(QFileInfo(live).size()) / 1e6,
                     qPrintable(dir.path()));
    }

    // The bare floor: the database file copied as it is.
    double floorMs()
    {
        const QString target = dir.filePath(QStringLiteral("floor.db"));
        QFile::remove(target);
        QElapsedTimer t;
        t.start();
        if (!QFile::copy(live, target))
            throw Error(QStringLiteral("cannot copy the database file"));
        const double ms = msSince(t);
        QFile::remove(target);
        return ms;
    }
};

Work &work()
{
    static Work w;
    return w;
}

void report(benchmark::State &state, double ms, double floor)
{
    state.SetIterationTime(ms / 1000);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? ms / floor : 0;
}

// Target ≤ 10 s on the large company.
void BM_Backup(benchmark::State &state)
{
    Work &w = work();
    const QString target = w.dir.filePath(QStringLiteral("timed-backup.db"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.copier->backup(target);
        const double ms = msSince(t);
        report(state, ms, w.floorMs());
    }
    QFile::remove(target);
}
BENCHMARK(BM_Backup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Target ≤ 15 s: the file checked, the current database kept aside, the backup copied in.
void BM_Restore(benchmark::State &state)
{
    Work &w = work();
    for (auto _ : state) {
        // Where the time goes: the phases the restore reports, by their first report.
        QHash<QString, double> phaseStart;
        QStringList phases;
        QElapsedTimer t;
        t.start();
        w.copier->restore(w.backup, [&](const QString &step, qint64 done, qint64 total) {
            Q_UNUSED(done);
            Q_UNUSED(total);
            const QString phase = step.contains(QStringLiteral("检查"))     ? QStringLiteral("check")
                : step.contains(QStringLiteral("保留"))                    ? QStringLiteral("keep")
                : step.contains(QStringLiteral("还原数据库"))               ? QStringLiteral("copy")
                : step.contains(QStringLiteral("写入"))                    ? QStringLiteral("fold")
                                                                           : QStringLiteral("open");
            if (!phaseStart.contains(phase)) {
                phaseStart.insert(phase, msSince(t));
                phases << phase;
            }
        });
        const double ms = msSince(t);
        for (int i = 0; i < phases.size(); ++i)
            state.counters[(phases.at(i) + QStringLiteral("_ms")).toStdString()] =
                (i + 1 < phases.size() ? phaseStart.value(phases.at(i + 1)) : ms) - phaseStart.value(phases.at(i));
        report(state, ms, w.floorMs());
    }
}
BENCHMARK(BM_Restore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Target ≤ 5 s: initialization with every option at its default (the bills, the money records
// and the log emptied). The company is restored before each run, untimed.
void BM_InitializeDefaults(benchmark::State &state)
{
    Work &w = work();
    for (auto _ : state) {
        state.PauseTiming();
        w.copier->restore(w.backup);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        maintenance::initializeSystem(w.session, {});
        state.SetIterationTime(msSince(t) / 1000);
    }
    w.copier->restore(w.backup);
}
BENCHMARK(BM_InitializeDefaults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_source = qEnvironmentVariable("TAVOMI_BENCH_DB");
    if (g_source.isEmpty())
        g_source = QDir::current().filePath(QStringLiteral("tavomi_large.db"));
    g_source = QFileInfo(g_source).absoluteFilePath();
    int n = argc;
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)));
    benchmark::Initialize(&n, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
