// The analyses add up in exact decimals: a half rounds away from zero whatever the engine stored,
// and a footer is the same to the last digit on SQLite and PostgreSQL.
#include "common/transaction.h"
#include "reports/chart_data.h"
#include "reports/exact_decimal.h"
#include "reports/report_def.h"
#include "support/test_db.h"

#include <QRandomGenerator>

#include <charconv>
#include <cmath>
#include <QSet>

using namespace tavomi;
using namespace tavomi::reports;

namespace {

class AnalysisExactTest : public test::DbTest
{
protected:
    // One audited sale of one line; the numbers bound as decimal texts, which each engine stores
    // in its own way (SQLite as the nearest double, PostgreSQL as the exact numeric).
    void sale(const QString &number, const QString &customer, const QString &code, const QString &quantity,
              const QString &amount, const QString &unitCost)
    {
        db().execute(QStringLiteral("insert into 销售主(单号,日期,客户编码,客户名称,审核标志,业务员) values(?,'2026-03-02','',?,1,'')"),
                     {number, customer});
        db().execute(QStringLiteral("insert into 销售子(单号,编码,品名,数量,金额,成本价) "
                                    "values(?,?,(select 品名 from 商品 where 编码=?),?,?,?)"),
                     {number, code, code, quantity, amount, unitCost});
    }

    AnalysisResultPtr run(const char *form)
    {
        ReportParams p;
        p.from = QStringLiteral("2026-03-01");
        p.to = QStringLiteral("2026-03-31");
        return runReport(db(), *reportByForm(QString::fromUtf8(form)), p).result;
    }

    static int rowOf(const AnalysisResult &r, const QString &name)
    {
        const int column = r.column(QStringLiteral("品名"));
        for (int row = 0; row < r.rows(); ++row)
            if (r.text(row, column) == name)
                return row;
        return -1;
    }
};

// Text of an integer count of 10^-decimals, as Exact::toText writes it.
QString decimalText(qint64 units, int decimals)
{
    Exact e;
    Exact::parse(QStringLiteral("%1e-%2").arg(units).arg(decimals).toStdString(), e);
    return e.toText();
}

} // namespace

