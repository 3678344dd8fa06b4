/*
 * Tests the goods service against a test database: how goods codes are built, what `addGoods`
 * stores, the order in which it refuses bad input, how `changeGoods` and `deleteGoods` behave once
 * goods are used in bills or held in stock, and how the list queries filter. Each test starts from
 * the `DbTest` fixture, whose `SetUp` adds two warehouses, so every new goods must get a stock row
 * in `库存`, `库存2` and both warehouse tables. Inputs come from `newGoods`, which builds valid data;
 * a test breaks only the fields it checks. Results are read back through `loadGoods`, plain SQL
 * and the fixture's `count`.
 */
#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/permissions.h"
#include "masterdata/field_error.h"
#include "masterdata/goods_service.h"
#include "support/test_db.h"

using namespace tavomi;
using tavomi::test::DbTest;

namespace {

// Returns input that `addGoods` accepts. The shorthand is built from the item number, so each item
// number gets its own. The unit choice is largest 件, then 袋, then 包, with ratios 12 and 24. Later
// tests derive their expected values from this, e.g. 小包装 = 12 × 24 = 288 and 柜组 "1件*12袋*24包".
GoodsInput newGoods(const QString &prefix, const QString &item, const QString &name)
{
    GoodsInput in;
    in.categoryPrefix = prefix;
    in.itemNumber = item;
    in.name = name;
    in.shorthand = QStringLiteral("SC") + item;
    in.units = {QStringLiteral("件"), QStringLiteral("袋"), QStringLiteral("包"), QStringLiteral("12"), QStringLiteral("24")};
    in.wholesale = QStringLiteral("1.5");
    in.retail = QStringLiteral("2");
    return in;
}

// Turns the outcome of `addGoods` into one comparable string: "column:message" for a `FieldError`,
// "-:message" for any other `Error`, and empty on success. `FieldError` is tried first, so a field
// refusal keeps its column. Exceptions of other types are not caught and reach the test.
QString fieldErrorOf(Session &s, const GoodsInput &in)
{
    try {
        addGoods(s, in);
    } catch (const FieldError &e) {
        return e.column() + QLatin1Char(':') + e.message();
    } catch (const Error &e) {
        return QStringLiteral("-:") + e.message();
    }
    return QString();
}

} // namespace

class GoodsServiceTest : public DbTest
{
protected:
    // Two warehouses, one with a non-ASCII name and one with an underscore. Their stock tables can
    // then only be reached through `quoteName`, as the tests do.
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("一号仓"));
        addWarehouse(QStringLiteral("Store_B"));
    }
};

// `categoryPrefix` pads a two-character category code to four characters and leaves other lengths
// as given. Example: "01" becomes "0100", so the code is "B" + "0100" + "001" = "B0100001". "5"
// and "010" come back unchanged.
TEST_F(GoodsServiceTest, CodeIsBPlusCategoryPrefixPlusItemNumber)
{
    EXPECT_EQ(goodsCode(categoryPrefix(QStringLiteral("01")), QStringLiteral("001")), QStringLiteral("B0100001"));
    EXPECT_EQ(goodsCode(categoryPrefix(QStringLiteral("0101")), QStringLiteral("001")), QStringLiteral("B0101001"));
    EXPECT_EQ(categoryPrefix(QStringLiteral("5")), QStringLiteral("5"));
    EXPECT_EQ(categoryPrefix(QStringLiteral("010")), QStringLiteral("010"));

    // `addGoods` returns the code it generated. Codes from different prefixes do not collide, so
    // both rows are stored.
    EXPECT_EQ(tavomi::addGoods(db(), newGoods(categoryPrefix(QStringLiteral("01")), QStringLiteral("001"), QStringLiteral("瓜子"))),
              QStringLiteral("B0100001"));
    EXPECT_EQ(tavomi::addGoods(db(), newGoods(categoryPrefix(QStringLiteral("0101")), QStringLiteral("001"), QStringLiteral("花生"))),
              QStringLiteral("B0101001"));
    EXPECT_EQ(count(QStringLiteral("商品")), 2);
}

