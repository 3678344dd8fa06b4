/*
 * Tests the stock list query, the weighted purchase price, the per-warehouse panel data, the alarm
 * query and the base-unit SQL expression, all against the StockTest fixture database. stockQuery
 * and stockAlarmQuery return a StockSql, which holds SQL text and its bound values rather than
 * rows. The local helpers wrap that SQL as a subquery and order it by code, so each result can be
 * compared as a plain list of strings. Purchase history is set up either through the fixture's
 * receive(), which saves and audits real receipts, or by inserting rows straight into 进货主 and 进货子.
 */
#include "common/error.h"
#include "stock/stock_alarm.h"
#include "stock/stock_query.h"
#include "stock/weighted_cost.h"
#include "stock/stock_fixture.h"

#include <QSqlQuery>

#include <cmath>

using namespace tavomi;
using namespace tavomi::stock;
using tavomi::test::StockTest;

namespace {

// The rows of a select as "code=value" per row, ordered by code.
QStringList rows(Session &s, const StockSql &q, const QString &column)
{
    // Each line takes the form "code=value". A NULL is written as "null", so a goods with no
    // weighted value can be told apart from one valued at 0. The column argument may be any SQL
    // expression over the subquery's columns.
    QStringList out;
    // q.values are passed unchanged because the outer select adds no placeholders of its own.
    QSqlQuery r = s.run(QStringLiteral("select 编码,%1 from (%2) g order by 编码").arg(column, q.sql), q.values);
    while (r.next())
        out << r.value(0).toString() + QLatin1Char('=') + (r.value(1).isNull() ? QStringLiteral("null") : r.value(1).toString());
    return out;
}

QStringList codes(Session &s, const StockSql &q)
{
    QStringList out;
    // This is the same wrapping as rows(), but it keeps only the codes, so a filter's result can
    // be compared by membership.
    QSqlQuery r = s.run(QStringLiteral("select 编码 from (%1) g order by 编码").arg(q.sql), q.values);
    while (r.next())
        out << r.value(0).toString();
    return out;
}

} // namespace

// 10 @ 5 and 30 @ 6 received: 230 / 40 = 5.75, not the 5 of an integer division. Unaudited
// receipts do not count; a goods never received has no price and no weighted value.
TEST_F(StockTest, WeightedPurchasePriceAndValue)
{
    addWarehouse(QStringLiteral("一号仓"));
    addGoods(QStringLiteral("G1"), QStringLiteral("啤酒"));
    addGoods(QStringLiteral("G2"), QStringLiteral("白酒"));
    // 10 @ 5 = 50 and 30 @ 6 = 180 give 230 over 40 bottles.
    receive(QStringLiteral("G1"), 10, 5, QStringLiteral("一号仓"));
    receive(QStringLiteral("G1"), 30, 6, QStringLiteral("一号仓"));
    // This third receipt is left unaudited, and its 100 @ 100 must not move the price.
    receive(QStringLiteral("G1"), 100, 100, QStringLiteral("一号仓"), false);
    // G2 is given stock directly and has no receipt, so no weighted price exists for it.
    setStock(QStringLiteral("库存"), QStringLiteral("G2"), 3, 30);

    // weightedPrice is looked up by goods name and returns an empty optional when the name has no
    // audited quantity.
    ASSERT_TRUE(weightedPrice(db(), QStringLiteral("啤酒")).has_value());
    EXPECT_DOUBLE_EQ(*weightedPrice(db(), QStringLiteral("啤酒")), 5.75);
    EXPECT_FALSE(weightedPrice(db(), QStringLiteral("白酒")).has_value());

    StockQueryOptions o;
    // The default valuation reads the stored 金额: G1's 230 comes from the two audited receipts, and
    // G2's 30 from setStock.
    EXPECT_EQ(rows(db(), stockQuery(db(), o), QStringLiteral("金额")), (QStringList{QStringLiteral("G1=230"), QStringLiteral("G2=30")}));
    o.valuation = Valuation::Weighted;
    const StockSql weighted = stockQuery(db(), o);
    // The weighted value is quantity times the weighted price, 40 × 5.75 = 230. G2, with no price,
    // gets NULL rather than 0.
    EXPECT_EQ(rows(db(), weighted, QStringLiteral("金额")), (QStringList{QStringLiteral("G1=230"), QStringLiteral("G2=null")}));
    EXPECT_EQ(rows(db(), weighted, QStringLiteral("加权价")), (QStringList{QStringLiteral("G1=5.75"), QStringLiteral("G2=null")}));
    // The warehouse's own table values the same way.
    o.warehouse = QStringLiteral("一号仓");
    // With a warehouse set, the query reads that warehouse's table and lists only G1, again at
    // 230.
    EXPECT_EQ(rows(db(), stockQuery(db(), o), QStringLiteral("金额")), (QStringList{QStringLiteral("G1=230")}));
}

