// The reports and analyses on a generated large company (tavomi-generate):
//   TAVOMI_BENCH_DB=/path/large.db build/bench/bench_reports
//   TAVOMI_BENCH_PG="host=…;port=…;user=…;dbname=…" build/bench/bench_reports   (a company generated there)
// Each analysis over the last month and over the whole two years: the run, the first screen of
// the grid and its exact totals, as the form shows them. Beside it, in the same loop: the floor,
// reading the columns the analysis reads (the same statements streamed the same way, each value
// taken, nothing added up); a title-click sort of every row (sort_ms), the chart (chart_ms) and
// the result's memory (result_MiB). The goods are kept from one run to the next while they have
// not changed; month_goods_changed changes the goods' mark before each run, so that each reads
// them again.
// The document report of about 100,000 lines: its first preview page, and all of it printed to
// PDF page by page with the process's memory peak.
#include "data/bench_company.h"

#include "common/goods_version.h"
#include "common/session.h"
#include "reports/chart_data.h"
#include "reports/line_stream.h"
#include "reports/report_def.h"
#include "ui/common/data_grid.h"
#include "ui/reports/result_source.h"
#include "ui/common/paged_preview.h"
#include "ui/reports/report_print.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <ctime>

using namespace tavomi;
using namespace tavomi::reports;

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}


// The company, opened once; its first and last day of sales, and the start of the last
// 100,000 sales lines.
struct Company
{
    Session session{QStringLiteral("bench-reports")};
    QString firstDay;
    QString lastDay;
    QString monthStart;
    QString detailStart;
    qint64 detailLines = 0;

    Company()
    {
        const QString pg = qEnvironmentVariable("TAVOMI_BENCH_PG");
        QString file = qEnvironmentVariable("TAVOMI_BENCH_DB");
        if (pg.isEmpty() && !QFileInfo::exists(file)) {
            std::fprintf(stderr, "TAVOMI_BENCH_DB names no database: make one with tavomi-generate\n");
            std::exit(2);
        }
        bench::openCompany(session, pg.isEmpty() ? bench::sqliteSettings(file) : ConnectionSettings::postgres(pg));
        QSqlQuery q = session.run(QStringLiteral("select min(日期),max(日期) from 销售主 where 审核标志=1"));
        q.next();
        firstDay = q.value(0).toString();
        lastDay = q.value(1).toString();
        const QDate last = QDate::fromString(lastDay, QStringLiteral("yyyy-MM-dd"));
        monthStart = last.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
        // Walk back day by day until the range holds 100,000 lines.
        QSqlQuery days = session.run(QStringLiteral("select m.日期,count(*) from 销售主 m join 销售子 l on l.单号=m.单号 "
                                                    "where m.审核标志=1 group by m.日期 order by m.日期 desc"));
        while (days.next() && detailLines < 100000) {
            detailStart = days.value(0).toString();
            detailLines += days.value(1).toLongLong();
        }
    }
};

Company &company()
{
    static Company c;
    return c;
}

