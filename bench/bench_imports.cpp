// Spreadsheet imports. Run: build/bench/bench_imports
//
// 100,000 goods from one .xlsx into a company with 20 warehouses (each goods gets 22 zero stock
// rows), 5,000 customers, and 50,000 / 100,000 / 200,000 customers to show that the time grows
// with the rows, not with their square (every row's existence check is an index lookup); the
// floor of those is the same customer rows written by bare prepared inserts. The floor is the same goods rows written by bare prepared
// inserts (bulkGoods: what the goods service writes, without any check), in the same run. The
// peak memory of an import is the process's peak resident size, reset just before it.

#include "data/bench_company.h"
#include "data/bench_main.h"

#include "common/clock.h"
#include "common/session.h"
#include "common/transaction.h"
#include "imports/master_import.h"
#include "imports/member_imports.h"
#include "spreadsheet/sheet_reader.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

using namespace tavomi;

namespace {

// TAVOMI_BENCH_IMPORT_GOODS makes the goods workbook smaller (for profiling).
const int kGoods = qEnvironmentVariableIsSet("TAVOMI_BENCH_IMPORT_GOODS") ? qEnvironmentVariableIntValue("TAVOMI_BENCH_IMPORT_GOODS") : 100000;
constexpr int kWarehouses = 20;
constexpr int kCustomers = 5000;

// The workbooks, written once, with shared strings as Excel writes them.
struct Workbooks
{
    QTemporaryDir dir;
    QString goods = QDir(dir.path()).filePath(QStringLiteral("商品.xlsx"));
    QString customers = QDir(dir.path()).filePath(QStringLiteral("客户.xlsx"));

    Workbooks()
    {
        write(goods, {"品名", "单位", "规格", "进价", "批价", "售价", "供应商", "条形码"}, kGoods, [](lxw_worksheet *s, int r, int i) {
            const double cost = bench::goodsCost(i);
            worksheet_write_string(s, r, 0, bench::goodsName(i).toUtf8().constData(), nullptr);
            worksheet_write_string(s, r, 1, "瓶", nullptr);
            worksheet_write_number(s, r, 3, cost, nullptr);
            worksheet_write_number(s, r, 4, cost * 1.15, nullptr);
            worksheet_write_number(s, r, 5, cost * 1.3, nullptr);
            worksheet_write_string(s, r, 6, bench::supplierName(i % 1000).toUtf8().constData(), nullptr);
            worksheet_write_string(s, r, 7, QStringLiteral("69%1").arg(qint64(i) * 7 + 1000003, 11, 10, QLatin1Char('0')).toUtf8().constData(),
                                   nullptr);
        });
        write(customers, {"公司名", "地址", "电话", "期初应收"}, kCustomers, [](lxw_worksheet *s, int r, int i) {
            worksheet_write_string(s, r, 0, bench::customerName(i).toUtf8().constData(), nullptr);
            worksheet_write_string(s, r, 1, QStringLiteral("人民路%1号").arg(i + 1).toUtf8().constData(), nullptr);
            worksheet_write_number(s, r, 2, 13800000000.0 + i, nullptr);
            worksheet_write_number(s, r, 3, i % 7 * 100.5, nullptr);
        });
    }

    template <class Fill>
    static void write(const QString &path, std::initializer_list<const char *> titles, int rows, Fill fill)
    {
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
        int c = 0;
        for (const char *t : titles)
            worksheet_write_string(sheet, 0, lxw_col_t(c++), t, nullptr);
        for (int i = 0; i < rows; ++i)
            fill(sheet, i + 1, i);
        if (workbook_close(book) != LXW_NO_ERROR)
            qFatal("cannot write %s", qPrintable(path));
    }
};

Workbooks &workbooks()
{
    static Workbooks w;
    return w;
}

// A customer workbook of n rows, written once per size.
QString customerWorkbook(int n)
{
    static QHash<int, QString> files;
    auto it = files.find(n);
    if (it != files.end())
        return *it;
    const QString path = QDir(workbooks().dir.path()).filePath(QStringLiteral("客户%1.xlsx").arg(n));
    Workbooks::write(path, {"公司名", "地址", "电话", "期初应收"}, n, [](lxw_worksheet *s, int r, int i) {
        worksheet_write_string(s, r, 0, bench::customerName(i).toUtf8().constData(), nullptr);
        worksheet_write_string(s, r, 1, QStringLiteral("人民路%1号").arg(i + 1).toUtf8().constData(), nullptr);
        worksheet_write_number(s, r, 2, 13800000000.0 + i, nullptr);
        worksheet_write_number(s, r, 3, i % 7 * 100.5, nullptr);
    });
    files.insert(n, path);
    return path;
}

// A fresh company with its warehouses and a category.
struct Company
{
    QTemporaryDir dir;
    Session session{QStringLiteral("bench-import")};

