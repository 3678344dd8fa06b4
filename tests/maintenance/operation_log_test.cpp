#include "common/error.h"
#include "common/permissions.h"
#include "maintenance/operation_log.h"
#include "support/test_db.h"

#include <QSqlQuery>

using namespace tavomi;
using namespace tavomi::maintenance;
using tavomi::test::DbTest;

namespace {

// Log rows of four work numbers, each on three days (40, 20 and 5 days ago), once of each category.
class OperationLogTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringLiteral("delete from 日志"));
        for (const QString &who : {QStringLiteral("01"), QStringLiteral("101"), QStringLiteral("010"), QStringLiteral("02")})
            for (const char *day : {"2026-02-03", "2026-02-23", "2026-03-10"})
                for (const QString &category : {QStringLiteral("重要"), QStringLiteral("一般")})
                    db().execute(QStringLiteral("insert into 日志(日期,时间,操作电脑名,操作员,操作内容,性质,工号) values(?,'10:00:00','本地计算机','某人',?,?,?)"),
                                 {QString::fromLatin1(day), who + QLatin1Char('@') + QLatin1String(day), category, who});
    }

    // The work numbers of the rows the query lists, in its order.
    QStringList listed(const LogFilter &f)
    {
        QVariantList values;
        QSqlQuery q = db().run(QStringLiteral("select 工号 from (%1) g order by 排序,工号").arg(logQuery(db(), f, &values)), values);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

TEST_F(OperationLogTest, QueryFindsWorkNumbersThatContainTheChoice)
{
    struct Case
    {
        LogFilter filter;
        int rows;
    } cases[] = {
        {{QStringLiteral("2026-02-13"), QStringLiteral("2026-03-15"), kAllChoice, kAllChoice}, 16},
        {{QStringLiteral("2026-02-13"), QStringLiteral("2026-03-15"), QString(), QString()}, 16},
        {{QStringLiteral("2026-02-13"), QStringLiteral("2026-03-15"), QStringLiteral("01"), kAllChoice}, 12}, // 01, 101, 010
        {{QStringLiteral("2026-02-13"), QStringLiteral("2026-03-15"), QStringLiteral("02"), QStringLiteral("重要")}, 2},
        {{QStringLiteral("2026-02-03"), QStringLiteral("2026-02-03"), kAllChoice, QStringLiteral("一般")}, 4},
        {{QStringLiteral("2026-03-11"), QStringLiteral("2026-03-15"), kAllChoice, kAllChoice}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.workNumber.toStdString() + " " + c.filter.category.toStdString() + " " + c.filter.from.toStdString());
        EXPECT_EQ(listed(c.filter).size(), c.rows);
    }
    EXPECT_EQ(logWorkNumbers(db()), (QStringList{QStringLiteral("0001")}));
}

// The delete panel's default period (30 to 10 days ago) with one work number and one category
// removes what the list shows for the same choices (01 finds 101 and 010 too) and says how many;
// the other category and the last ten days stay.
TEST_F(OperationLogTest, DeleteTakesTheRowsTheListShows)
{
    const LogFilter f{QStringLiteral("2026-02-13"), QStringLiteral("2026-03-05"), QStringLiteral("01"), QStringLiteral("重要")};
    db().execute(QStringLiteral("insert into 日志(日期,时间,操作电脑名,操作员,操作内容,性质,工号) values('2026-02-23','10:00:00','本地计算机','某人','x','重要','0A01')"));
    QStringList shown = listed(f);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("01"), QStringLiteral("010"), QStringLiteral("0A01"), QStringLiteral("101")}));
    EXPECT_EQ(deleteLogRows(db(), f), int(shown.size()));
    EXPECT_TRUE(listed(f).isEmpty());
    EXPECT_EQ(count(QStringLiteral("日志")), 21);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("工号='01' and 日期='2026-02-23'")), 1);   // 一般 stays
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("工号='02' and 日期='2026-02-23'")), 2);

    // 全部 takes every work number and category of the period.
    EXPECT_EQ(deleteLogRows(db(), {f.from, f.to, kAllChoice, kAllChoice}), 5);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("日期='2026-02-23'")), 0);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("日期='2026-03-10'")), 8);

    addUser(QStringLiteral("0003"), QStringLiteral("李四"), {});
    loginAs(QStringLiteral("0003"));
    EXPECT_THROW(deleteLogRows(db(), {f.from, f.to, kAllChoice, kAllChoice}), Error);
}