TEST_F(GoodsServiceTest, NewGoodsIsStoredWithItsUnitsAndZeroStockEverywhere)
{
    GoodsInput in = newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子"));
    in.barcode = QStringLiteral("6901234567890");
    // An empty middle price level is stored as 0. Levels that are not given at all, up to 价格20,
    // are also 0.
    in.priceLevels = {QStringLiteral("3"), QString(), QStringLiteral("4.25")};
    const QString code = tavomi::addGoods(db(), in);

    const QVariantMap g = loadGoods(db(), code);
    // Fields derived from the unit choice. 单位 is the smallest unit with the last ratio. 换算数 joins
    // the unit names in order. 大包装 is the largest unit. 小包装 is the product of the ratios: 12 × 24
    // = 288.
    EXPECT_EQ(g.value(QStringLiteral("单位")).toString(), QStringLiteral("包*24"));
    EXPECT_EQ(g.value(QStringLiteral("柜组")).toString(), QStringLiteral("1件*12袋*24包"));
    EXPECT_EQ(g.value(QStringLiteral("换算数")).toString(), QStringLiteral("件袋包"));
    EXPECT_EQ(g.value(QStringLiteral("大包装")).toString(), QStringLiteral("件"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("小包装")).toDouble(), 288);
    EXPECT_EQ(g.value(QStringLiteral("淘汰否")).toString(), QStringLiteral("否"));
    // `newGoods` sets no cost, so 进价 is stored as 0.
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("进价")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("批价")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("价格一")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("价格二")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("价格三")).toDouble(), 4.25);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("价格20")).toDouble(), 0);

    // `库存` and `库存2` carry their own table name as 货位, and each warehouse table carries the
    // warehouse's name. Warehouse names need `quoteName` before they can be used as table names.
    const struct
    {
        QString table;
        QString place;
    } stock[] = {{QStringLiteral("库存"), QStringLiteral("库存")},
                 {QStringLiteral("库存2"), QStringLiteral("库存2")},
                 {db().quoteName(QStringLiteral("一号仓")), QStringLiteral("一号仓")},
                 {db().quoteName(QStringLiteral("Store_B")), QStringLiteral("Store_B")}};
    for (const auto &s : stock) {
        // Every stock table must hold a row for the new code with zero quantity, zero amount, mark
        // 0 and 组合库存 "0".
        QSqlQuery q = db().run(QStringLiteral("select 货位,数量,金额,日期,标记,组合库存 from %1 where 编码=?").arg(s.table), {code});
        ASSERT_TRUE(q.next()) << s.table.toStdString();
        EXPECT_EQ(q.value(0).toString(), s.place);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("2026-03-15"));
        EXPECT_EQ(q.value(4).toInt(), 0);
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("0"));
    }
    // Adding goods writes exactly one log entry, marked 重要, that names the goods.
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=? and 性质='重要'"),
                    {QStringLiteral("新增商品资料,新增的商品名为:瓜子")}),
              1);
}

TEST_F(GoodsServiceTest, NewGoodsRefusalsComeInTheEditorsOrderAndWriteNothing)
{
    // Existing goods with code B01000012 and 备注 '690'. The cases below show that a barcode is
    // compared against 备注.
    addGoods(QStringLiteral("B01000012"), QStringLiteral("旧瓜子"));
    db().execute(QStringLiteral("update 商品 set 备注='690' where 编码='B01000012'"));
    // Each case starts from valid input with item number 002 and breaks one or two fields. Where
    // two fields are broken, the expected text shows which check comes first. In the first case
    // the duplicate item number is reported rather than the empty name; in the second, the missing
    // unit is reported first.
    auto with = [](auto change) {
        GoodsInput in = newGoods(QStringLiteral("0100"), QStringLiteral("002"), QStringLiteral("瓜子"));
        change(in);
        return in;
    };
    const QString required = kGoodsRequiredText;
    const struct
    {
        GoodsInput input;
        QString expected;
    } cases[] = {
        // the new code B0100001 is contained in B01000012
        {with([](GoodsInput &i) { i.itemNumber = QStringLiteral("001"); i.name.clear(); }),
         kItemNumberField + QStringLiteral(":") + kGoodsDuplicateText},
        {with([](GoodsInput &i) { i.units.largest = kNoUnit; i.name.clear(); }), kUnitsField + QStringLiteral(":") + required},
        {with([](GoodsInput &i) { i.itemNumber = QStringLiteral("  "); }), kItemNumberField + QStringLiteral(":") + required},
        {with([](GoodsInput &i) { i.shorthand.clear(); }), QStringLiteral("条码:") + required},
        {with([](GoodsInput &i) { i.name = QStringLiteral(" "); }), QStringLiteral("品名:") + required},
        {with([](GoodsInput &i) { i.cost = QStringLiteral("1.2.3"); }),
         QStringLiteral("进价:[进价]不是正确的数字,请重新输入!")},
        {with([](GoodsInput &i) { i.priceLevels = {QStringLiteral("1"), QStringLiteral("..")}; }),
         QStringLiteral("价格二:[价格二]不是正确的数字,请重新输入!")},
        {with([](GoodsInput &i) { i.units.ratio1 = QStringLiteral("0"); }),
         kUnitsField + QStringLiteral(":第一单位与第二单位的换算数必须是大于或等于1的整数!")},
        {with([](GoodsInput &i) { i.barcode = QStringLiteral("690"); }), QStringLiteral("备注:") + kBarcodeDuplicateText},
    };
    // Every case must refuse with exactly the expected column and text.
    for (const auto &c : cases)
        EXPECT_EQ(fieldErrorOf(db(), c.input), c.expected);
    // Refusals write nothing: the counts are still those of the one goods added by the fixture
    // helper, and there are no log rows.
    EXPECT_EQ(count(QStringLiteral("商品")), 1);
    EXPECT_EQ(count(QStringLiteral("库存")), 1);
    EXPECT_EQ(count(QStringLiteral("日志")), 0);
}

