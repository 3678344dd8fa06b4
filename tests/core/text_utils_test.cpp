#include "common/text_utils.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace tavomi;

TEST(MoneyToCapitals, Table)
{
    const struct
    {
        double amount;
        const char *expected;
    } cases[] = {
        {0, "零"},
        {0.001, "整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {1, "壹圆整"},
        {10, "壹拾圆整"},
        {12.34, "壹拾贰圆叁角肆分"},
        {101, "壹佰零壹圆整"},
        {1001.05, "壹仟零壹圆零伍分"},
        {10010, "壹万零壹拾圆整"},
        {100000, "壹拾万圆整"},
        {105000.5, "壹拾万伍仟圆伍角整"},
        {100000000, "壹亿圆整"},
        {100010000, "壹亿零壹万圆整"},
        {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分"},
        {-5, "负伍圆整"},
        {-12.34, "负壹拾贰圆叁角肆分"},
        {2.675, "贰圆陆角捌分"}, // half away from zero despite binary 2.67499...
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyToCapitals(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(PackageText, Table)
{
    const struct
    {
        const char *quantity, *packing, *units, *expected;
    } cases[] = {
        {"2.5", "1件*12盒*10支", "件盒支", "2件6盒"},
        {"0.1", "1件*12盒*10支", "件盒支", "1盒2支"},
        {"0", "1件*12盒*10支", "件盒支", ""},
        {"1.5", "1件*24瓶", "件瓶", "1件12瓶"},
        {"0.3", "1件*24瓶", "件瓶", "7.2瓶"},
        // 7 bottles and 7 sticks as the general float-to-text form writes them
        {"0.291666666666667", "1件*24瓶", "件瓶", "7瓶"},
        {"0.0583333333333333", "1件*12盒*10支", "件盒支", "7支"},
        {"2.5", "1斤", "斤", "2.500000斤"},
        {"-1.5", "1件*24瓶", "件瓶", "-1件-12瓶"},
        // a ratio of 0 cannot be broken down: empty, never a crash
        {"2", "1件*0盒*10支", "件盒支", ""},
        {"2", "1件*0瓶", "件瓶", ""},
        {"abc", "1件*24瓶", "件瓶", ""},
        {"1", "1件*2盒*3支*4粒", "件盒支粒", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PackageText(QString::fromUtf8(c.quantity), QString::fromUtf8(c.packing), QString::fromUtf8(c.units)),
                  QString::fromUtf8(c.expected))
            << c.quantity << " " << c.packing;
}

// A stock row's package text is made from the quantity itself; it must read as the text of the
// quantity does, halfway cases included (the text rounds them away from zero, to 15 and then to 12
// digits, where the nearest-even rule of the C++ library would give the other neighbour).
TEST(PackageText, FromQuantityReadsAsFromItsText)
{
    const struct
    {
        double quantity;
        const char *packing, *units, *expected;
    } cases[] = {
        {7.0 / 24, "1件*24瓶", "件瓶", "7瓶"},
        {7.0 / 120, "1件*12盒*10支", "件盒支", "7支"},
        {0.3, "1件*24瓶", "件瓶", "7.2瓶"},
        {-0.0, "1件*24瓶", "件瓶", ""},
        {-0.0, "1斤", "斤", "0.000000斤"},
        {36965833333.75, "1件*6瓶", "件瓶", "36965833333件5瓶"},        // 221795000002.5 bottles: the 12th digit rounds up
        {-25602499999.75, "1件*6瓶", "件瓶", "-25602499999件-5瓶"},     // and away from zero below it
        {33785000000.5, "2件*7盒*3支", "件盒支", "33785000000件3盒2支"},
        {411428394209064.5, "1斤", "斤", "411428394209065.000000斤"}, // the 15th digit rounds up
        {1e12 / 24, "1件*24瓶", "件瓶", "1000000000000瓶"},            // 1e+12 bottles: no whole number
        {qInf(), "1件*24瓶", "件瓶", "inf瓶"},
        {qQNaN(), "1件*24瓶", "件瓶", "nan瓶"},
        {1.5, "1件*0瓶", "件瓶", ""},
    };
    for (const auto &c : cases) {
        const QString packing = QString::fromUtf8(c.packing), units = QString::fromUtf8(c.units);
        const QString made = packageTextOf(c.quantity, packing, units);
        const QString fromText = PackageText(numberText(c.quantity), packing, units);
        EXPECT_EQ(made, fromText) << c.quantity;
        EXPECT_EQ(made.isNull(), fromText.isNull()) << c.quantity; // null is written as NULL
        EXPECT_EQ(made, QString::fromUtf8(c.expected)) << c.quantity;
    }
}

TEST(Numbers, TextRoundingAndChecks)
{
    EXPECT_EQ(numberText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(numberText(1234567.5), QStringLiteral("1234567.5"));
    EXPECT_EQ(numberText(-0.0), QStringLiteral("0"));

    EXPECT_DOUBLE_EQ(roundMoney(1.005), 1.01);
    EXPECT_DOUBLE_EQ(roundMoney(-1.005), -1.01);
    EXPECT_DOUBLE_EQ(roundMoney(2.344), 2.34);
    EXPECT_DOUBLE_EQ(roundHalfAway(0.125, 2), 0.13);

    EXPECT_TRUE(IsNumberText(QStringLiteral(" 12.5 ")));
    EXPECT_TRUE(IsNumberText(QStringLiteral("-1e18")));
    EXPECT_FALSE(IsNumberText(QStringLiteral("1e19")));
    EXPECT_FALSE(IsNumberText(QStringLiteral("12a")));
    EXPECT_FALSE(IsNumberText(QString()));
}

// Half away from zero on the decimal the amount stands for, from cents up to the largest amount
// the program takes; a whole amount never gains a cent.
TEST(Numbers, RoundingIsExactUpToTheLargestAmount)
{
    const struct
    {
        double value;
        int decimals;
        const char *expected;
    } cases[] = {
        {1.005, 2, "1.01"},
        {-1.005, 2, "-1.01"},
        {2.675, 2, "2.68"},
        {0.285, 2, "0.29"},
        {1.15 * 3, 2, "3.45"},       // 3.4499999999999997 in binary
        {1.0049, 2, "1.00"},
        {0.004, 2, "0.00"},
        {1e12 * 5, 2, "5000000000000.00"},
        {1e13, 2, "10000000000000.00"},
        {-1e13, 2, "-10000000000000.00"},
        {9999999999999.99, 2, "9999999999999.99"},
        {1234567890123.45, 2, "1234567890123.45"},
        {123456789012.345, 2, "123456789012.35"},
        {-123456789012.345, 2, "-123456789012.35"},
        {900000000000.004, 2, "900000000000.00"},
        {2500000000000.5, 0, "2500000000001"},
        {118.71 - 104.4025, 3, "14.308"}, // 14.3075 with float noise
        {0.0005, 3, "0.001"},
    };
    for (const auto &c : cases) {
        const double r = roundHalfAway(c.value, c.decimals);
        EXPECT_EQ(QString::number(r, 'f', c.decimals).toStdString(), c.expected) << c.value;
        // the result is the double the decimal text reads as
        EXPECT_EQ(r, QString::fromLatin1(c.expected).toDouble()) << c.value;
    }
    double typed = 0;
    ASSERT_TRUE(amountFromText(QStringLiteral("1e13"), &typed));
    EXPECT_EQ(numberText(roundMoney(typed)), QStringLiteral("10000000000000"));
    EXPECT_TRUE(std::isnan(roundMoney(std::nan(""))));
}

TEST(GbkWidth, CountsDoubleBytes)
{
    EXPECT_EQ(gbkByteWidth(QStringLiteral("abc")), 3);
    EXPECT_EQ(gbkByteWidth(QStringLiteral("瓜子")), 4);
    EXPECT_EQ(gbkByteWidth(QStringLiteral("件a")), 3);
    EXPECT_EQ(gbkByteWidth(QStringLiteral("龥")), 2);   // the last of the common ideographs
    EXPECT_EQ(gbkByteWidth(QStringLiteral("a€")), 3);   // outside them, two bytes
    EXPECT_EQ(gbkByteWidth(QStringLiteral("件À")), 6);  // and four
    EXPECT_EQ(gbkByteWidth(QStringLiteral("𠀀")), 4);
    EXPECT_EQ(gbkLeft(QStringLiteral("普通会员折扣"), 8), QStringLiteral("普通会员"));
    EXPECT_EQ(gbkLeft(QStringLiteral("a件"), 2), QStringLiteral("a"));
}
