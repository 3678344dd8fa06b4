// Front-counter benchmarks on SQLite with 100,000 goods (each with a barcode), offscreen: a scan
// to its line on the screen, the tender confirm (one transaction with the ledger row, and the
// receipt file), and the recall of a held sale of 50 lines. Each has a floor measured in the same
// run: the same reads or writes by prepared statements, without the form and the engine.
// Run: build/bench/bench_pos
#include "data/bench_company.h"

#include "common/clock.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "common/transaction.h"
#include "documents/bill_store.h"
#include "sales/pos_counter.h"
#include "ui/documents/bill_grid.h"
#include "ui/sales/pos_receipt.h"
#include "ui/sales/sell_pos_frm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

using namespace tavomi;

namespace {

constexpr int kHeldLines = 50;

struct Shop : bench::ScratchCompany
{
    QTemporaryDir home;
    QStringList barcodes;
    QString warehouse = bench::warehouseName(0);
    QString account = bench::accountName(0);
    std::unique_ptr<Tfrm_sell_pos> form;

    Shop()
        : ScratchCompany(QStringLiteral("bench-pos"), sizes(), false)
    {
        ProgramFolder::setOverride(home.path());
        Session &s = session();
        bench::createAccounts(s);
        s.execute(QStringLiteral("update 默认资料表 set POS仓库=?,收款去向=? where 指针='商场POS'"), {warehouse, account});
        QSqlQuery q = s.run(QStringLiteral("select 备注 from 商品 order by 编码"));
        while (q.next())
            barcodes << q.value(0).toString();
        form = std::make_unique<Tfrm_sell_pos>(warehouse, account);
        form->show();
        QApplication::processEvents();
    }
    static bench::Sizes sizes()
    {
        bench::Sizes s;
        s.suppliers = 1;
        s.warehouses = 2;
        return s;
    }
    QString barcode(int i) const { return barcodes.at((i * 7919) % barcodes.size()); }
    QString code(int i) const { return bench::goodsCode(sizes(), (i * 7919) % sizes().goods); }
    // A held sale of the given lines at the goods' 售价.
    QString holdSale(int lines, int seed)
    {
        docs::Bill b;
        for (int i = 0; i < lines; ++i) {
            docs::BillLine l;
            l.row = i + 1;
            l.code = code(seed + i);
            l.unit = QStringLiteral("瓶");
            l.quantity = 1 + i % 3;
            l.price = 3.5;
            b.lines.append(l);
        }
        sales::PosCounter pos(session(), QString());
        pos.save(b, false, warehouse);
        return b.header.number;
    }
};

Shop &shop()
{
    static Shop s;
    return s;
}

// A barcode to its line on the screen: the goods by barcode, the line filled at 售价, the total,
// and the grid painted. A new sale is started (untimed) every 20 lines.
void BM_ScanToLine(benchmark::State &state)
{
    Shop &s = shop();
    s.form->newSale();
    int i = 0;
    for (auto _ : state) {
        s.form->scan(s.barcode(i));
        QApplication::processEvents(); // the form paints what changed, as between two scans
        if (++i % 20 == 0) {
            state.PauseTiming();
            s.form->newSale();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond);

// Floor: the two reads a scan needs (the goods by barcode, then its units and price by code).
void BM_ScanFloor(benchmark::State &state)
{
    Shop &s = shop();
    int i = 0;
    for (auto _ : state) {
        QSqlQuery &g = s.session().runCached(QStringLiteral("select 编码 from 商品 where 备注=?"), {s.barcode(i)});
        g.next();
        const QString code = g.value(0).toString();
        g.finish();
        QSqlQuery &u = s.session().runCached(QStringLiteral("select 品名,单位,柜组,换算数,售价 from 商品 where 编码=?"), {code});
        benchmark::DoNotOptimize(u.next());
        u.finish();
        ++i;
    }
}
BENCHMARK(BM_ScanFloor)->Unit(benchmark::kMillisecond);

// The tender confirm of a 5-line sale: audit, stock out, settled receivable, collection, ledger
// row and balance in one transaction, then the receipt to the printer target (none: output.txt only).
void BM_TenderConfirm(benchmark::State &state)
{
    Shop &s = shop();
    sales::PosCounter pos(s.session(), QString());
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::advanceSeconds(1);
        const QString number = s.holdSale(5, i++ * 5);
        const docs::Bill bill = pos.load(number);
        state.ResumeTiming();
        pos.tender(number, s.account, QString());
        const QByteArray receipt = pos::saleReceipt(bill, QString(), sales::ReceiptTender{100, 0});
        benchmark::DoNotOptimize(pos::writeReceiptFile(receipt));
        benchmark::DoNotOptimize(pos::printReceipt(receipt));
    }
}
BENCHMARK(BM_TenderConfirm)->Unit(benchmark::kMillisecond);

// Floor: the same rows written by prepared statements in one transaction.
void BM_TenderFloor(benchmark::State &state)
{
    Shop &s = shop();
    Session &db = s.session();
    static int i = 0; // the benchmark runs this more than once: the record codes stay new
    for (auto _ : state) {
        state.PauseTiming();
        Clock::advanceSeconds(1);
        const QString number = s.holdSale(5, i * 5);
        state.ResumeTiming();
        TransactionGuard tx(db);
        db.runCached(QStringLiteral("update 销售主 set 审核标志=1,日期=? where 单号=? and 审核标志=0"), {Clock::today(), number});
        for (int l = 0; l < 5; ++l) {
            const QString code = s.code(i * 5 + l);
            for (const QString &t : {s.warehouse, QStringLiteral("库存"), QStringLiteral("库存2")})
                db.runCached(QStringLiteral("update %1 set 数量=数量-1,金额=金额-1 where 编码=?").arg(db.quoteName(t)), {code});
        }
        const QString tag = QStringLiteral("F%1").arg(i);
        db.runCached(QStringLiteral("insert into 销售应收款表(处理单据,客户名称,应收款编码,应收款,已收款,欠款,付清状态) values(?,?,?,10,10,0,'已付清')"),
                     {number, sales::kWalkInName, QStringLiteral("YSF") + tag});
        db.runCached(QStringLiteral("insert into 销售收款表(客户名称,收款单编码,收款金额,审核标志,处理单号) values(?,?,10,1,?)"),
                     {sales::kWalkInName, QStringLiteral("SKF") + tag, number});
        db.runCached(QStringLiteral("update 银行帐户表 set 期未额=期未额+10 where 账户名称=?"), {s.account});
        db.runCached(QStringLiteral("insert into 现金明细表(自动编码,编码,余额,备注,审核状态) values(?,?,0,?,'1')"),
                     {QStringLiteral("ZDBMF") + tag, QStringLiteral("SKF") + tag, s.account});
        tx.commit();
        ++i;
    }
}
BENCHMARK(BM_TenderFloor)->Unit(benchmark::kMillisecond);

// A held sale of 50 lines back on the screen (F11/F12): read, shown, the total worked out.
void BM_RecallHeld50(benchmark::State &state)
{
    Shop &s = shop();
    Clock::advanceSeconds(1);
    const QString number = s.holdSale(kHeldLines, 77);
    for (auto _ : state) {
        s.form->recallNumber(number);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RecallHeld50)->Unit(benchmark::kMillisecond);

// Floor: reading the held sale of 50 lines.
void BM_RecallFloor(benchmark::State &state)
{
    Shop &s = shop();
    Clock::advanceSeconds(1);
    const QString number = s.holdSale(kHeldLines, 77);
    docs::BillStore store(s.session(), docs::BillKind::PosSale);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.load(number));
}
BENCHMARK(BM_RecallFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop().form.reset();
    return 0;
}