TEST_F(GoodsServiceTest, NoWarehouseAndNoRightAreRefused)
{
    // With no row in 货位 the add is refused on the warehouse field before anything else is checked.
    db().execute(QStringLiteral("delete from 货位"));
    EXPECT_EQ(fieldErrorOf(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子"))),
              kWarehouseField + QStringLiteral(":") + kNoWarehouseText);

    // Once a warehouse exists again, the warehouse check passes and the right check is reached. A
    // user who may only view costs is refused with a plain `Error`, shown as "-". Neither attempt
    // stores goods.
    addWarehouse(QStringLiteral("三号仓"));
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("可查看商品进价")});
    loginAs(QStringLiteral("0002"));
    EXPECT_EQ(fieldErrorOf(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子"))),
              QStringLiteral("-:") + kNoRightText);
    EXPECT_EQ(count(QStringLiteral("商品")), 0);
}

TEST_F(GoodsServiceTest, AnyOfTheElevenLineTablesMarksGoodsAsUsed)
{
    const QString code = tavomi::addGoods(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子")));
    // The loop relies on `goodsLineTables` naming exactly these 11 tables.
    ASSERT_EQ(goodsLineTables().size(), 11);
    for (const QString &table : goodsLineTables()) {
        // A line in any one table is enough to mark the goods as used and to make
        // `goodsDeleteRefusal` non-empty. The table is emptied after each round, so the check at
        // the top of the next round proves the previous table no longer counts.
        EXPECT_FALSE(goodsUsedInBills(db(), code)) << table.toStdString();
        db().execute(QStringLiteral("insert into %1(单号,编码) values('T1',?)").arg(table), {code});
        EXPECT_TRUE(goodsUsedInBills(db(), code)) << table.toStdString();
        EXPECT_FALSE(goodsDeleteRefusal(db(), code).isEmpty());
        db().execute(QStringLiteral("delete from %1").arg(table));
    }
}

TEST_F(GoodsServiceTest, ChangeKeepsTheUnitSchemeOfGoodsUsedInBillsAndCanRetire)
{
    const QString code = tavomi::addGoods(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子")));
    // `changeGoods` finds the goods by `in.code`; category prefix and item number are left empty
    // here.
    GoodsInput in = newGoods(QString(), QString(), QStringLiteral("五香瓜子"));
    in.code = code;
    in.shorthand = QStringLiteral("WXGZ");

    // Used in a customer order: the stored scheme (as the editor shows it) goes through unchanged.
    db().execute(QStringLiteral("insert into 客户订单子(单号,编码) values('DD1',?)"), {code});
    // 小包装 is set directly to 300. After the change it must still be 300, because a change that
    // keeps 柜组 does not recompute it.
    db().execute(QStringLiteral("update 商品 set 小包装=300 where 编码=?"), {code}); // kept while 柜组 stays
    // Retiring sets 淘汰否 to 是. Retiring is allowed even while the goods are used in a bill.
    in.retired = true;
    changeGoods(db(), in);
    QVariantMap g = loadGoods(db(), code);
    EXPECT_EQ(g.value(QStringLiteral("品名")).toString(), QStringLiteral("五香瓜子"));
    EXPECT_EQ(g.value(QStringLiteral("柜组")).toString(), QStringLiteral("1件*12袋*24包"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("小包装")).toDouble(), 300);
    EXPECT_EQ(g.value(QStringLiteral("淘汰否")).toString(), QStringLiteral("是"));
    // Retired goods are no longer found by the bills' goods lookup.
    EXPECT_FALSE(SearchGoods(db(), QStringLiteral("五香")).next());
    // The 库存 row carries the first warehouse, as the editor shows it.
    EXPECT_EQ(db().scalar(QStringLiteral("select 货位 from 库存 where 编码=?"), {code}).toString(), QStringLiteral("一号仓"));
    // A change writes one log entry with the new name.
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("修改商品资料,商品名修改为:五香瓜子")}),
              1);
}

