// Stock and other-money figures on a generated company (tavomi-generate):
//   TAVOMI_BENCH_DB=/path/copy-of-large.db build/bench/bench_stock
//   TAVOMI_BENCH_PG="host=127.0.0.1;port=5432;user=tavomi;dbname=tavomi_bench" build/bench/bench_stock
// Measured with the statements the forms run:
// - the real-time stock of the company total, 大于0, ordered by name: the first screen the grid
//   fetches (256 rows) and its footer (count and totals), booked and at the weighted price;
// - the stock alarm over the company total (all 20 warehouses) and over one warehouse;
// - the audit of an other-income record, the adjustment of one goods in one warehouse.
// Floors, measured in the same run: the stock table's totals with the first page of goods by name
// (and for the weighted price the bare sums of every purchase line per name); for the audit the
// same three statements by prepared statements in one transaction without the engine.
// The audit and adjustment figures write to the database: run them on a copy.
#include "common/clock.h"
#include "common/error.h"
#include "common/session.h"
#include "common/transaction.h"
#include "finance/other_money.h"
#include "stock/stock_adjust.h"
#include "stock/stock_alarm.h"
#include "stock/stock_query.h"

#include "data/bench_company.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

using namespace tavomi;
using namespace tavomi::stock;

namespace {


struct Company
{
    Session session{QStringLiteral("bench-stock")};
    QString account;
    QStringList warehouses;
    QStringList goods;

