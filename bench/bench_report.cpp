// Printing a list of 100,000 rows to PDF, streamed page by page. Reports the pages and the
// process's peak memory. Run: build/bench/bench_report
#include "data/bench_company.h"
#include "common/schema.h"
#include "common/session.h"
#include "ui/common/data_grid.h"
#include "ui/common/list_report.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tavomi;

namespace {

// Only the body of the loop is timed, which means building the list report and writing the PDF.
// Making the session, filling the table and setting up the grid all come before it.
void BM_ListReport100k(benchmark::State &state)
{
    QTemporaryDir dir;
    Session s(QStringLiteral("bench-report"));
    ConnectionSettings cs;
    cs.sqliteFile = QDir(dir.path()).filePath(QStringLiteral("REZE.db"));
    s.open(cs);
    schema::ensure(s);
    // The session is made current for the rest of the function. It is set back to null at the end,
    // before s is destroyed, so the stored pointer never outlives it.
    Session::setCurrent(&s);
    // One transaction wraps all 100,000 inserts and is committed once, rather than committing row
    // by row.
    s.begin();
    // Row 42, for example, gets code B000042, 条码 SP42, name 商品42 规格8 (42 mod 17 is 8), 进价 3.5 and
    // 售价 4.5.
    for (int i = 0; i < 100000; ++i)
        s.runCached(QStringLiteral("insert into 商品(编码,条码,品名,进价,售价,淘汰否) values(?,?,?,?,?,'否')"),
                    {QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("SP%1").arg(i),
                     QStringLiteral("商品%1 规格%2").arg(i).arg(i % 17), 1.5 + i % 10, 2.5 + i % 10});
    s.commit();
    DataGrid grid;
    grid.setColumns({{QStringLiteral("编码"), QStringLiteral("编码")},
                     {QStringLiteral("条码"), QStringLiteral("速记码")},
                     {QStringLiteral("品名"), QStringLiteral("品名+规格"), GridFormat::Text, true, false, 3},
                     {QStringLiteral("进价"), QStringLiteral("进价"), GridFormat::Money, true, true},
                     {QStringLiteral("售价"), QStringLiteral("售价"), GridFormat::Money, true, true}});
    grid.setQuery(QStringLiteral("select 编码,条码,品名,进价,售价 from 商品"));
    // This is read after the rows are inserted, so peak_growth_MiB is how far the report pushes
    // the peak above what loading already reached.
    const long before = bench::peakMemoryKiB();
    int pages = 0;
    for (auto _ : state) {
        const ListReport r = gridListReport(&grid, QStringLiteral("商品资料"));
        // Each iteration writes to the same file, and pages receives the page count of that write.
        writeListReportPdf(QDir(dir.path()).filePath(QStringLiteral("list.pdf")), r, &pages);
    }
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = double(bench::peakMemoryKiB()) / 1024.0;
    state.counters["peak_growth_MiB"] = double(bench::peakMemoryKiB() - before) / 1024.0;
    Session::setCurrent(nullptr);
}
// Exactly one iteration, so the page and peak counters describe a single report.
BENCHMARK(BM_ListReport100k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // A platform already given in the environment is kept; otherwise offscreen is used, so the
    // widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
