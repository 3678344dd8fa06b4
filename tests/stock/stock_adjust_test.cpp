/*
 * Tests StockAdjuster, which sets one goods' quantity in one warehouse table and brings the amount
 * and the 库存 total along with it. The fixture gives G1, at 进价 2 and 24 bottles to the 件, 10 in 甲仓
 * and 5 in 乙仓, with 库存 and 库存2 both at 15 / 29. Each test adjusts through the db() session and
 * reads the tables back with the fixture's stock(). The static parseQuantity is checked on its own
 * for the text it takes and the message it gives for each refusal. The last test makes sure that
 * refused adjustments leave every table as it was.
 */
#include "common/error.h"
#include "common/permissions.h"
#include "stock/stock_adjust.h"
#include "stock/stock_fixture.h"

using namespace tavomi;
using namespace tavomi::stock;
using tavomi::test::StockTest;

namespace {

class StockAdjustTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        addWarehouse(QStringLiteral("甲仓"));
        addWarehouse(QStringLiteral("乙仓"));
        addBottles(QStringLiteral("G1"), QStringLiteral("啤酒"), 2);
        // The totals start as the sums of the two warehouses (10 + 5 and 20 + 9), so every later
        // check of 库存 can be worked from the warehouse figures.
        setStock(QStringLiteral("甲仓"), QStringLiteral("G1"), 10, 20);
        setStock(QStringLiteral("乙仓"), QStringLiteral("G1"), 5, 9);
        setStock(QStringLiteral("库存"), QStringLiteral("G1"), 15, 29);
        setStock(QStringLiteral("库存2"), QStringLiteral("G1"), 15, 29);
    }
};

} // namespace

// A 10, B 5, 进价 2: A to 7 makes A 7 / 14.00 and the total 12 / B's amount + 14.
TEST_F(StockAdjustTest, SetsTheWarehouseAndTheTotalFollows)
{
    // 7 bottles at 进价 2 give 甲仓 an amount of 14. 库存 becomes 7 + 5 = 12 and 14 + 9 = 23, while 库存2
    // is left at 15.
    StockAdjuster(db()).adjust(QStringLiteral("甲仓"), QStringLiteral("G1"), 7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("甲仓"), QStringLiteral("G1")), 7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("甲仓"), QStringLiteral("G1"), QStringLiteral("金额")), 14);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G1")), 12);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G1"), QStringLiteral("金额")), 23);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("乙仓"), QStringLiteral("G1")), 5);
    // The package breakdown follows; the second total stays as it was.
    EXPECT_EQ(db().scalar(QStringLiteral("select 组合库存 from 甲仓 where 编码='G1'")).toString(), QStringLiteral("7瓶"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存2"), QStringLiteral("G1")), 15);

    // 乙仓 at 50 makes the total 57 bottles, which at 24 to the 件 is 2件 (48) and 9瓶, and that is
    // what 组合库存 spells out.
    StockAdjuster(db()).adjust(QStringLiteral("乙仓"), QStringLiteral("G1"), 50);
    EXPECT_EQ(db().scalar(QStringLiteral("select 组合库存 from 库存 where 编码='G1'")).toString(), QStringLiteral("2件9瓶"));
    // Zero is a valid quantity: 甲仓's amount falls to 0 and the total falls to 0 + 50.
    StockAdjuster(db()).adjust(QStringLiteral("甲仓"), QStringLiteral("G1"), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("甲仓"), QStringLiteral("G1"), QStringLiteral("金额")), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G1")), 50);
}

TEST_F(StockAdjustTest, TypedQuantities)
{
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    // A single point with digits on either side is accepted, so "5." reads as 5 and ".5" as 0.5. A
    // point with no digit, a second point or letters are refused.
    const Case cases[] = {{"7", true, 7}, {"5.", true, 5}, {".5", true, 0.5}, {".", false, 0}, {"1.2.3", false, 0}, {"abc", false, 0}};
    for (const Case &c : cases) {
        double q = -1;
        QString problem;
        EXPECT_EQ(StockAdjuster::parseQuantity(QString::fromUtf8(c.text), &q, &problem), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(q, c.value) << c.text;
        else
            EXPECT_FALSE(problem.isEmpty()) << c.text;
    }
}

// Each fault of a typed quantity has its own message: what is no number, what is below zero and
// what is beyond the largest quantity the program takes.
TEST_F(StockAdjustTest, EachWrongQuantitySaysWhatIsWrong)
{
    const struct
    {
        const char *text, *problem;
    } cases[] = {
        {"1.2.3", "调整数量必须是数字!"},
        {"1e5", "调整数量必须是数字!"},
        {"-3", "调整数量不能小于零!"},
        {"12345678901234", "调整数量不能大于10000000000000!"},
        {"100000000000000000000", "调整数量不能大于10000000000000!"},
    };
    for (const auto &c : cases) {
        double q = -1;
        QString problem;
        // Every refusal leaves q at its -1, so the output is written only when the text is
        // accepted.
        EXPECT_FALSE(StockAdjuster::parseQuantity(QString::fromUtf8(c.text), &q, &problem)) << c.text;
        EXPECT_EQ(problem, QString::fromUtf8(c.problem)) << c.text;
        EXPECT_DOUBLE_EQ(q, -1) << c.text;
    }
    double largest = 0;
    // Exactly 10000000000000 is still accepted, and a null problem pointer is allowed when the
    // text is good.
    EXPECT_TRUE(StockAdjuster::parseQuantity(QStringLiteral("10000000000000"), &largest, nullptr));
    EXPECT_DOUBLE_EQ(largest, 1e13);
}

// Refusals change nothing: no permission, a warehouse whose table is gone, a goods the
// warehouse has no row for.
TEST_F(StockAdjustTest, RefusalsLeaveTheStockAlone)
{
    // A 仓管 user has no right to adjust, and the refusal comes as an Error carrying kNoRightText.
    addUser(QStringLiteral("0002"), QStringLiteral("仓管"));
    loginAs(QStringLiteral("0002"));
    try {
        StockAdjuster(db()).adjust(QStringLiteral("甲仓"), QStringLiteral("G1"), 7);
        ADD_FAILURE();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), kNoRightText);
    }
    loginAs(QStringLiteral("0001"));

    db().execute(QStringLiteral("delete from 乙仓 where 编码='G1'"));
    // Once 乙仓 has no G1 row, the adjustment there throws.
    EXPECT_THROW(StockAdjuster(db()).adjust(QStringLiteral("乙仓"), QStringLiteral("G1"), 7), Error);

    db().execute(QStringLiteral("drop table 乙仓"));
    // After 乙仓's table is dropped, adjusting 甲仓 throws too. The cache is cleared between the two
    // steps so that the drop is taken into account.
    db().clearCache();
    EXPECT_THROW(StockAdjuster(db()).adjust(QStringLiteral("甲仓"), QStringLiteral("G1"), 7), Error);
    // 10 and 15 are the SetUp values, so none of the three refusals moved 甲仓 or the total.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("甲仓"), QStringLiteral("G1")), 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G1")), 15);
}
