#include "reports/result_rows.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace tavomi::reports::tables {

namespace {

class ResultMaker
{
public:
    ResultMaker(const AnalysisPlan &plan, const Groups &groups, Interner &interner, const Lookups &lookups, bool goodsKnown)
        : m_plan(plan)
        , m_groups(groups)
        , m_interner(interner)
        , m_lookups(lookups)
        , m_goodsKnown(goodsKnown)
    {
    }

    std::shared_ptr<AnalysisResult> make()
    {
        std::vector<std::uint32_t> rows;
        rows.reserve(m_groups.size());
        // Groups of goods no longer in 商品 (when their lines were added up before the goods
        // were known) are left out.
        const int codeKey = m_plan.sources.isEmpty() ? -1 : m_plan.sources.first().codeKey;
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            if (codeKey >= 0 && m_goodsKnown && !m_lookups.goods(m_groups.key(g).texts[std::size_t(codeKey)]))
                continue;
            if (!m_plan.keep || m_plan.keep(m_groups.view(g)))
                rows.push_back(std::uint32_t(g));
        }
        if (m_plan.orderByKey >= 0)
            orderByText(rows, std::size_t(m_plan.orderByKey));
        if (m_plan.goodsNames && codeKey >= 0)
            nameGoods(rows, std::size_t(codeKey));
        const int width = int(m_plan.columns.size());
        const std::size_t count = rows.size();
        std::vector<AnalysisResult::Column> columns(static_cast<std::size_t>(width));
        for (int c = 0; c < width; ++c) {
            AnalysisResult::Column &column = columns[std::size_t(c)];
            column.field = m_plan.fields.value(c);
            column.text = m_plan.textColumns.value(c);
            if (column.text)
                column.ids.resize(count);
            else
                column.numbers.resize(count);
        }
        // Many rows are made in two halves on two threads (no rule makes a new text by now).
        std::vector<Share> shares(count < 16384 ? 1 : 2);
        const std::size_t half = count / shares.size();
        std::thread second;
        std::exception_ptr secondError;
        if (shares.size() == 2) {
            try {
                second = std::thread([&] {
                    try {
                        makeRows(rows, half, count, columns, shares[1]);
                    } catch (...) {
                        secondError = std::current_exception();
                    }
                });
            } catch (const std::system_error &) {
                shares.resize(1); // no second thread to be had
            }
        }
        if (second.joinable()) {
            struct Join
            {
                std::thread &thread;
                ~Join() { thread.join(); }
            } join{second};
            makeRows(rows, 0, half, columns, shares[0]);
        } else {
            makeRows(rows, 0, count, columns, shares[0]);
        }
        if (secondError)
            std::rethrow_exception(secondError);
        std::vector<std::uint64_t> &shown = shares[0].shown;
        for (std::size_t p = 1; p < shares.size(); ++p) {
            if (shown.size() < shares[p].shown.size())
                shown.resize(shares[p].shown.size(), 0);
            for (std::size_t w = 0; w < shares[p].shown.size(); ++w)
                shown[w] |= shares[p].shown[w];
        }
        for (int c = 0; c < width; ++c)
            for (const Share &share : shares)
                columns[std::size_t(c)].total += share.totals[std::size_t(c)];
        auto strings = std::make_shared<std::vector<QString>>(m_interner.size());
        for (std::size_t word = 0; word < shown.size(); ++word)
            for (std::uint64_t bits = shown[word]; bits; bits &= bits - 1) {
                const std::uint32_t id = std::uint32_t(word * 64 + std::size_t(__builtin_ctzll(bits)));
                if (id != 0)
                    (*strings)[id] = m_interner.string(id);
            }
        return std::make_shared<AnalysisResult>(std::move(columns), strings, int(rows.size()));
    }

    // The names of the rows' goods made string ids before the cells are made, so that making
    // them adds no text. A batch at a time: each name's slot is asked for before the first of
    // them is looked up.
    void nameGoods(const std::vector<std::uint32_t> &rows, std::size_t codeKey)
    {
        constexpr std::size_t kBatch = 64;
        std::array<const Lookups::Goods *, kBatch> goods;
        std::array<std::uint64_t, kBatch> hashes;
        m_interner.reserve(m_interner.size() + rows.size());
        for (std::size_t from = 0; from < rows.size(); from += kBatch) {
            const std::size_t n = std::min(kBatch, rows.size() - from);
            for (std::size_t i = 0; i < n; ++i) {
                const Lookups::Goods *g = m_lookups.goods(m_groups.key(rows[from + i]).texts[codeKey]);
                goods[i] = g && !g->nameNull && !g->name ? g : nullptr;
                if (goods[i]) {
                    hashes[i] = hashBytes(m_lookups.name(*g));
                    m_interner.prefetchSlot(hashes[i]);
                }
            }
            for (std::size_t i = 0; i < n; ++i)
                if (goods[i] && !goods[i]->name) // a goods may come twice in a batch
                    goods[i]->name = m_interner.intern(m_lookups.name(*goods[i]), hashes[i]);
        }
    }