// A new unit scheme keeps 大包装 (the largest unit) and is refused while stock or bills count
// in the old smallest unit; otherwise 单位, 柜组, 换算数 and 小包装 change together.
TEST_F(GoodsServiceTest, UnitSchemeChangesKeepTheLargestUnitAndTheCountedStock)
{
    const QString code = tavomi::addGoods(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子")));
    // Applies only a new unit choice and returns "column:message" on a field refusal or empty on
    // success. Any other exception fails the test.
    auto change = [&](const UnitChoice &units) -> QString {
        GoodsInput in = newGoods(QString(), QString(), QStringLiteral("瓜子"));
        in.code = code;
        in.units = units;
        try {
            changeGoods(db(), in);
        } catch (const FieldError &e) {
            return e.column() + QLatin1Char(':') + e.message();
        }
        return QString();
    };
    // `sixBags` keeps 件 as the largest unit, has one further unit 袋 at ratio 6, and uses no third
    // unit. `pounds` swaps the largest unit for 斤.
    const UnitChoice sixBags = {QStringLiteral("件"), QStringLiteral("袋"), kNoUnit, QStringLiteral("6"), QStringLiteral("1")};
    const UnitChoice pounds = {QStringLiteral("斤"), kNoUnit, kNoUnit, QStringLiteral("1"), QStringLiteral("1")};
    const QString locked = kUnitsField + QLatin1Char(':') + kUnitSchemeLockedText;

    // 24 in stock in one warehouse locks the scheme.
    db().execute(QStringLiteral("update %1 set 数量=24 where 编码=?").arg(db().quoteName(QStringLiteral("一号仓"))), {code});
    EXPECT_EQ(change(sixBags), locked);
    // With stock back at 0, a single stocktake line in 盘点子 still locks it.
    db().execute(QStringLiteral("update %1 set 数量=0 where 编码=?").arg(db().quoteName(QStringLiteral("一号仓"))), {code});
    db().execute(QStringLiteral("insert into 盘点子(单号,编码) values('PD1',?)"), {code});
    EXPECT_EQ(change(sixBags), locked);
    db().execute(QStringLiteral("delete from 盘点子"));
    // Once nothing locks the scheme, changing the largest unit is still refused, and the message
    // names the current largest unit 件. The refused attempts leave the stored scheme as it was.
    EXPECT_EQ(change(pounds), kUnitsField + QLatin1Char(':') + kLargestUnitFixedText.arg(QStringLiteral("件")));
    EXPECT_EQ(loadGoods(db(), code).value(QStringLiteral("柜组")).toString(), QStringLiteral("1件*12袋*24包"));

    // The accepted change rewrites the derived fields together. 袋 is now the smallest unit, so 单位
    // is "袋*6". 换算数 is "件袋". 小包装 is 6 × 1 = 6.
    EXPECT_EQ(change(sixBags), QString());
    const QVariantMap g = loadGoods(db(), code);
    EXPECT_EQ(g.value(QStringLiteral("柜组")).toString(), QStringLiteral("1件*6袋"));
    EXPECT_EQ(g.value(QStringLiteral("单位")).toString(), QStringLiteral("袋*6"));
    EXPECT_EQ(g.value(QStringLiteral("换算数")).toString(), QStringLiteral("件袋"));
    EXPECT_EQ(g.value(QStringLiteral("大包装")).toString(), QStringLiteral("件"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("小包装")).toDouble(), 6);
}

TEST_F(GoodsServiceTest, OwnBarcodeIsAcceptedWhenChanging)
{
    GoodsInput first = newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子"));
    first.barcode = QStringLiteral("111");
    const QString code = tavomi::addGoods(db(), first);
    GoodsInput second = newGoods(QStringLiteral("0100"), QStringLiteral("002"), QStringLiteral("花生"));
    second.barcode = QStringLiteral("222");
    const QString other = tavomi::addGoods(db(), second);

    first.code = code;
    first.name = QStringLiteral("瓜子大包");
    // Keeping its own barcode does not count as a duplicate.
    EXPECT_NO_THROW(changeGoods(db(), first));
    // `barcodeTaken` leaves out the goods named by its third argument. "111" is therefore free for
    // `code` but taken when checked for `other`.
    EXPECT_FALSE(barcodeTaken(db(), QStringLiteral("111"), code));
    EXPECT_TRUE(barcodeTaken(db(), QStringLiteral("111"), other));
    second.code = other;
    second.barcode = QStringLiteral("111");
    // Giving the second goods the first goods' barcode is refused with a `FieldError`.
    EXPECT_THROW(changeGoods(db(), second), FieldError);
}

TEST_F(GoodsServiceTest, DeleteIsRefusedWhileUsedOrInStockAndOtherwiseRemovesAllRows)
{
    const QString code = tavomi::addGoods(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子")));
    // An opening-stock row is added so the final delete can be shown to remove it too.
    db().execute(QStringLiteral("insert into 期初库存表(编码,货位,期初库存) values(?,'一号仓',0)"), {code});

    // A line in 归还子 alone blocks the delete.
    db().execute(QStringLiteral("insert into 归还子(单号,编码) values('JC1',?)"), {code});
    EXPECT_THROW(deleteGoods(db(), code), Error);
    db().execute(QStringLiteral("delete from 归还子"));

    const QString store = db().quoteName(QStringLiteral("Store_B"));
    // 3 in stock in one warehouse also blocks it. The message mentions 淘汰, and the goods row is
    // still there.
    db().execute(QStringLiteral("update %1 set 数量=3 where 编码=?").arg(store), {code});
    try {
        deleteGoods(db(), code);
        FAIL() << "stock should refuse the delete";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("淘汰"))) << e.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("商品")), 1);
    db().execute(QStringLiteral("update %1 set 数量=0 where 编码=?").arg(store), {code});

    // With no usage and no stock, the delete removes the goods row, its rows in every stock table
    // and in the opening stock, and writes one log entry.
    deleteGoods(db(), code);
    EXPECT_EQ(count(QStringLiteral("商品")), 0);
    for (const QString &t : {QStringLiteral("库存"), QStringLiteral("库存2"), QStringLiteral("期初库存表"), store,
                             db().quoteName(QStringLiteral("一号仓"))})
        EXPECT_EQ(count(t), 0) << t.toStdString();
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("删除商品资料,商品名为:瓜子")}), 1);
}

