// Searches run as the user types, at scale, on SQLite or PostgreSQL:
// - the goods search per keystroke in 100,000 goods (the generated catalogue: shorthand codes
//   such as "HTHSY 100g 12812H"), the rows the goods picker lists;
// - the receivable list's "contains" customer box over two years of 200,000 receivables of
//   5,000 customers: the grid's first page in its order and the footer totals.
//
//   build/bench/bench_search                                   # SQLite, in a temporary folder
//   TAVOMI_BENCH_PG="host=127.0.0.1;port=5432;user=tavomi;dbname=bench" build/bench/bench_search
// On PostgreSQL the company is kept in the schema bench_search and reused by the next run.
#include "common/clock.h"
#include "common/helpers.h"
#include "common/schema.h"
#include "common/session.h"
#include "finance/settlement.h"

#include "data/bench_company.h"
#include "data/bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace tavomi;

namespace {

constexpr int kGoods = 100000;
constexpr int kCustomers = 5000;
constexpr int kReceivables = 200000;
constexpr int kDays = 730;

struct Company
{
    QTemporaryDir dir;
    Session session{QStringLiteral("bench-search")};
    bench::Sizes sizes = bench::Sizes::scaled(1.0);

    Company()
    {
        const QString pg = qEnvironmentVariable("TAVOMI_BENCH_PG");
        ConnectionSettings cs = pg.isEmpty() ? bench::sqliteSettings(QDir(dir.path()).filePath(QStringLiteral("REZE.db")))
                                             : ConnectionSettings::postgres(pg);
        if (cs.isPostgres()) {
            session.open(cs);
            session.execute(QStringLiteral("create schema if not exists bench_search"));
            cs.options = QStringLiteral("options=-csearch_path=bench_search");
        }
        bench::openCompany(session, cs);
        if (session.scalar(QStringLiteral("select count(*) from 商品")).toInt() == kGoods
            && session.scalar(QStringLiteral("select count(*) from 销售应收款表")).toInt() == kReceivables)
            return;
        std::fprintf(stderr, "making %d goods and %d receivables…\n", kGoods, kReceivables);
        session.begin();
        session.execute(QStringLiteral("delete from 商品"));
        session.execute(QStringLiteral("delete from 销售应收款表"));
        bench::bulkGoods(session, sizes, 0, kGoods);
        const QDate first = QDate(2026, 3, 15).addDays(-kDays);
        for (int i = 0; i < kReceivables; ++i) {
            const QString date = first.addDays(qint64(i) * kDays / kReceivables).toString(QStringLiteral("yyyy-MM-dd"));
            const bool open = i % 4 == 0;
            const double amount = double(100 + i % 900);
            session.runCached(QStringLiteral("insert into 销售应收款表(订单号,处理单据,客户名称,应收款编码,发生日期,收款日期,应收款,去零头,已收款,欠款,"
                                             "录入日期,付清状态,备注,发票号) values('',?,?,?,?,?,?,0,?,?,?,?,'','')"),
                              {QStringLiteral("XS%1").arg(i, 7, 10, QLatin1Char('0')), bench::customerName(i % kCustomers),
                               QStringLiteral("YSF%1").arg(i, 7, 10, QLatin1Char('0')), date, date, amount, open ? 0.0 : amount,
                               open ? amount : 0.0, date, open ? finance::kStateOpen : finance::kStateSettled});
        }
        session.commit();
        session.execute(QStringLiteral("analyze"));
    }

