// Several workstations auditing sales shipments of the same goods at once. Each round saves
// clients × kBills shipments (kLines lines over kGoods shared goods), then that many processes
// audit their share side by side; the figure is audits per second of all of them together.
// Afterwards every goods' stock must equal what the audited lines took (no lost update), or the
// run fails.
//
// PostgreSQL:  TAVOMI_BENCH_PG="host=127.0.0.1;port=5432;user=tavomi;dbname=tavomi_bench" build/bench/bench_concurrent_audits
// SQLite (one file): build/bench/bench_concurrent_audits
// --clients=4,8 chooses the numbers of processes (default: 4 and 8).
#include "common/connection_settings.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "common/session.h"
#include "documents/bill_store.h"

#include "data/bench_company.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace tavomi;
using namespace tavomi::docs;

namespace {

// Holds the numbers of child processes to run; main replaces it from --clients= before
// registering, and each value becomes one benchmark argument.
std::vector<int64_t> g_clients = {4, 8};
// Each round saves clients × kBills shipments, so 4 clients give 400 shipments and each child
// audits 100 of them.
constexpr int kBills = 100; // per client and round
constexpr int kLines = 5;
// Five lines per shipment over only 40 goods means many shipments share goods, so the children
// audit against the same stock rows at once.
constexpr int kGoods = 40;

// A non-empty TAVOMI_BENCH_PG selects PostgreSQL with that string; otherwise it is one SQLite
// file, REZE.db, in the given folder, which every child opens too.
ConnectionSettings settingsFromEnvironment(const QString &folder)
{
    const QString pg = qEnvironmentVariable("TAVOMI_BENCH_PG");
    if (!pg.isEmpty())
        return ConnectionSettings::postgres(pg);
    return bench::sqliteSettings(QDir(folder).filePath(QStringLiteral("REZE.db")));
}

// A child: audits the shipments named on its command line.
int auditChild(const QStringList &args)
{
    Session s(QStringLiteral("child"));
    // args.at(1) is the --audit-child flag, args.at(2) the connection file the parent wrote, and
    // args.mid(3) the shipment numbers; main calls this only when there are more than two
    // arguments.
    s.open(ConnectionSettings::loadFrom(args.at(2)));
    Session::setCurrent(&s);
    bench::loginAsAdmin();
    BillStore store(s, BillKind::SalesShipment);
    int failed = 0;
    QElapsedTimer t;
    t.start();
    // A failing audit is printed and counted rather than rethrown, so the child still audits the
    // rest of its share.
    for (const QString &number : args.mid(3)) {
        try {
            store.audit(number);
        } catch (const Error &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(number), qPrintable(e.message()));
            ++failed;
        }
    }
    if (qEnvironmentVariableIsSet("TAVOMI_BENCH_VERBOSE"))
        std::fprintf(stderr, "child: %lld audits in %lld ms\n", qlonglong(args.size() - 3), qlonglong(t.elapsed()));
    // Any failed audit gives exit code 1, which the parent treats as a failed round.
    return failed == 0 ? 0 : 1;
}

// Fixture shared by all rounds for one client count: shipments and stock build up across rounds,
// and the stock check at the end covers all of them.
struct Company
{
    // Declared before the session, so the session is destroyed first and the folder that holds the
    // SQLite file and connection.ini is removed last.
    QTemporaryDir dir;
    Session session{QStringLiteral("bench-concurrent")};
    QString connectionFile;