TEST(ExactDecimal, ParsesRoundsAndPrints)
{
    struct Case
    {
        const char *text;
        int decimals;
        const char *rounded;
    } cases[] = {
        {"14.3075", 3, "14.308"},   {"-0.0055", 3, "-0.006"},  {"1.0045", 3, "1.005"},     {"0.0125", 3, "0.013"},
        {"12.0529", 3, "12.053"},   {"2.5", 0, "3"},           {"-2.5", 0, "-3"},          {"1e13", 2, "10000000000000"},
        {"1.5e-05", 9, "0.000015"}, {"118.710000", 9, "118.71"}, {"5000000000000.005", 2, "5000000000000.01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Exact e;
        ASSERT_TRUE(Exact::parse(c.text, e));
        EXPECT_EQ(e.rounded(c.decimals).toText(), QString::fromLatin1(c.rounded));
    }
    Exact e;
    EXPECT_FALSE(Exact::parse("1.2.3", e));
    EXPECT_FALSE(Exact::parse("", e));
    // A double stands for its shortest decimal, not for its binary noise.
    EXPECT_EQ(Exact::fromDouble(118.71).toText(), QStringLiteral("118.71"));
    EXPECT_EQ(Exact::fromDouble(0.1 + 0.2).toText(), QStringLiteral("0.3"));
    EXPECT_EQ(Exact::fromDouble(59892977.388).toText(), QStringLiteral("59892977.388"));
    EXPECT_EQ(Exact::fromDouble(1e13).toText(), QStringLiteral("10000000000000"));
}

// The quick ways (a double without its text, a quotient in 64 bits) give what the text and the
// wide division give, over prices of many decimals, halves at the tenth decimal and signs.
TEST(ExactDecimal, QuickPathsAgreeWithTheExactOnes)
{
    auto viaText = [](double v) {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        Exact e;
        Exact::parse(std::string_view(text, std::size_t(end - text)), e);
        return e;
    };
    QRandomGenerator random(33);
    std::vector<double> values = {0.0, 1e-12, -1e-12, 4194303.9999999995, 0.00000000050, -0.00000000150, 58.4854166666667};
    for (int i = 0; i < 200000; ++i) {
        const double cents = double(random.bounded(100000000)) / 100.0;
        values.push_back(cents / double(1 + random.bounded(48)));                               // an averaged cost
        values.push_back(-double(random.bounded(1000000000)) / 1e10 - 0.00000000005 * (i % 2)); // tenth decimal 5
        values.push_back(random.generateDouble() * std::pow(10.0, random.bounded(-3, 8)));
    }
    for (double v : values)
        ASSERT_EQ(Exact::fromDouble(v), viaText(v)) << v;

    auto wide = [](__int128 a, __int128 b) {
        if (b < 0)
            a = -a, b = -b;
        const __int128 q = a / b, r = a % b;
        return (r < 0 ? -r : r) * 2 >= b ? (a < 0 ? q - 1 : q + 1) : q;
    };
    const __int128 big = __int128(1) << 62;
    const __int128 edges[] = {0, 1, -1, 2, -2, 3, 5, -5, 7, 1000, -1000, 1000000000, big - 1, -(big - 1), big, -big, big * 5};
    for (__int128 a : edges)
        for (__int128 b : edges)
            if (b != 0) {
                ASSERT_EQ(divideRounded(a, b), wide(a, b)) << double(a) << " / " << double(b);
            }
    for (int i = 0; i < 100000; ++i) {
        const __int128 a = __int128(std::int64_t(random.generate64()) >> random.bounded(1, 40));
        const __int128 b = __int128(std::int64_t(random.generate64()) >> random.bounded(20, 63)) | 1;
        ASSERT_EQ(divideRounded(a, b), wide(a, b));
    }
}

// Profit and margin whose exact value ends in a 5 at the fourth decimal: rounded away from zero
// as decimals, where the difference of two doubles falls a hair below (or above) the half.
TEST_F(AnalysisExactTest, HalvesOfProfitAndMarginRoundAwayFromZero)
{
    struct Case
    {
        const char *code, *name, *quantity, *amount, *unitCost;
        double profit, margin;
    } cases[] = {
        {"H1", "半甲", "1", "118.71", "104.4025", 14.308, 12.053}, // 14.3075; 12.05290…
        {"H2", "半乙", "3", "10.01", "3.3385", -0.006, -0.06},    // −0.0055
        {"H3", "半丙", "1", "2.01", "1.0055", 1.005, 50},           // 1.0045 (1.00449999… as doubles); 50.0000
        {"H4", "半丁", "1", "8", "7.999", 0.001, 0.013},            // margin 0.0125
        {"H5", "半戊", "3", "0.3", "0.0995", 0.002, 0.667},         // 0.0015
    };
    int n = 0;
    for (const Case &c : cases) {
        addGoods(QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        sale(QStringLiteral("XS%1").arg(++n), QStringLiteral("客户"), QString::fromUtf8(c.code), QString::fromUtf8(c.quantity),
             QString::fromUtf8(c.amount), QString::fromUtf8(c.unitCost));
    }
    for (const char *form : {"Tfrm_spjytj", "Tfrm_spxshs"}) {
        SCOPED_TRACE(form);
        const AnalysisResultPtr r = run(form);
        ASSERT_EQ(r->rows(), int(std::size(cases)));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const int row = rowOf(*r, QString::fromUtf8(c.name));
            ASSERT_GE(row, 0);
            EXPECT_EQ(r->number(row, r->column(QStringLiteral("毛利"))), c.profit);
            EXPECT_EQ(r->number(row, r->column(QStringLiteral("毛利率"))), c.margin);
        }
    }
}

// Three hundred lines of awkward decimals (amounts in cents, unit costs to 4 decimals, quantities
// to 3) over a few customers, goods and costs: every footer total is the exact decimal the test
// works out in integers, which makes it the same on both engines.
TEST_F(AnalysisExactTest, FootersAreExactDecimals)
{
    const QStringList customers = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    const int costs[] = {33333, 104025, 7}; // ten-thousandths
    for (int g = 0; g < 5; ++g)
        addGoods(QStringLiteral("G%1").arg(g), QStringLiteral("货%1").arg(g));
    struct Group
    {
        qint64 quantity = 0; // thousandths
        qint64 amount = 0;   // cents
        qint64 unitCost = 0; // ten-thousandths
    };
    QMap<QString, Group> groups;
    QRandomGenerator random(20260315);
    TransactionGuard tx(db());
    for (int i = 0; i < 300; ++i) {
        const QString customer = customers.at(int(random.bounded(3)));
        const QString code = QStringLiteral("G%1").arg(random.bounded(5));
        const qint64 unitCost = costs[random.bounded(3)];
        const qint64 quantity = 1 + random.bounded(20000); // up to 20 with 3 decimals
        const qint64 amount = 1 + random.bounded(1000000); // up to 10,000.00
        sale(QStringLiteral("XS%1").arg(i), customer, code, decimalText(quantity, 3), decimalText(amount, 2), decimalText(unitCost, 4));
        Group &group = groups[customer + QLatin1Char('/') + code + QLatin1Char('/') + QString::number(unitCost)];
        group.quantity += quantity;
        group.amount += amount;
        group.unitCost = unitCost;
    }
    tx.commit();
    // In ten-millionths: cost = quantity × unit cost; profit = amount − cost to 3 decimals.
    __int128 amounts = 0, costsTotal = 0, profits = 0;
    for (const Group &g : groups) {
        const __int128 cost = __int128(g.quantity) * g.unitCost;
        const __int128 amount = __int128(g.amount) * 100000;
        const __int128 diff = amount - cost; // ten-millionths
        const __int128 step = 10000;         // to thousandths
        __int128 profit = (diff < 0 ? -diff : diff) / step;
        if ((diff < 0 ? -diff : diff) % step * 2 >= step)
            ++profit;
        profits += diff < 0 ? -profit : profit;
        amounts += amount;
        costsTotal += cost;
    }
    const AnalysisResultPtr r = run("Tfrm_spjytj");
    ASSERT_EQ(r->rows(), groups.size());
    EXPECT_EQ(r->total(r->column(QStringLiteral("金额"))).toText(), decimalText(qint64(amounts / 100000), 2));
    EXPECT_EQ(r->total(r->column(QStringLiteral("成本价"))).toText(), decimalText(qint64(costsTotal), 7));
    EXPECT_EQ(r->total(r->column(QStringLiteral("毛利"))).toText(), decimalText(qint64(profits), 3));
    // The chart's bars add up to the same exact profit.
    const ChartData chart = chartData(*reportByForm(QStringLiteral("Tfrm_spjytj")), *r);
    Exact charted;
    for (double v : chart.bars.at(0))
        charted += Exact::fromDouble(v);
    EXPECT_EQ(charted.toText(), decimalText(qint64(profits), 3));
}

// More customers and goods than the aggregation's first tables hold: every group keeps its own
// key and sums as the tables grow.
TEST_F(AnalysisExactTest, ManyGroupsKeepTheirKeysAndSums)
{
    const int goods = 40, customers = 60;
    for (int g = 0; g < goods; ++g)
        addGoods(QStringLiteral("G%1").arg(g), QStringLiteral("货%1").arg(g));
    TransactionGuard tx(db());
    int n = 0;
    // Each group met again once the tables have grown; a customer's lines run across the
    // batches the lines are read in; the first customer has no name (NULL); lines of goods no
    // longer in 商品 lie between the others and are left out.
    for (int round = 0; round < 2; ++round)
        for (int c = 0; c < customers; ++c) {
            const QString name = c == 0 ? QString() : QStringLiteral("客户%1").arg(c);
            for (int g = c % 2; g < goods; g += 2) { // 1,200 groups
                sale(QStringLiteral("XS%1").arg(n++), name, QStringLiteral("G%1").arg(g), QStringLiteral("1"),
                     QString::number(c * 100 + g + 1), QStringLiteral("0"));
                if (g % 7 == 3)
                    sale(QStringLiteral("XS%1").arg(n++), name, QStringLiteral("GONE%1").arg(g), QStringLiteral("1"), QStringLiteral("5"),
                         QStringLiteral("0"));
            }
        }
    tx.commit();
    const AnalysisResultPtr r = run("Tfrm_spjytj");
    ASSERT_EQ(r->rows(), customers * goods / 2);
    const int customer = r->column(QStringLiteral("客户名称")), name = r->column(QStringLiteral("品名")),
              amount = r->column(QStringLiteral("金额"));
    QSet<QString> seen;
    for (int row = 0; row < r->rows(); ++row) {
        const int c = r->text(row, customer).mid(2).toInt(), g = r->text(row, name).mid(1).toInt();
        EXPECT_EQ(r->number(row, amount), double(2 * (c * 100 + g + 1))) << row;
        seen.insert(r->text(row, customer) + r->text(row, name));
    }
    EXPECT_EQ(seen.size(), r->rows());
}

// An analysis run inside a transaction counts the goods that transaction added: the goods are
// then read on the session's own connection, not on one of their own that sees only what was
// committed.
TEST_F(AnalysisExactTest, GoodsOfTheOpenTransactionCount)
{
    TransactionGuard tx(db());
    addGoods(QStringLiteral("N1"), QStringLiteral("新货"));
    for (int i = 0; i < 100; ++i) // more lines than one batch
        sale(QStringLiteral("XS%1").arg(i), QStringLiteral("客户%1").arg(i), QStringLiteral("N1"), QStringLiteral("1"), QStringLiteral("10"),
             QStringLiteral("0"));
    EXPECT_EQ(run("Tfrm_spjytj")->rows(), 100);
}

// Enough groups that the rows are made in two halves at once: each row still holds its own
// group's cells, and the footer all of them.
TEST_F(AnalysisExactTest, RowsMadeInTwoHalvesHoldTheirOwnGroups)
{
    const int goods = 300, customers = 240; // 72,000 groups
    TransactionGuard tx(db());
    for (int g = 0; g < goods; ++g)
        addGoods(QStringLiteral("G%1").arg(g), QStringLiteral("货%1").arg(g));
    db().execute(QStringLiteral("with recursive c(i) as (select 0 union all select i+1 from c where i<%1) "
                                "insert into 销售主(单号,日期,客户编码,客户名称,审核标志,业务员) "
                                "select 'B'||i,'2026-03-02','','客户'||i,1,'' from c")
                     .arg(customers - 1));
    db().execute(QStringLiteral("with recursive c(i) as (select 0 union all select i+1 from c where i<%1), "
                                "g(j) as (select 0 union all select j+1 from g where j<%2) "
                                "insert into 销售子(单号,编码,品名,数量,金额,成本价) select 'B'||i,'G'||j,'货'||j,1,i*1000+j+1,0 from c,g")
                     .arg(customers - 1)
                     .arg(goods - 1));
    tx.commit();
    const AnalysisResultPtr r = run("Tfrm_spjytj");
    ASSERT_EQ(r->rows(), customers * goods);
    const int customer = r->column(QStringLiteral("客户名称")), name = r->column(QStringLiteral("品名")),
              amount = r->column(QStringLiteral("金额")), profit = r->column(QStringLiteral("毛利"));
    qint64 total = 0;
    for (int row = 0; row < r->rows(); ++row) {
        const qint64 expected = r->text(row, customer).mid(2).toLongLong() * 1000 + r->text(row, name).mid(1).toLongLong() + 1;
        ASSERT_EQ(r->number(row, amount), double(expected)) << row;
        ASSERT_EQ(r->number(row, profit), double(expected)) << row;
        total += expected;
    }
    EXPECT_EQ(r->total(amount).toText(), QString::number(total));
}

// The goods in and out with enough goods that their rows too are made in two halves: each row
// shows its own goods' name and quantity, in the order of the code's text.
TEST_F(AnalysisExactTest, InOutRowsMadeInTwoHalvesShowTheirOwnGoods)
{
    const int goods = 20000;
    TransactionGuard tx(db());
    const QString each = QStringLiteral("with recursive g(j) as (select 0 union all select j+1 from g where j<%1) ").arg(goods - 1);
    db().execute(each + QStringLiteral("insert into 商品(编码,条码,品名,单位,淘汰否) select 'G'||j,'G'||j,'货'||j,'个','否' from g"));
    db().execute(QStringLiteral("insert into 销售主(单号,日期,客户编码,客户名称,审核标志,业务员) values('B1','2026-03-02','','客户',1,'')"));
    db().execute(each + QStringLiteral("insert into 销售子(单号,编码,品名,数量,金额,成本价) select 'B1','G'||j,'货'||j,j%7+1,1,0 from g"));
    tx.commit();
    const AnalysisResultPtr r = run("Tfrm_jxchz");
    ASSERT_EQ(r->rows(), goods);
    const int code = r->column(QStringLiteral("编码")), name = r->column(QStringLiteral("品名")),
              quantity = r->column(QStringLiteral("销售数量"));
    qint64 total = 0;
    for (int row = 0; row < r->rows(); ++row) {
        const QString c = r->text(row, code);
        if (row > 0) {
            ASSERT_LT(r->text(row - 1, code), c) << row;
        }
        const int j = c.mid(1).toInt();
        ASSERT_EQ(r->text(row, name), QStringLiteral("货%1").arg(j)) << row;
        ASSERT_EQ(r->number(row, quantity), double(j % 7 + 1)) << row;
        total += j % 7 + 1;
    }
    EXPECT_EQ(r->total(quantity).toText(), QString::number(total));
}