// The price belongs to the name: two goods of one name share it. A name whose audited lines add
// up to no quantity has none, whatever its amounts. Read as the grid reads the list, a page at a
// time in name order and a footer over every row, each goods comes once with its value.
TEST_F(StockTest, WeightedValueByNameInPagesAndFooter)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("啤酒"));
    // A1 and A2 share the name 啤酒, so they must share one price.
    addGoods(QStringLiteral("A2"), QStringLiteral("啤酒"));
    addGoods(QStringLiteral("Z"), QStringLiteral("零酒"));
    addGoods(QStringLiteral("N"), QStringLiteral("新酒"));
    setStock(QStringLiteral("库存"), QStringLiteral("A1"), 10);
    setStock(QStringLiteral("库存"), QStringLiteral("A2"), 4);
    setStock(QStringLiteral("库存"), QStringLiteral("Z"), 2);
    setStock(QStringLiteral("库存"), QStringLiteral("N"), 1);
    struct Line
    {
        const char *receipt;
        int audited;
        const char *code;
        const char *name;
        double quantity, amount;
    };
    // 啤酒's audited lines add up to 40 bottles for 230, which is 5.75. 零酒's add up to 2 - 2 = 0
    // bottles, so it has no price even though its amounts sum to 15. R3 is unaudited, and 新酒 has
    // no lines at all.
    const Line lines[] = {
        {"R1", 1, "A1", "啤酒", 10, 50}, {"R1", 1, "Z", "零酒", 2, 6},   {"R2", 1, "A2", "啤酒", 30, 180},
        {"R2", 1, "Z", "零酒", -2, 9},   {"R3", 0, "A1", "啤酒", 100, 10000},
    };
    for (const Line &l : lines) {
        const QString receipt = QString::fromUtf8(l.receipt);
        // Each receipt gets one header row however many lines it has, which is why existence is
        // checked before inserting.
        if (!db().exists(QStringLiteral("select 1 from 进货主 where 单号=?"), {receipt}))
            db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values(?,?)"), {receipt, l.audited});
        db().execute(QStringLiteral("insert into 进货子(单号,编码,品名,数量,金额) values(?,?,?,?,?)"),
                     {receipt, QString::fromUtf8(l.code), QString::fromUtf8(l.name), l.quantity, l.amount});
    }

    StockQueryOptions o;
    o.valuation = Valuation::Weighted;
    const StockSql q = stockQuery(db(), o);
    QStringList shown;
    // Offsets 0, 2 and 4 read the list in pages of two, the last page being empty. Each page must
    // show the same values that the query would give unpaged.
    for (int offset = 0; offset < 6; offset += 2) {
        QVariantList values = q.values;
        // limit and offset go after q.values because their placeholders follow the query's own in
        // the SQL text.
        values << 2 << offset;
        QSqlQuery r = db().run(QStringLiteral("select 编码,加权价,金额 from (%1) g order by 品名,编码 limit ? offset ?").arg(q.sql), values);
        while (r.next())
            shown << QStringLiteral("%1 %2 %3").arg(r.value(0).toString(), r.value(1).isNull() ? QStringLiteral("-") : r.value(1).toString(),
                                                    r.value(2).isNull() ? QStringLiteral("-") : r.value(2).toString());
    }
    // Names in code-point order: 啤 (U+5564), 新 (U+65B0), 零 (U+96F6).
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A1 5.75 57.5"), QStringLiteral("A2 5.75 23"), QStringLiteral("N - -"),
                                  QStringLiteral("Z - -")}));
    // 17 is 10 + 4 + 2 + 1 bottles. 80.5 is 57.5 (10 × 5.75) + 23 (4 × 5.75), since sum() skips
    // the NULL values of Z and N.
    QSqlQuery t = db().run(QStringLiteral("select count(*),sum(数量),sum(金额) from (%1) g").arg(q.sql), q.values);
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toInt(), 4);
    EXPECT_DOUBLE_EQ(t.value(1).toDouble(), 17);
    EXPECT_DOUBLE_EQ(t.value(2).toDouble(), 80.5);
}

