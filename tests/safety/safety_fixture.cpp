/*
 * Builds the small company every safety test starts from and the checks those tests run once the
 * workers have finished. SetUp adds three warehouses, twelve goods, one customer and one supplier
 * on top of the base fixture's database. startWorker saves the fixture's connection settings to an
 * ini file and launches the stress worker on that file. stockDifferences and
 * consistencyDifferences return empty text when the books agree, and otherwise one line per
 * difference, so a test can use the text both as its condition and as its failure message.
 */
#include "safety/safety_fixture.h"

#include "documents/bill_descriptor.h"
#include "maintenance/consistency.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace tavomi::test {

using namespace tavomi::docs;

void SafetyTest::SetUp()
{
    // The base fixture runs first; every row added below goes into its database.
    DbTest::SetUp();
    for (const QString &w : {QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral("三号仓")})
        addWarehouse(w);
    // Codes are zero-padded to two digits, so i=3 gives G03 and i=12 gives G12; the two numeric
    // arguments grow with i (3 and 6 for G01, 14 and 17 for G12).
    for (int i = 1; i <= 12; ++i)
        addGoods(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), 2 + i, 5 + i);
    addCustomer(QStringLiteral("KH01"), QStringLiteral("客户甲"));
    addSupplier(QStringLiteral("GY01"), QStringLiteral("供应商乙"));
}

QString SafetyTest::connectionFile()
{
    // Each call saves the current settings again to the same path in the fixture's folder and
    // returns that path.
    const QString file = QDir(folder()).filePath(QStringLiteral("connection.ini"));
    database().settings().saveTo(file);
    return file;
}

std::unique_ptr<QProcess> SafetyTest::startWorker(int seed, int commands)
{
    auto p = std::make_unique<QProcess>();
    // With merged channels, the worker's stderr lands in what readAll returns, so the usage line
    // and any crash text reach the caller's output checks.
    p->setProcessChannelMode(QProcess::MergedChannels);
    // start returns without waiting, so several workers run side by side; the arguments follow the
    // worker's order: settings file, seed, command count.
    p->start(QStringLiteral(TAVOMI_STRESS_WORKER), {connectionFile(), QString::number(seed), QString::number(commands)});
    return p;
}

QString SafetyTest::stockDifferences()
{
    // warehouse → goods → quantity the audited bills put there
    QHash<QString, QHash<QString, double>> expected;
    // When several descriptors share one line table, it is summed only once, so its quantities are
    // not counted twice.
    QSet<QString> seen; // the counter sale keeps its bills in the shipment's tables
    for (const BillDescriptor &d : allBills()) {
        // Only descriptors that post stock in or out and carry a warehouse per line take part.
        if ((d.posting != Posting::Inbound && d.posting != Posting::Outbound) || d.lineWarehouseColumn.isEmpty()
            || seen.contains(d.lineTable))
            continue;
        seen.insert(d.lineTable);
        // Inbound adds and outbound subtracts: a receipt of 5 G01 into 一号仓 and a shipment of 3
        // from it expect 2.
        const double sign = d.posting == Posting::Inbound ? 1 : -1;
        // Only lines whose master has 审核标志=1 count, because held bills move no stock; sums are
        // grouped per warehouse and goods code.
        QSqlQuery q = db().run(QStringLiteral("select l.%1,l.编码,sum(l.数量) from %2 l join %3 m on m.单号=l.单号 "
                                              "where m.审核标志=1 group by l.%1,l.编码")
                                   .arg(d.lineWarehouseColumn, d.lineTable, d.masterTable));
        while (q.next())
            expected[q.value(0).toString()][q.value(1).toString()] += sign * q.value(2).toDouble();
    }
    // An audited stock take moved its warehouse from what it held before the count to the count.
    {
        // Each stock-take row adds its count less what was held before: held 10, counted 7 adds
        // -3.
        QSqlQuery q = db().run(QStringLiteral("select 货位,编码,sum(盘点数量-盘前数量) from 盘点前库存 group by 货位,编码"));
        while (q.next())
            expected[q.value(0).toString()][q.value(1).toString()] += q.value(2).toDouble();
    }
    QStringList out;
    QSqlQuery w = db().run(QStringLiteral("select 货位名称 from 货位"));
    QStringList warehouses;
    while (w.next())
        warehouses << w.value(0).toString();
    for (const QString &name : warehouses) {
        QHash<QString, double> want = expected.value(name);
        // Each warehouse keeps its own table named after it, so the name is quoted before it goes
        // into the SQL.
        QSqlQuery q = db().run(QStringLiteral("select 编码,数量 from %1").arg(db().quoteName(name)));
        while (q.next()) {
            const QString code = q.value(0).toString();
            const double have = q.value(1).toDouble();
            // take removes the code, so whatever is left in want afterwards is goods the bills
            // expect but the table has no row for.
            const double should = want.take(code);
            // Compared in thousandths to absorb floating error: 2.0004 and 2.0 both become 2000,
            // while 2.0006 becomes 2001 and is reported.
            if (qRound64(have * 1000) != qRound64(should * 1000))
                out << QStringLiteral("%1 %2: %3, bills say %4").arg(name, code).arg(have).arg(should);
        }
        // A leftover of zero is accepted, because bills that cancel out need no row.
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            if (it.value() != 0)
                out << QStringLiteral("%1 %2: no row, bills say %3").arg(name, it.key()).arg(it.value());
    }
    return out.join(QLatin1Char('\n'));
}

QString SafetyTest::consistencyDifferences()
{
    // Each difference the maintenance check finds becomes one "area: text" line.
    const maintenance::ConsistencyReport report = maintenance::checkConsistency(db());
    QStringList out;
    for (const maintenance::Difference &d : report.differences)
        out << d.area + QStringLiteral(": ") + d.text;
    return out.join(QLatin1Char('\n'));
}

bool SafetyTest::longRun()
{
    // An unset or non-numeric variable gives 0, so the short run is the default.
    return qEnvironmentVariableIntValue("TAVOMI_LONG_TESTS") != 0;
}

} // namespace tavomi::test