    Company()
    {
        const ConnectionSettings cs = settingsFromEnvironment(dir.path());
        session.open(cs);
        if (cs.isPostgres()) {
            // A schema of its own, so the run starts from nothing and leaves nothing behind.
            session.execute(QStringLiteral("drop schema if exists bench_concurrent cascade"));
            session.execute(QStringLiteral("create schema bench_concurrent"));
            ConnectionSettings scoped = cs;
            // The search_path option makes unqualified table names resolve inside
            // bench_concurrent; the session reopens with it, and the file saved next is what the
            // children load, so they see the same tables.
            scoped.options = QStringLiteral("options=-csearch_path=bench_concurrent");
            session.open(scoped);
            scoped.saveTo(connectionFile = QDir(dir.path()).filePath(QStringLiteral("connection.ini")));
        } else {
            cs.saveTo(connectionFile = QDir(dir.path()).filePath(QStringLiteral("connection.ini")));
        }
        // Run after the reopen, so on PostgreSQL the tables are created in the scoped schema.
        schema::ensure(session);
        Session::setCurrent(&session);
        bench::loginAsAdmin();
        // The whole fixture is one transaction, committed after the stock rows below.
        session.begin();
        session.execute(QStringLiteral("insert into 客户(编码,公司名,性质) values('KH1','客户甲','售价')"));
        session.execute(QStringLiteral("insert into 货位(货位编码,货位名称) values('1','一号仓')"));
        MaintainStockTable(session, StockTableAction::Create, QStringLiteral("一号仓"));
        for (int i = 0; i < kGoods; ++i) {
            // Codes G000 to G039, the same zero-padded form saveShipments uses for line codes.
            const QString code = QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
            session.execute(QStringLiteral("insert into 商品(编码,条码,品名,单位,进价,售价,大包装,小包装,柜组,换算数,淘汰否) "
                                           "values(?,?,?,'个',1,2,'个',1,'1个','个','否')"),
                            {code, code, QStringLiteral("商品%1").arg(i)});
        }
        // Seeding runs only after all kGoods goods exist.
        MaintainStockTable(session, StockTableAction::Seed, QStringLiteral("一号仓"));
        // Both stock tables get a zero-quantity row per goods, with 货位 set to the table's own
        // name; lostUpdates expects 库存 to start at 0.
        for (const char *t : {"库存", "库存2"})
            session.execute(QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) "
                                           "select ?,编码,0,0,'2026-01-01',0,'0' from 商品")
                                .arg(QString::fromUtf8(t)),
                            {QString::fromUtf8(t)});
        session.commit();
    }

    ~Company()
    {
        // Only PostgreSQL needs cleanup; the SQLite file goes with the temporary folder. Errors
        // are swallowed so the destructor cannot throw.
        if (session.isPostgres()) {
            try {
                session.execute(QStringLiteral("drop schema if exists bench_concurrent cascade"));
            } catch (...) {
            }
        }
    }

    // Saves count shipments in one transaction and returns their numbers in save order; round
    // keeps numbers distinct across rounds.
    QStringList saveShipments(int count, int round)
    {
        BillStore store(session, BillKind::SalesShipment);
        QStringList numbers;
        session.begin();
        for (int b = 0; b < count; ++b) {
            Bill bill;
            bill.header.partnerCode = QStringLiteral("KH1");
            bill.header.partnerName = QStringLiteral("客户甲");
            // For example round 2, bill 7 gives X2-00007.
            bill.header.number = QStringLiteral("X%1-%2").arg(round).arg(b, 5, 10, QLatin1Char('0'));
            for (int l = 0; l < kLines; ++l) {
                BillLine line;
                line.row = l + 1;
                // Goods index (b*7 + l*13) % 40: bill 0 uses G000, G013, G026, G039 and G012; 13*l
                // stays distinct mod 40 for five lines, so no goods repeats within a bill.
                line.code = QStringLiteral("G%1").arg((b * 7 + l * 13) % kGoods, 3, 10, QLatin1Char('0'));
                line.unit = QStringLiteral("个");
                // Quantities cycle 1, 2, 3.
                line.quantity = 1 + (b + l) % 3;
                line.price = 2;
                line.warehouse = QStringLiteral("一号仓");
                bill.lines << line;
            }
            numbers << store.save(bill, false).number;
        }
        session.commit();
        return numbers;
    }

    // Goods whose stock differs from the audited lines.
    int lostUpdates()
    {
        // Counts 库存 rows whose quantity is not minus the sum of that goods' lines on audited sales
        // bills, i.e. it expects each audit to subtract its lines.
        QSqlQuery q = session.run(QStringLiteral(
            "select count(*) from 库存 k where k.数量 <> -(select coalesce(sum(l.数量),0) from 销售子 l join 销售主 m "
            "on m.单号=l.单号 where m.审核标志=1 and l.编码=k.编码)"));
        // count(*) always yields exactly one row.
        q.next();
        return q.value(0).toInt();
    }
};

void BM_ClientsAuditingSales(benchmark::State &state)
{
    const int clients = int(state.range(0));
    // Built once per client count, outside the timed loop.
    Company company;
    int round = 0;
    double audits = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Saving is left out of the time; with manual time only SetIterationTime counts anyway.
        const QStringList numbers = company.saveShipments(clients * kBills, ++round);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<QProcess>> children;
        for (int c = 0; c < clients; ++c) {
            QStringList args = {QStringLiteral("--audit-child"), company.connectionFile};
            // Round-robin split: child c gets numbers c, c+clients, c+2·clients…; with 4 clients
            // and 400 numbers each child gets 100.
            for (int i = c; i < numbers.size(); i += clients)
                args << numbers.at(i);
            auto p = std::make_unique<QProcess>();
            // Child stderr, where failures are printed, appears on the parent's stderr.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Each child reruns this same executable in --audit-child mode.
            p->start(QCoreApplication::applicationFilePath(), args);
            children.push_back(std::move(p));
        }
        bool allOk = true;
        for (auto &p : children) {
            // Waits with no timeout; a crash or a nonzero exit code clears allOk.
            p->waitForFinished(-1);
            allOk = allOk && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        }
        // The time spans process start-up, login and all audits of every child.
        const double elapsed = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        audits += numbers.size();
        // A failed round ends the loop, but the stock check below still runs.
        if (!allOk) {
            state.SkipWithError("an audit failed");
            break;
        }
    }
    // Checked once, after all rounds.
    const int lost = company.lostUpdates();
    if (lost != 0)
        state.SkipWithError("stock differs from the audited lines");
    // Rate over all rounds together: total audits divided by total measured seconds.
    state.counters["audits_per_s"] = seconds > 0 ? audits / seconds : 0;
    state.counters["lost_updates"] = lost;
    state.SetLabel(company.session.isPostgres() ? "PostgreSQL" : "SQLite");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode is decided before Google Benchmark sees the arguments.
    if (args.size() > 2 && args.at(1) == QLatin1String("--audit-child"))
        return auditChild(args);
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // "--clients=" is 10 characters, so mid(10) is the list; entries that are not positive are
        // dropped, so "--clients=2,x,0,6" gives {2, 6}. The flag is kept out of what
        // benchmark::Initialize receives.
        if (a.startsWith("--clients=")) {
            g_clients.clear();
            for (const QByteArray &n : a.mid(10).split(','))
                if (n.toInt() > 0)
                    g_clients.push_back(n.toInt());
        } else {
            rest.push_back(argv[i]);
        }
    }
    int n = int(rest.size());
    // Registered only after parsing, so ArgsProduct sees the chosen counts; three iterations are
    // three rounds, timed by SetIterationTime.
    benchmark::RegisterBenchmark("BM_ClientsAuditingSales", BM_ClientsAuditingSales)
        ->ArgName("clients")
        ->ArgsProduct({g_clients})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