    // The rows in the order of their key's text, byte by byte. Each row's first 16 bytes go
    // beside it as two numbers that compare the same way, so most comparisons touch neither the
    // group nor the text; only rows equal in those look further.
    void orderByText(std::vector<std::uint32_t> &rows, std::size_t k) const
    {
        struct Sorted
        {
            std::uint64_t head, next;
            std::uint32_t row;
        };
        auto word = [](std::string_view s, std::size_t from) {
            std::uint64_t w = 0;
            for (std::size_t i = 0; i < 8; ++i)
                w = (w << 8) | (from + i < s.size() ? std::uint8_t(s[from + i]) : 0u);
            return w;
        };
        std::vector<Sorted> sorted;
        sorted.reserve(rows.size());
        for (std::uint32_t r : rows) {
            const std::string_view s = m_interner.bytes(m_groups.key(r).texts[k]);
            sorted.push_back({word(s, 0), word(s, 8), r});
        }
        // Rows of the same text stay in the order they came (the rows are in ascending order).
        std::sort(sorted.begin(), sorted.end(), [&](const Sorted &a, const Sorted &b) {
            if (a.head != b.head)
                return a.head < b.head;
            if (a.next != b.next)
                return a.next < b.next;
            const int c = m_interner.bytes(m_groups.key(a.row).texts[k]).compare(m_interner.bytes(m_groups.key(b.row).texts[k]));
            return c != 0 ? c < 0 : a.row < b.row;
        });
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = sorted[i].row;
    }

    // What one thread of make() made besides the cells.
    struct Share
    {
        std::vector<std::uint64_t> shown; // a bit per string id a row shows
        std::vector<Exact> totals;        // per column
    };

    // The cells of rows [begin, end) into the columns, which are sized for all rows.
    void makeRows(const std::vector<std::uint32_t> &rows, std::size_t begin, std::size_t end,
                  std::vector<AnalysisResult::Column> &columns, Share &share) const
    {
        const int width = int(columns.size());
        share.totals.assign(std::size_t(width), Exact());
        // The rows keep the interner's ids; which of them the rows show is marked in a few bits
        // (a lookup table of one number per text would leave the cache), and only those texts
        // are made QStrings, once, at the end.
        std::vector<std::uint64_t> &shown = share.shown;
        shown.assign((m_interner.size() + 63) / 64 + 1, 0);
        auto pool = [&](std::uint32_t id) {
            if (id / 64 >= shown.size())
                shown.resize(std::size_t(id / 64) + 1024, 0); // a text made after the bits were sized
            shown[id / 64] |= std::uint64_t(1) << (id % 64);
            return id;
        };
        std::vector<Cell> cells(static_cast<std::size_t>(width));
        // The goods of the rows a little ahead are fetched while this row is made: first where
        // their index lies, then, once that has come, the goods themselves.
        const int codeKey = m_plan.sources.isEmpty() ? -1 : m_plan.sources.first().codeKey;
        const std::vector<std::int32_t> &goodsIndex = m_lookups.goodsIndex;
        auto codeOf = [&](std::size_t i) { return m_groups.key(rows[i]).texts[std::size_t(codeKey)]; };
        for (std::size_t i = begin; i < end; ++i) {
            if (codeKey >= 0) {
                if (i + 16 < end && codeOf(i + 16) < goodsIndex.size())
                    prefetch(&goodsIndex[codeOf(i + 16)]);
                if (i + 8 < end && codeOf(i + 8) < goodsIndex.size() && goodsIndex[codeOf(i + 8)] >= 0)
                    prefetch(&m_lookups.goodsRows[std::size_t(goodsIndex[codeOf(i + 8)])]);
            }
            const GroupView v = m_groups.view(rows[i]);
            for (int c = 0; c < width; ++c) {
                const Cell cell = m_plan.columns.at(c)(v, m_lookups, cells.data());
                cells[std::size_t(c)] = cell;
                AnalysisResult::Column &out = columns[std::size_t(c)];
                if (out.text) {
                    out.ids[i] = cell.kind == Cell::Text ? pool(cell.id) : 0;
                } else if (cell.kind == Cell::Number) {
                    out.numbers[i] = cell.value.toDouble();
                    share.totals[std::size_t(c)] += cell.value;
                } else {
                    out.numbers[i] = std::numeric_limits<double>::quiet_NaN();
                }
            }
        }
    }

private:
    const AnalysisPlan &m_plan;
    const Groups &m_groups;
    Interner &m_interner;
    const Lookups &m_lookups;
    bool m_goodsKnown;
};

} // namespace

std::shared_ptr<AnalysisResult> makeResult(const AnalysisPlan &plan, const Groups &groups, Interner &interner, const Lookups &lookups, bool goodsKnown)
{
    return ResultMaker(plan, groups, interner, lookups, goodsKnown).make();
}

} // namespace tavomi::reports::tables
