// Bill engine benchmarks on SQLite: a 2,000-line purchase receipt in a company with
// 100,000 goods and 20 warehouses. Run: build/bench/bench_documents
#include "data/bench_company.h"
#include "data/bench_main.h"

#include "common/clock.h"
#include "common/session.h"
#include "documents/bill_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace tavomi;
using namespace tavomi::docs;

namespace {

// Lines in every receipt.
constexpr int kLines = 2000;

struct Company : bench::ScratchCompany
{
    Company()
        : ScratchCompany(QStringLiteral("bench-documents"), receiptSizes(), false)
    {}

    // Default sizes except a single supplier; receipt() bills supplier 0.
    static bench::Sizes receiptSizes()
    {
        bench::Sizes s;
        s.suppliers = 1;
        return s;
    }

    // Builds a new receipt on each call: goods index (i*37) % goods, units alternating 瓶/件,
    // quantities 1 to 5, warehouse i % warehouses; line i=3 gets goods 111, 件, quantity 4,
    // warehouse 3.
    Bill receipt() const
    {
        Bill b;
        b.header.partnerCode = bench::supplierCode(0);
        b.header.partnerName = bench::supplierName(0);
        for (int i = 0; i < kLines; ++i) {
            BillLine l;
            l.row = i + 1;
            l.code = bench::goodsCode(receiptSizes(), (i * 37) % receiptSizes().goods);
            l.unit = i % 2 ? QStringLiteral("件") : QStringLiteral("瓶");
            l.quantity = 1 + i % 5;
            l.price = 2.5;
            l.warehouse = bench::warehouseName(i % receiptSizes().warehouses);
            b.lines.append(l);
        }
        return b;
    }
};

Company &company()
{
    // One company shared by every benchmark, built on first use, before any timed loop starts.
    static Company c;
    return c;
}

// Only the save is timed; the remove, paused, returns the company to the same state for the next
// iteration.
void BM_SaveReceipt(benchmark::State &state)
{
    Company &c = company();
    BillStore store(c.session(), BillKind::PurchaseReceipt);
    for (auto _ : state) {
        Bill b = c.receipt();
        const auto r = store.save(b, false);
        state.PauseTiming();
        store.remove(r.number);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveReceipt)->Unit(benchmark::kMillisecond)->Iterations(5);

// Only the audit is timed; the receipt is unaudited before it is removed.
void BM_AuditReceipt(benchmark::State &state)
{
    Company &c = company();
    BillStore store(c.session(), BillKind::PurchaseReceipt);
    for (auto _ : state) {
        state.PauseTiming();
        Bill b = c.receipt();
        const QString number = store.save(b, false).number;
        state.ResumeTiming();
        store.audit(number);
        state.PauseTiming();
        store.unaudit(number);
        store.remove(number);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AuditReceipt)->Unit(benchmark::kMillisecond)->Iterations(5);

// Only the unaudit is timed; save and audit happen with the timer paused.
void BM_UnauditReceipt(benchmark::State &state)
{
    Company &c = company();
    BillStore store(c.session(), BillKind::PurchaseReceipt);
    for (auto _ : state) {
        state.PauseTiming();
        Bill b = c.receipt();
        const QString number = store.save(b, false).number;
        store.audit(number);
        state.ResumeTiming();
        store.unaudit(number);
        state.PauseTiming();
        store.remove(number);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnauditReceipt)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the bare relative updates an audit of the bill must make (three tables per line),
// prepared once, in one committed transaction.
void BM_FloorUpdates(benchmark::State &state)
{
    Company &c = company();
    // Built once outside the loop, so only the updates are measured.
    const Bill b = c.receipt();
    for (auto _ : state) {
        c.session().begin();
        for (const BillLine &l : b.lines) {
            // Three tables per line: the warehouse's own table by its quoted name, then 库存 and
            // 库存2; runCached reuses one prepared statement per distinct SQL text.
            for (const QString &t : {c.session().quoteName(l.warehouse), QStringLiteral("库存"), QStringLiteral("库存2")})
                c.session().runCached(QStringLiteral("update %1 set 数量=数量+? where 编码=?").arg(t), {l.quantity, l.code});
        }
        c.session().commit();
    }
}
BENCHMARK(BM_FloorUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return tavomi::bench::runWithPinnedClock(argc, argv);
}