    Company()
    {
        const QString pg = qEnvironmentVariable("TAVOMI_BENCH_PG");
        const QString file = qEnvironmentVariable("TAVOMI_BENCH_DB");
        if (pg.isEmpty() && (file.isEmpty() || !QFileInfo::exists(file)))
            throw Error(QStringLiteral("set TAVOMI_BENCH_DB to a generated company (tavomi-generate), or TAVOMI_BENCH_PG"));
        bench::openCompany(session, pg.isEmpty() ? bench::sqliteSettings(file) : ConnectionSettings::postgres(pg));
        account = session.scalar(QStringLiteral("select 账户名称 from 银行帐户表 order by 编号")).toString();
        warehouses = warehousesByName(session);
        QSqlQuery q = session.run(QStringLiteral("select 编码 from 商品 order by 编码"));
        while (q.next())
            goods << q.value(0).toString();
        if (account.isEmpty() || warehouses.isEmpty() || goods.isEmpty())
            throw Error(QStringLiteral("the company has no account, warehouse or goods"));
        for (const char *item : {"房租"})
            if (!session.exists(QStringLiteral("select 1 from 其它收入 where 账户名称=?"), {QString::fromUtf8(item)}))
                session.execute(QStringLiteral("insert into 其它收入(编号,账户名称) values(?,?)"), {QString::fromUtf8(item), QString::fromUtf8(item)});
        std::fprintf(stderr, "%lld goods, %lld warehouses, account %s\n", qlonglong(goods.size()), qlonglong(warehouses.size()),
                     qPrintable(account));
    }
};

Company &company()
{
    static Company c;
    return c;
}


double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The bare work any stock list does: the stock table's count and totals and the first page of
// goods in name order; with the weighted price, also the sums of every purchase line per name.
void stockFloor(Session &s, bool weighted)
{
    benchmark::DoNotOptimize(s.scalar(QStringLiteral("select count(*)+sum(数量)+sum(金额) from 库存 where 数量>0")));
    QSqlQuery q = s.run(QStringLiteral("select 编码,品名 from 商品 order by 品名"));
    for (int i = 0; i < bench::kGridFirstPage && q.next(); ++i)
        ;
    if (weighted)
        benchmark::DoNotOptimize(
            s.scalar(QStringLiteral("select count(*) from (select 品名,sum(金额),sum(数量) from 进货子 group by 品名) w")));
}

// "库存查询", the company total, 大于0, by name: booked (0) or at the weighted price (1).
void BM_StockQueryFirstScreen(benchmark::State &state)
{
    Company &c = company();
    StockQueryOptions o;
    o.valuation = state.range(0) ? Valuation::Weighted : Valuation::Booked;
    double floor = 0;
    for (auto _ : state) {
        const StockSql q = stockQuery(c.session, o);
        benchmark::DoNotOptimize(bench::openGrid(c.session, QStringLiteral("编码,备注,品名,单位,数量,加权价,金额,进价,批价,售价,公司名"), q.sql,
                                          q.values, QStringLiteral("品名 asc"), QStringLiteral(",sum(数量),sum(金额)"),
                                                 QStringLiteral("编码")));
        state.PauseTiming();
        QElapsedTimer f;
        f.start();
        stockFloor(c.session, o.valuation == Valuation::Weighted);
        floor += msSince(f);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor / double(state.iterations());
}
BENCHMARK(BM_StockQueryFirstScreen)->ArgName("weighted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// "库存报警管理" refreshed: every warehouse (the company total, 0) or the first warehouse (1).
void BM_StockAlarm(benchmark::State &state)
{
    Company &c = company();
    const QString warehouse = state.range(0) ? c.warehouses.first() : kAllWarehouses;
    int rows = 0;
    for (auto _ : state) {
        const StockSql q = stockAlarmQuery(c.session, warehouse, AlarmFilter::None);
        rows = bench::openGrid(c.session, QStringLiteral("编码,名称,单位,当前库存,库存上限,库存下限,超过库存上限,低于库存下限"), q.sql, q.values,
                        QStringLiteral("名称 asc"), QString());
    }
    state.counters["listed"] = double(c.session.scalar(
        QStringLiteral("select count(*) from (%1) g").arg(stockAlarmQuery(c.session, warehouse, AlarmFilter::None).sql)).toInt());
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_StockAlarm)->ArgName("one_warehouse")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// "审核记录" of an other-income record; the floor is the flag, the account and the ledger row by
// prepared statements in one transaction.
void BM_OtherIncomeAudit(benchmark::State &state)
{
    Company &c = company();
    finance::OtherMoney money(c.session, finance::otherIncome());
    QStringList made;
    double floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::advanceSeconds(7);
        finance::OtherMoneyRecord r;
        r.date = Clock::today();
        r.item = QStringLiteral("房租");
        r.amountText = QStringLiteral("200");
        r.method = QStringLiteral("现金");
        r.account = c.account;
        r.handler = QStringLiteral("张三");
        const QString code = money.save(r);
        made << code;
        state.ResumeTiming();
        money.audit(code);
        state.PauseTiming();
        QElapsedTimer f;
        f.start();
        {
            TransactionGuard tx(c.session);
            c.session.runCached(QStringLiteral("update 其它费用收入表 set 审核状态='1' where 编码=? and 审核状态='1'"), {code});
            c.session.runCached(QStringLiteral("update 银行帐户表 set 期未额=期未额+0 where 账户名称=?"), {c.account});
            c.session.runCached(QStringLiteral("insert into 现金明细表(自动编码,编码,日期,业务类型,借方发生,贷方发生,余额,票据号码,备注,审核状态,流水号) "
                                               "values(?,?,?,'房租',0,0,0,'',?,'1',0)"),
                                {QStringLiteral("FLOOR") + code, QStringLiteral("FLOOR"), Clock::today(), c.account});
            tx.commit();
        }
        floor += msSince(f);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor / double(state.iterations());
    // Leave the company as it was: the records, their ledger rows, the balance.
    TransactionGuard tx(c.session);
    c.session.execute(QStringLiteral("delete from 现金明细表 where 编码='FLOOR'"));
    for (const QString &code : made) {
        c.session.execute(QStringLiteral("delete from 现金明细表 where 编码=?"), {code});
        c.session.execute(QStringLiteral("delete from 其它费用收入表 where 编码=?"), {code});
    }
    c.session.execute(QStringLiteral("update 银行帐户表 set 期未额=期未额-? where 账户名称=?"), {200.0 * double(made.size()), c.account});
    tx.commit();
}
BENCHMARK(BM_OtherIncomeAudit)->Unit(benchmark::kMillisecond)->Iterations(100);

// "库存调整" of one goods in the first warehouse: the row set, the total rebuilt from 20 warehouses.
void BM_StockAdjust(benchmark::State &state)
{
    Company &c = company();
    StockAdjuster adjuster(c.session);
    int i = 0;
    for (auto _ : state) {
        const QString code = c.goods.at((i++ * 7919) % c.goods.size());
        adjuster.adjust(c.warehouses.first(), code, 12);
    }
}
BENCHMARK(BM_StockAdjust)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)));
    benchmark::Initialize(&argc, argv);
    try {
        company();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