// The floor: every statement of the analysis streamed to its end, each column read (a text's
// bytes, a number as an exact decimal), nothing added up.
double floorMs(Session &s, const AnalysisPlan &plan)
{
    QElapsedTimer t;
    t.start();
    std::size_t bytes = 0;
    for (const LineSource &source : plan.sources) {
        std::unique_ptr<LineStream> lines = openLines(s, source.lines);
        const int numbers = (source.numberKey ? 1 : 0) + int(source.into.size());
        while (lines->next()) {
            for (int c = 0; c < source.texts; ++c)
                bytes += lines->text(c).size();
            for (int c = source.texts; c < source.texts + numbers; ++c) {
                Exact v;
                bytes += lines->number(c, v) ? 1 : 0;
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    return msSince(t);
}

void BM_Analysis(benchmark::State &state, const QString &form, bool twoYears, bool goodsChanged)
{
    Company &c = company();
    const ReportDef &def = *reportByForm(form);
    ReportParams p;
    p.from = twoYears ? c.firstDay : c.monthStart;
    p.to = c.lastDay;
    DataGrid grid;
    QList<GridColumn> columns;
    for (const ReportColumn &col : def.columns)
        columns.append({col.field, col.title, col.kind == ValueKind::Text ? GridFormat::Text : GridFormat::Number, !col.hidden, col.sum});
    grid.setColumns(columns);
    double floor = 0, chart = 0, sort = 0, memory = 0, runCpu = 0;
    int rows = 0;
    for (auto _ : state) {
        if (goodsChanged) {
            state.PauseTiming();
            c.session.execute(QStringLiteral("update %1 set 版本=?").arg(schema::kGoodsVersionTable),
                              {QUuid::createUuid().toString(QUuid::WithoutBraces)});
            state.ResumeTiming();
        }
        grid.clear();
        const std::clock_t c0 = std::clock();
        const ReportRun run = runReport(c.session, def, p);
        grid.setSource(std::make_shared<ResultSource>(run.result));
        benchmark::DoNotOptimize(grid.model()->rowCount());
        runCpu = 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC;
        rows = grid.totalRows();
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        const int sortColumn = run.result->column(def.columns.at(def.columns.size() - 1).field);
        benchmark::DoNotOptimize(run.result->order(sortColumn, false).size());
        sort = msSince(t);
        if (def.chart.enabled()) {
            t.restart();
            benchmark::DoNotOptimize(chartData(def, *run.result).categories.size());
            chart = msSince(t);
        }
        memory = double(run.result->memoryBytes()) / (1024.0 * 1024.0);
        floor = floorMs(c.session, analysisPlan(c.session, def, p));
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["run_cpu_ms"] = runCpu;
    state.counters["sort_ms"] = sort;
    state.counters["chart_ms"] = chart;
    state.counters["result_MiB"] = memory;
    state.counters["floor_ms"] = floor;
    state.counters["peak_MiB"] = double(bench::peakMemoryKiB()) / 1024.0;
}

// The sales detail over the last 100,000 lines, made ready to preview or print.
std::unique_ptr<TemplatePagedReport> detailReport()
{
    Company &c = company();
    const ReportDef &def = *reportByForm(QStringLiteral("Tfrm_report_sellmx"));
    ReportParams p;
    p.from = c.detailStart;
    p.to = c.lastDay;
    return makePagedReport(c.session, def, p, runReport(c.session, def, p));
}

void BM_DetailFirstPage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PagedPreview::renderPage(*detailReport(), 0).width());
    state.counters["lines"] = double(company().detailLines);
}

void BM_DetailPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const long before = bench::peakMemoryKiB();
    int pages = 0;
    for (auto _ : state)
        detailReport()->writePdf(QDir(dir.path()).filePath(QStringLiteral("detail.pdf")), &pages);
    state.counters["lines"] = double(company().detailLines);
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = double(bench::peakMemoryKiB()) / 1024.0;
    state.counters["peak_growth_MiB"] = double(bench::peakMemoryKiB() - before) / 1024.0;
}

void registerAll()
{
    for (const ReportDef &d : allReports()) {
        if (!d.analysis)
            continue; // the analyses; the order reports have no orders in the generated company
        for (const char *range : {"month", "month_goods_changed", "two_years"}) {
            const bool twoYears = QByteArray(range) == "two_years", goodsChanged = QByteArray(range) == "month_goods_changed";
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("%1/%2").arg(d.form, QLatin1String(range))),
                                         [form = d.form, twoYears, goodsChanged](benchmark::State &s) {
                                             BM_Analysis(s, form, twoYears, goodsChanged);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(twoYears ? 3 : 5);
        }
    }
    benchmark::RegisterBenchmark("Tfrm_report_sellmx/detail_first_page", BM_DetailFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Tfrm_report_sellmx/detail_pdf", BM_DetailPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    company();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