TEST_F(StockTest, StockFiltersAndSupplier)
{
    addWarehouse(QStringLiteral("一号仓"));
    addGoods(QStringLiteral("P"), QStringLiteral("正品"));
    addGoods(QStringLiteral("Z"), QStringLiteral("零品"));
    addGoods(QStringLiteral("N"), QStringLiteral("负品"));
    setStock(QStringLiteral("库存"), QStringLiteral("P"), 5, 10);
    setStock(QStringLiteral("库存"), QStringLiteral("N"), -2, -4);
    // Z has stock only in 一号仓, so its 库存 total stays at 0.
    setStock(QStringLiteral("一号仓"), QStringLiteral("Z"), 7, 7);
    // The literal % in P's supplier name tests that the supplier filter does not treat % as a
    // wildcard.
    db().execute(QStringLiteral("update 商品 set 公司名='甲100%公司' where 编码='P'"));
    db().execute(QStringLiteral("update 商品 set 公司名='乙公司' where 编码='Z'"));

    struct Case
    {
        StockFilter filter;
        const char *goods;
        const char *supplier;
        const char *warehouse;
        QStringList expected;
    };
    // Zero and Negative read the 库存 total, not the warehouse tables. The Goods filter matches the
    // chosen name exactly, and an empty name lists every goods. The supplier text is matched as a
    // literal substring, so "%" finds only P. The last case reads 一号仓's own table, where only Z is
    // above zero.
    const Case cases[] = {
        {StockFilter::Positive, "", "", "", {QStringLiteral("P")}},
        {StockFilter::Zero, "", "", "", {QStringLiteral("Z")}},
        {StockFilter::Negative, "", "", "", {QStringLiteral("N")}},
        {StockFilter::All, "", "", "", {QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("Z")}},
        {StockFilter::Goods, "零品", "", "", {QStringLiteral("Z")}},
        {StockFilter::Goods, "零", "", "", {}}, // the chosen name exactly
        {StockFilter::Goods, "", "", "", {QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("Z")}},
        // An empty supplier lists goods without one too; the text is found literally.
        {StockFilter::All, "", "100%", "", {QStringLiteral("P")}},
        {StockFilter::All, "", "%", "", {QStringLiteral("P")}},
        {StockFilter::All, "", "公司", "", {QStringLiteral("P"), QStringLiteral("Z")}},
        {StockFilter::Positive, "", "", "一号仓", {QStringLiteral("Z")}},
    };
    for (const Case &c : cases) {
        StockQueryOptions o;
        o.filter = c.filter;
        o.goodsName = QString::fromUtf8(c.goods);
        o.supplier = QString::fromUtf8(c.supplier);
        o.warehouse = QString::fromUtf8(c.warehouse);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(c.filter)).arg(o.goodsName, o.supplier).toStdString());
        EXPECT_EQ(codes(db(), stockQuery(db(), o)), c.expected);
    }

    // A warehouse name is a table name only when it may be one.
    StockQueryOptions bad;
    // A name carrying a quote and SQL text is rejected rather than spliced in as a table name.
    bad.warehouse = QStringLiteral("一号仓\" where 1=1 --");
    EXPECT_THROW(stockQuery(db(), bad), Error);
    // A well-formed name with no warehouse table behind it is also rejected.
    bad.warehouse = QStringLiteral("没有的仓");
    EXPECT_THROW(stockQuery(db(), bad), Error);
}

// The per-warehouse panel: every warehouse in name order; one whose table is gone stays empty.
TEST_F(StockTest, StockOfOneGoodsPerWarehouse)
{
    addWarehouse(QStringLiteral("B仓"));
    addWarehouse(QStringLiteral("A仓"));
    addWarehouse(QStringLiteral("C仓"));
    addGoods(QStringLiteral("G1"), QStringLiteral("啤酒"));
    setStock(QStringLiteral("A仓"), QStringLiteral("G1"), 4, 8);
    db().execute(QStringLiteral("drop table %1").arg(db().quoteName(QStringLiteral("C仓"))));
    // The warehouses were added in the order B, A, C, but the result comes back sorted as A, B, C.
    const QList<WarehouseStock> per = stockByWarehouse(db(), QStringLiteral("G1"));
    ASSERT_EQ(per.size(), 3);
    EXPECT_EQ(per[0].warehouse, QStringLiteral("A仓"));
    EXPECT_TRUE(per[0].found);
    EXPECT_EQ(per[0].name, QStringLiteral("啤酒"));
    EXPECT_DOUBLE_EQ(per[0].quantity, 4);
    EXPECT_DOUBLE_EQ(per[0].amount, 8);
    // B仓 has a row for G1 at 0, so it is found with quantity 0.
    EXPECT_TRUE(per[1].found);
    EXPECT_DOUBLE_EQ(per[1].quantity, 0);
    EXPECT_EQ(per[2].warehouse, QStringLiteral("C仓"));
    // C仓's table was dropped, yet the warehouse is still listed, only marked not found.
    EXPECT_FALSE(per[2].found);
}

