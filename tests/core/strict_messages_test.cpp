// The test support itself: what passed unseen before now fails the test that let it happen.
#include "support/strict_messages.h"
#include "support/test_db.h"

#include <gtest/gtest-spi.h>

#include <QSqlQuery>

#include <functional>
#include <string>
#include <vector>

using namespace tavomi;
using tavomi::test::DbTest;
using tavomi::test::RecordedMessages;

namespace {

// The failures the work reports, caught instead of failing this test.
std::vector<std::string> failuresOf(const std::function<void()> &work)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                                             &results);
        work();
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i)
        out.push_back(results.GetTestPartResult(i).message());
    return out;
}

bool anyHolds(const std::vector<std::string> &failures, const char *part)
{
    for (const std::string &f : failures)
        if (f.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(StrictMessagesTest, BoxesFailUnlessExpectedOrReadBack)
{
    RecordedMessages m;
    m.show(MessageKind::Information, QString(), QStringLiteral("保存成功"));
    m.show(MessageKind::Warning, QString(), QStringLiteral("第一个警告"));
    m.show(MessageKind::Error, QString(), QStringLiteral("第二个错误"));
    auto failures = failuresOf([&m] { test::failOnUnnoticedMessages(m); });
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_TRUE(anyHolds(failures, "第一个警告") && anyHolds(failures, "第二个错误"));

    EXPECT_EQ(m.lastText(), QStringLiteral("第二个错误"));
    ASSERT_EQ(m.unnoticed().size(), 1); // reading the last names only the last
    EXPECT_EQ(m.unnoticed().first().text, QStringLiteral("第一个警告"));
    m.texts();
    EXPECT_TRUE(m.unnoticed().isEmpty());

    RecordedMessages named;
    named.expect(QStringLiteral("库存不足"));
    named.show(MessageKind::Warning, QString(), QStringLiteral("商品 B01 库存不足!"));
    named.show(MessageKind::Warning, QString(), QStringLiteral("别的警告"));
    ASSERT_EQ(named.unnoticed().size(), 1);
    EXPECT_EQ(named.unnoticed().first().text, QStringLiteral("别的警告"));
}

TEST(StrictMessagesTest, WarningsFailUnlessExpected)
{
    EXPECT_TRUE(anyHolds(failuresOf([] { qWarning("QSqlQuery::value: not positioned on a valid record"); }), "not positioned"));
    // A box shown while no recorder is installed.
    EXPECT_TRUE(anyHolds(failuresOf([] { Messages::current().show(MessageKind::Error, QString(), QStringLiteral("无人接收的错误")); }),
                         "无人接收的错误"));
    test::ExpectedWarning expected(QStringLiteral("not positioned"));
    EXPECT_TRUE(failuresOf([] { qWarning("QSqlQuery::value: not positioned on a valid record"); }).empty());
    EXPECT_EQ(expected.count(), 1);
}

using NestedReadTest = DbTest;

// A statement run while another result is still being read: PostgreSQL drops the rest of the
// first result and says so, and the test that did it fails.
TEST_F(NestedReadTest, ReadingWhileAnotherStatementRunsFailsOnPostgres)
{
    if (!test::usingPostgres())
        GTEST_SKIP() << "SQLite keeps both results";
    for (int i = 0; i < 3; ++i)
        addSupplier(QStringLiteral("S%1").arg(i), QStringLiteral("供应商%1").arg(i));
    int read = 0;
    const auto failures = failuresOf([this, &read] {
        QSqlQuery q = db().run(QStringLiteral("select 编码 from 供应商 order by 编码"));
        while (q.next()) {
            ++read;
            db().execute(QStringLiteral("update 供应商 set 公司名=公司名 where 编码=?"), {q.value(0)});
        }
    });
    EXPECT_LT(read, 3);
    EXPECT_TRUE(anyHolds(failures, "Query results lost"));
}