    const char *engine() const { return session.isPostgres() ? "PostgreSQL" : "SQLite"; }
};

Company &company()
{
    static Company c;
    return c;
}

// The argument is the length typed so far of a goods' shorthand code; the rows the picker lists
// are read (at most kGoodsPickerRows, and one more to know there are more).
void BM_GoodsSearchKeystroke(benchmark::State &state)
{
    Company &c = company();
    const QString typed = c.session.scalar(QStringLiteral("select 条码 from 商品 where 编码=?"), {bench::goodsCode(c.sizes, kGoods / 3)})
                              .toString()
                              .left(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state)
        rows = bench::pickerSearch(c.session, typed);
    state.SetLabel(std::string(c.engine()) + " " + typed.toStdString());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GoodsSearchKeystroke)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// The same for the name typed: its first range(0) characters (two: the brand, which a sixteenth
// of the goods carry, all of them together at one place of the shorthand-code order).
void BM_GoodsSearchName(benchmark::State &state)
{
    Company &c = company();
    const QString typed = bench::goodsName(kGoods / 3).left(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state)
        rows = bench::pickerSearch(c.session, typed);
    state.SetLabel(std::string(c.engine()) + " " + typed.toStdString());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GoodsSearchName)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// The receivable list over two years with the customer box holding the first range(0) characters
// of a customer's name (the whole name at 0): the grid's first page in its order, and the totals.
// range(1): 1 as the list runs it (addNameContains), 0 the plain filter on every row for comparison.
void BM_ReceivableCustomerBox(benchmark::State &state)
{
    Company &c = company();
    const QString name = bench::customerName(1234);
    const QString typed = state.range(0) == 0 ? name : name.left(int(state.range(0)));
    const finance::SettlementDescriptor &d = finance::receivables();
    QVariantList range;
    const QString select = QStringLiteral("select 订单号,处理单据,%1,%2,发生日期,%3,%4,去零头,%5,%6,录入日期,付清状态,备注,发票号 from %7 where ")
                               .arg(d.itemPartner, d.itemCode, d.itemDue, d.itemAmount, d.itemSettled, d.itemOwed, d.itemTable)
        + finance::itemDateRange(c.session, d, range, QDate(2026, 3, 15).addDays(-kDays).toString(QStringLiteral("yyyy-MM-dd")),
                                 QStringLiteral("2026-03-15"));
    // What the list runs for the text in the box (the names are looked up each time).
    auto filtered = [&](QString &sql, QVariantList &values) {
        sql = select;
        values = range;
        if (state.range(1) == 0) {
            // As a plain "contains" filter, matched on every row: what the box did before.
            sql += QStringLiteral(" and %1 %2 ?").arg(d.itemPartner, likeOperator(c.session));
            values << containsPattern(typed);
        } else {
            addNameContains(c.session, sql, values, d.itemTable, d.itemPartner, typed);
        }
    };
    // The floor: the same page and totals as the list runs them, with the names found once before
    // (bound one by one, or as one array on PostgreSQL), so that finding the names costs nothing.
    QString floorSql = select;
    QVariantList floorValues = range;
    addNameContains(c.session, floorSql, floorValues, d.itemTable, d.itemPartner, typed);
    const QString sums = QStringLiteral(",sum(%1),sum(去零头),sum(%2),sum(%3)").arg(d.itemAmount, d.itemSettled, d.itemOwed);
    int rows = 0;
    double floorMs = 0;
    QString sql;
    QVariantList values;
    for (auto _ : state) {
        filtered(sql, values);
        rows = bench::openGrid(c.session, QStringLiteral("*"), sql, values, QStringLiteral("处理单据 asc"), sums, d.itemCode);
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        bench::openGrid(c.session, QStringLiteral("*"), floorSql, floorValues, QStringLiteral("处理单据 asc"), sums, d.itemCode);
        floorMs += double(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floorMs / double(state.iterations());
    const qint64 total = c.session.scalar(QStringLiteral("select count(*) from (%1) g").arg(sql), values).toLongLong();
    state.SetLabel(std::string(c.engine()) + " " + typed.toStdString());
    state.counters["rows"] = double(total);
    state.counters["page"] = double(rows);
}
BENCHMARK(BM_ReceivableCustomerBox)->ArgNames({"typed", "by_names"})->ArgsProduct({{1, 2, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tavomi::bench::runWithPinnedClock(argc, argv);
}