    explicit Company(int warehouses)
    {
        bench::openCompany(session, bench::sqliteSettings(QDir(dir.path()).filePath(QStringLiteral("REZE.db"))));
        TransactionGuard tx(session);
        bench::createSuppliers(session, 1000);
        bench::createWarehouses(session, warehouses);
        tx.commit();
    }
    ~Company() { Session::setCurrent(nullptr); }
};

imports::ImportResult importFile(Session &session, imports::ImportRule &rule, const QString &file, const QStringList &chosen)
{
    std::unique_ptr<spreadsheet::WorkbookReader> book = spreadsheet::openWorkbook(file);
    std::unique_ptr<spreadsheet::SheetCursor> cursor = book->openSheet(book->sheetNames().first());
    spreadsheet::SheetRow row;
    cursor->next(row); // the title row
    return imports::runImport(session, rule, chosen, [&](imports::SourceRow &out) {
        if (!cursor->next(row))
            return false;
        out.number = row.number;
        out.cells = std::move(row.cells);
        return true;
    });
}

} // namespace

// The goods import: reading the workbook, the checks, the inserts and the stock rows.
static void BM_ImportGoodsXlsx(benchmark::State &state)
{
    const QString file = workbooks().goods;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<Company>(kWarehouses);
        imports::GoodsImportRule rule;
        rule.setCategoryCode(QStringLiteral("11"));
        bench::resetPeakMemory();
        state.ResumeTiming();
        const imports::ImportResult r = importFile(company->session, rule, file,
                                                   {QStringLiteral("品名"), QStringLiteral("单位"), QStringLiteral("规格"),
                                                    QStringLiteral("进价"), QStringLiteral("批价"), QStringLiteral("售价"),
                                                    QStringLiteral("供应商"), QStringLiteral("条形码")});
        state.PauseTiming();
        peak = double(bench::peakMemoryKiB()) / 1024.0;
        if (r.imported != kGoods)
            state.SkipWithError("not every goods was imported");
        company.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ImportGoodsXlsx)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

// The floor: the same goods and stock rows by bare prepared inserts, in one transaction.
static void BM_BulkGoodsFloor(benchmark::State &state)
{
    bench::Sizes sizes;
    sizes.goods = kGoods;
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<Company>(kWarehouses);
        state.ResumeTiming();
        bench::bulkGoods(company->session, sizes, 0, kGoods);
        state.PauseTiming();
        company.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkGoodsFloor)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// Reading the goods workbook alone.
static void BM_ReadGoodsXlsx(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<spreadsheet::WorkbookReader> book = spreadsheet::openWorkbook(workbooks().goods);
        std::unique_ptr<spreadsheet::SheetCursor> cursor = book->openSheet(book->sheetNames().first());
        spreadsheet::SheetRow row;
        int n = 0;
        while (cursor->next(row))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadGoodsXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// 5,000 customers.
static void BM_ImportCustomersXlsx(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<Company>(0);
        std::unique_ptr<imports::ImportRule> rule = imports::makeImportRule(QStringLiteral("Tfrm_khpump"));
        state.ResumeTiming();
        const imports::ImportResult r = importFile(company->session, *rule, workbooks().customers,
                                                   {QStringLiteral("公司名"), QStringLiteral("地址"), QStringLiteral("电话"),
                                                    QStringLiteral("期初应收")});
        state.PauseTiming();
        if (r.imported != kCustomers)
            state.SkipWithError("not every customer was imported");
        company.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportCustomersXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Customers by the hundred thousand: 50,000, 100,000 and 200,000 rows (rows_per_s stays the same
// when the import is linear).
static void BM_ImportManyCustomersXlsx(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString file = customerWorkbook(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<Company>(0);
        std::unique_ptr<imports::ImportRule> rule = imports::makeImportRule(QStringLiteral("Tfrm_khpump"));
        state.ResumeTiming();
        const imports::ImportResult r = importFile(company->session, *rule, file,
                                                   {QStringLiteral("公司名"), QStringLiteral("地址"), QStringLiteral("电话"),
                                                    QStringLiteral("期初应收")});
        state.PauseTiming();
        if (r.imported != n)
            state.SkipWithError("not every customer was imported");
        company.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportManyCustomersXlsx)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// The floor of the customer imports: the same rows by one prepared insert each, one transaction.
static void BM_BulkCustomersFloor(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<Company>(0);
        state.ResumeTiming();
        TransactionGuard tx(company->session);
        for (int i = 0; i < n; ++i)
            company->session.executeCached(QStringLiteral("insert into 客户(编码,性质,公司名,电话一,负责人,所处街区) values(?,?,?,?,?,?)"),
                                           {QStringLiteral("KH%1").arg(i), QStringLiteral("售价"), bench::customerName(i),
                                            QStringLiteral("人民路%1号").arg(i + 1), QString::number(13800000000LL + i), i % 7 * 100.5});
        tx.commit();
        state.PauseTiming();
        company.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkCustomersFloor)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    return tavomi::bench::runWithPinnedClock(argc, argv, [] { workbooks(); });
}
