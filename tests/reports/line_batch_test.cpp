// The lines of an analysis are read in batches, a few batches ahead on a thread of their own:
// every line comes once and in order, a text equal to the line before's is marked so across the
// batches, an error of the read reaches the caller, and a caller that stops early is not kept.
#include "common/error.h"
#include "reports/line_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavomi;
using namespace tavomi::reports;
using namespace tavomi::reports::tables;

namespace {

// Row i: a text that changes every `run` rows (NULL in every seventh run) and its number i.
class CountingLines final : public LineStream
{
public:
    CountingLines(int rows, int run, int failAt, bool anyThread)
        : m_rows(rows), m_run(run), m_failAt(failAt), m_anyThread(anyThread) {}

    bool next() override
    {
        if (m_row + 1 == m_failAt)
            throw DbError(QStringLiteral("读取中断"));
        if (m_row + 1 >= m_rows)
            return false;
        ++m_row;
        m_text = "客户" + std::to_string(m_row / m_run);
        return true;
    }
    bool isNull(int column) const override { return column == 0 && (m_row / m_run) % 7 == 6; }
    std::string_view text(int column) const override { return isNull(column) ? std::string_view() : std::string_view(m_text); }
    bool number(int, Exact &out) const override
    {
        out = Exact::fromInteger(m_row);
        return true;
    }
    bool readsOnAnyThread() const override { return m_anyThread; }

private:
    int m_rows, m_run, m_failAt;
    bool m_anyThread;
    int m_row = -1;
    std::string m_text;
};

struct Read
{
    std::vector<std::string> texts; // "" for NULL
    std::vector<LineBatch::Text> states;
    std::vector<long long> numbers;
};

Read readAll(LineStream &lines)
{
    Read out;
    BatchReader reader(lines, {0}, {1});
    while (const LineBatch *b = reader.next())
        for (int r = 0; r < b->rows(); ++r) {
            out.states.push_back(b->state(r, 0));
            out.texts.emplace_back(b->state(r, 0) == LineBatch::Text::Null ? std::string_view() : b->text(r, 0));
            Exact v;
            EXPECT_TRUE(b->number(r, 0, v));
            out.numbers.push_back((long long)(v.units() / Exact::kScale));
        }
    return out;
}

TEST(LineBatches, EveryLineComesOnceInOrderWithItsTextMarked)
{
    struct Case
    {
        int rows, run;
    };
    // none, one, exactly a batch, one past it, many rings' worth; runs that end on a batch's edge
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{64, 64}, Case{65, 3}, Case{5000, 1}, Case{5000, 64}, Case{5000, 13}})
        for (bool anyThread : {false, true}) {
            CountingLines lines(c.rows, c.run, -1, anyThread);
            const Read read = readAll(lines);
            ASSERT_EQ(int(read.numbers.size()), c.rows) << c.rows << " " << c.run << " " << anyThread;
            for (int i = 0; i < c.rows; ++i) {
                const bool null = (i / c.run) % 7 == 6;
                const bool same = !null && i > 0 && i % c.run != 0;
                const LineBatch::Text state = null ? LineBatch::Text::Null : same ? LineBatch::Text::Same : LineBatch::Text::New;
                ASSERT_EQ(read.numbers[std::size_t(i)], i);
                ASSERT_EQ(read.states[std::size_t(i)], state) << "row " << i << " run " << c.run << " " << anyThread;
                ASSERT_EQ(read.texts[std::size_t(i)], null ? std::string() : "客户" + std::to_string(i / c.run)) << i;
            }
        }
}

TEST(LineBatches, AnErrorOfTheReadReachesTheCaller)
{
    for (int failAt : {10, 64, 3000})
        for (bool anyThread : {false, true}) {
            CountingLines lines(5000, 5, failAt, anyThread);
            BatchReader reader(lines, {0}, {1});
            int rows = 0;
            EXPECT_THROW(
                {
                    while (const LineBatch *b = reader.next())
                        rows += b->rows();
                },
                DbError)
                << failAt << " " << anyThread;
            EXPECT_LE(rows, failAt);
            EXPECT_EQ(reader.next(), nullptr); // and nothing after it
        }
}

TEST(LineBatches, ACallerThatStopsEarlyIsLetGo)
{
    CountingLines lines(1000000, 5, -1, true);
    {
        BatchReader reader(lines, {0}, {1});
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(reader.next(), nullptr);
    } // returns: the thread that reads ahead stops at the next batch
    SUCCEED();
}

} // namespace