// 上限 10, 下限 2, 小包装 24: 300 bottles are 60 over, 30 are 18 under, 100 lie between.
TEST_F(StockTest, AlarmTextsAndFilters)
{
    addWarehouse(QStringLiteral("一号仓"));
    struct Goods
    {
        const char *code;
        double quantity;
        double upper, lower;
    };
    // With 24 to the 件, the limits are 240 and 48 bottles. That gives OVER 300 − 240 = 60 over,
    // UNDER 48 − 30 = 18 under, and ZERO 48 under. OK at 100 lies inside the limits. NOLIMIT and
    // HALF have both limits at 0.
    const Goods goods[] = {{"OVER", 300, 10, 2}, {"UNDER", 30, 10, 2}, {"OK", 100, 10, 2}, {"ZERO", 0, 10, 2},
                           {"NOLIMIT", 5, 0, 0}, {"HALF", 2.5, 0, 0}};
    for (const Goods &g : goods) {
        const QString code = QString::fromUtf8(g.code);
        addBottles(code, code);
        db().execute(QStringLiteral("update 商品 set 上限=?,下限=? where 编码=?"), {g.upper, g.lower, code});
        setStock(QStringLiteral("库存"), code, g.quantity);
    }
    // OK is absent because it is neither over nor under. A zero stock is shown as 零, the limits
    // are shown in 件, and the excesses are shown in 瓶.
    const StockSql all = stockAlarmQuery(db(), kAllWarehouses, AlarmFilter::None);
    EXPECT_EQ(rows(db(), all, QStringLiteral("当前库存||'/'||库存上限||'/'||库存下限||'/'||超过库存上限||'/'||低于库存下限")),
              (QStringList{QStringLiteral("HALF=2.5瓶/0件/0件/2.5瓶/0瓶"), QStringLiteral("NOLIMIT=5瓶/0件/0件/5瓶/0瓶"),
                           QStringLiteral("OVER=300瓶/10件/2件/60瓶/0瓶"), QStringLiteral("UNDER=30瓶/10件/2件/0瓶/18瓶"),
                           QStringLiteral("ZERO=零/10件/2件/0瓶/48瓶")}));
    // An upper limit of 0 counts any positive stock as over, so HALF and NOLIMIT join OVER.
    EXPECT_EQ(codes(db(), stockAlarmQuery(db(), kAllWarehouses, AlarmFilter::Over)),
              (QStringList{QStringLiteral("HALF"), QStringLiteral("NOLIMIT"), QStringLiteral("OVER")}));
    // Only goods with a lower limit can fall under it, which here means UNDER and ZERO.
    EXPECT_EQ(codes(db(), stockAlarmQuery(db(), kAllWarehouses, AlarmFilter::Under)), (QStringList{QStringLiteral("UNDER"), QStringLiteral("ZERO")}));
    // One warehouse: its own table (every goods at 0 there, so only those with a lower limit).
    EXPECT_EQ(codes(db(), stockAlarmQuery(db(), QStringLiteral("一号仓"), AlarmFilter::All)),
              (QStringList{QStringLiteral("OK"), QStringLiteral("OVER"), QStringLiteral("UNDER"), QStringLiteral("ZERO")}));
    // Nothing is stored: the shared table stays empty.
    EXPECT_EQ(count(QStringLiteral("库存报警表")), 0);
}

TEST_F(StockTest, BaseUnitNameIsTwoBytes)
{
    // The expression takes the unit name from the text in column u. It stops at the '*' and drops
    // surrounding spaces. kg keeps both letters, while a瓶 keeps only the a, as the test name says.
    const char *units[][2] = {{"瓶*24", "瓶"}, {"kg*2", "kg"}, {"a瓶", "a"}, {"个", "个"}, {" 箱 ", "箱"}, {"", ""}, {"m", "m"}};
    for (const auto &u : units)
        EXPECT_EQ(db().scalar(QStringLiteral("select %1 from (select ? as u) t").arg(baseUnitSql(db(), QStringLiteral("u"))),
                              {QString::fromUtf8(u[0])})
                      .toString(),
                  QString::fromUtf8(u[1]))
            << u[0];
}