TEST_F(GoodsServiceTest, ListQueriesFilterByCategoryAndSearchBoxes)
{
    addWarehouse(QStringLiteral("三号仓"));
    tavomi::addGoods(db(), newGoods(QStringLiteral("0100"), QStringLiteral("001"), QStringLiteral("瓜子")));
    tavomi::addGoods(db(), newGoods(QStringLiteral("0101"), QStringLiteral("001"), QStringLiteral("花生")));
    GoodsInput cola = newGoods(QStringLiteral("0200"), QStringLiteral("001"), QStringLiteral("Cola"));
    cola.supplierName = QStringLiteral("饮料公司");
    tavomi::addGoods(db(), cola);
    // Goods written by other means, without the "B" of the editor.
    addGoods(QStringLiteral("0199"), QStringLiteral("散装糖"));

    // Names in the query's order, or sorted when the order is the database's collation.
    auto names = [this](const GoodsListQuery &q, bool sorted = true) {
        QStringList out;
        QSqlQuery r = db().run(q.sql(), q.values);
        while (r.next())
            out << r.value(2).toString();
        EXPECT_EQ(db().scalar(q.countSql(), q.values).toInt(), out.size());
        if (sorted)
            out.sort();
        return out.join(QLatin1Char(','));
    };
    auto sortedText = [](QStringList l) {
        l.sort();
        return l.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(goodsOfCategory(db(), QStringLiteral("01"))), sortedText({QStringLiteral("花生"), QStringLiteral("瓜子"), QStringLiteral("散装糖")}));
    EXPECT_EQ(names(goodsOfCategory(db(), QStringLiteral("0101"))), QStringLiteral("花生"));
    // "0" matches all four goods.
    EXPECT_EQ(names(goodsOfCategory(db(), QStringLiteral("0"))).split(QLatin1Char(',')).size(), 4);

    GoodsSearch s;
    s.name = QStringLiteral("cola");
    // The name search finds "Cola" from "cola", so it ignores case.
    EXPECT_EQ(names(goodsSearch(db(), s)), QStringLiteral("Cola"));
    s = GoodsSearch();
    s.supplierName = QStringLiteral("饮料");
    // Supplier and code filters are combined. Only Cola matches both.
    s.code = QStringLiteral("B02");
    EXPECT_EQ(names(goodsSearch(db(), s)), QStringLiteral("Cola"));

    GoodsListQuery byCode = goodsAll();
    byCode.orderColumn = QStringLiteral("编码");
    byCode.descending = true;
    // Descending by 编码: B0200001, B0101001, B0100001, then 0199, since "B" sorts after "0".
    EXPECT_EQ(names(byCode, false), QStringLiteral("Cola,花生,瓜子,散装糖"));
}
