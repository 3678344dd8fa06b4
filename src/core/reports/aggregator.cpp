#include "reports/aggregator.h"

#include "common/session.h"
#include "reports/goods_read.h"
#include "reports/group_tables.h"
#include "reports/line_batch.h"
#include "reports/line_stream.h"
#include "reports/result_rows.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace tavomi::reports {

namespace {

using namespace tables;

class Aggregation
{
public:
    Aggregation(Session &session, const AnalysisPlan &plan)
        : m_session(session)
        , m_plan(plan)
        , m_groups(slotCount(plan))
    {
    }

    AnalysisResultPtr run()
    {
        if (m_plan.weightedPrices)
            loadWeighted();
        std::vector<std::pair<const LineSource *, Groups>> beside;
        for (const LineSource &source : m_plan.sources) {
            if (source.match.isEmpty()) {
                read(source, m_groups, true);
            } else {
                beside.emplace_back(&source, Groups(slotCount(m_plan)));
                read(source, beside.back().second, false);
            }
        }
        for (auto &[source, groups] : beside)
            addBeside(*source, groups);
        takeGoods();
        return result();
    }

private:
    static int slotCount(const AnalysisPlan &plan)
    {
        int n = 0;
        for (const LineSource &s : plan.sources)
            for (int slot : s.into)
                n = std::max(n, slot + 1);
        return n;
    }
    // The goods read on the session's connection. linesRead: every line has been added up, so
    // only goods whose code a line had are looked up.
    void loadGoods(bool linesRead) { indexGoods(goodsOf(m_session, m_plan.goodsNames), linesRead); }

    // Once every line has been added up: the goods read ahead, or else read now if lines
    // needed them.
    void takeGoods()
    {
        if (m_goodsAhead) {
            std::unique_ptr<GoodsAhead> ahead = std::move(m_goodsAhead);
            indexGoods(ahead->take(), true);
        } else if (m_goodsWanted && !m_goodsLoaded) {
            loadGoods(true);
        }
    }

    void indexGoods(GoodsReadPtr read, bool linesRead)
    {
        m_goodsLoaded = true;
        m_lookups.intern = [this](std::string_view s) { return m_interner.intern(s); };
        tables::indexGoods(std::move(read), m_interner, m_lookups, linesRead ? GoodsCodes::Known : GoodsCodes::All);
    }

    // Σ金额 and Σ数量 of every audited receipt line per goods name, whatever its date.
    void loadWeighted()
    {
        std::unique_ptr<LineStream> lines = openLines(
            m_session, {QStringLiteral("select l.品名,l.数量,l.金额 from 进货主 m join 进货子 l on l.单号=m.单号 where m.审核标志=1"), {}});
        std::uint32_t name = 0; // the lines of one receipt often repeat a goods
        std::vector<Lookups::Weighted> sums;
        std::vector<std::int32_t> &index = m_lookups.weightedIndex;
        while (lines->next()) {
            if (lines->isNull(0))
                continue;
            const std::string_view text = lines->text(0);
            if (!name || m_interner.bytes(name) != text)
                name = m_interner.intern(text);
            if (index.size() <= name)
                index.resize(std::size_t(name) + 1, -1);
            if (index[name] < 0) {
                index[name] = std::int32_t(sums.size());
                sums.push_back({});
            }
            Lookups::Weighted &w = sums[std::size_t(index[name])];
            Exact v;
            if (lines->number(1, v))
                w.quantity += v;
            if (lines->number(2, v))
                w.amount += v;
        }
        m_lookups.weightedRows = std::move(sums);
    }

    void read(const LineSource &source, Groups &groups, bool makesGroups)
    {
        // The goods are read once, and only when lines that need them have come (a range
        // without lines reads none). Mostly they are needed only for the rows: they are read
        // beside the lines where the engine can, else after them, and the groups of goods no
        // longer in 商品 are left out at the end. Lines that add to a side total are left out one
        // by one as they come, so there the goods come first: before the stream when the stream
        // holds the connection.
        const bool side = makesGroups && !m_plan.sideCategory.isEmpty() && &source == &m_plan.sources.first();
        if (side && source.codeKey >= 0 && !m_goodsLoaded && !readsBesideStream(m_session)) {
            if (!m_session.exists(QStringLiteral("select 1 from (%1) x limit 1").arg(source.lines.sql), source.lines.values))
                return;
            loadGoods(false);
        }
        std::unique_ptr<LineStream> lines = openLines(m_session, source.lines);
        const int values = source.texts + (source.numberKey ? 1 : 0);
        QList<int> textColumns, numberColumns;
        for (int i = 0; i < source.texts; ++i)
            textColumns << i;
        if (side)
            textColumns << values + int(source.into.size());
        if (source.numberKey)
            numberColumns << source.texts;
        for (int v = 0; v < source.into.size(); ++v)
            numberColumns << values + v;
        const int firstValue = source.numberKey ? 1 : 0;

        // A batch at a time, each step over all its lines before the next step: the memory
        // each line needs (a text's slot and bytes, a group's slot, key and sums) is asked for a
        // step ahead, so the lines wait for it together rather than one after the other.
        BatchReader reader(*lines, textColumns, numberColumns);
        const int width = int(textColumns.size());
        std::vector<std::uint32_t> ids(std::size_t(LineBatch::kRows * std::max(width, 1)));
        std::vector<std::uint64_t> textHashes(ids.size());
        std::array<std::uint32_t, kMaxTextKeys + 1> carried{}; // the keys and the side column
        std::array<Key, LineBatch::kRows> keys;
        std::array<std::uint64_t, LineBatch::kRows> hashes;
        std::array<bool, LineBatch::kRows> counted;
        while (const LineBatch *next = reader.next()) {
            const LineBatch &batch = *next;
            if (source.codeKey >= 0 && !m_goodsLoaded && !m_goodsWanted) {
                // The first lines that need the goods have come. On SQLite they are read on a
                // connection of their own while the lines are added up.
                m_goodsWanted = true;
                if (side)
                    loadGoods(false);
                else
                    m_goodsAhead = GoodsAhead::start(m_session, m_plan.goodsNames);
            }
            const int n = batch.rows();
            // The texts are hashed here rather than as they are read: the thread reading ahead
            // is the slower one.
            for (int r = 0; r < n; ++r)
                for (int t = 0; t < width; ++t)
                    if (batch.state(r, t) == LineBatch::Text::New) {
                        const std::uint64_t h = hashBytes(batch.text(r, t));
                        textHashes[std::size_t(r * width + t)] = h;
                        m_interner.prefetchSlot(h);
                    }
            for (int r = 0; r < n; ++r)
                for (int t = 0; t < width; ++t)
                    if (batch.state(r, t) == LineBatch::Text::New)
                        m_interner.prefetchText(textHashes[std::size_t(r * width + t)]);
            for (int r = 0; r < n; ++r) {
                std::uint32_t *row = &ids[std::size_t(r * width)];
                for (int t = 0; t < width; ++t) {
                    switch (batch.state(r, t)) {
                    case LineBatch::Text::Null: row[t] = 0; break;
                    case LineBatch::Text::Same: row[t] = r > 0 ? row[t - width] : carried[std::size_t(t)]; break;
                    case LineBatch::Text::New: row[t] = m_interner.intern(batch.text(r, t), textHashes[std::size_t(r * width + t)]); break;
                    }
                }
                if (source.codeKey >= 0 && row[source.codeKey] < m_lookups.goodsIndex.size())
                    prefetch(&m_lookups.goodsIndex[row[source.codeKey]]);
                if (r == n - 1)
                    std::copy(row, row + width, carried.begin());
            }
            for (int r = 0; r < n; ++r) {
                const std::uint32_t *row = &ids[std::size_t(r * width)];
                // Lines of goods no longer in 商品 are left out (here once the goods are known).
                counted[r] = source.codeKey < 0 || !m_goodsLoaded || m_lookups.goods(row[source.codeKey]) != nullptr;
                if (!counted[r])
                    continue;
                Key &key = keys[std::size_t(r)];
                for (int i = 0; i < source.texts; ++i)
                    key.texts[std::size_t(i)] = row[i];
                if (source.numberKey) {
                    Exact cost;
                    key.numberNull = !batch.number(r, 0, cost);
                    key.number = key.numberNull ? 0 : keyUnits(cost);
                }
                hashes[std::size_t(r)] = key.hash();
                groups.prefetchSlot(hashes[std::size_t(r)]);
            }
            for (int r = 0; r < n; ++r)
                if (counted[r])
                    groups.prefetchGroup(hashes[std::size_t(r)]);
            for (int r = 0; r < n; ++r) {
                if (!counted[r])
                    continue;
                const std::size_t g = groups.find(keys[std::size_t(r)], hashes[std::size_t(r)], true);
                Exact *sums = groups.sums(g);
                std::uint32_t &filled = groups.filled(g);
                for (int v = 0; v < source.into.size(); ++v) {
                    Exact x;
                    if (!batch.number(r, firstValue + v, x))
                        continue;
                    const int slot = source.into.at(v);
                    sums[slot] += x;
                    filled |= 1u << slot;
                }
                if (side)
                    addSide(ids[std::size_t(r * width + width - 1)], batch, r, source, firstValue);
            }
        }
    }

    void addSide(std::uint32_t category, const LineBatch &batch, int row, const LineSource &source, int firstValue)
    {
        if (m_sideIndex.size() <= category)
            m_sideIndex.resize(std::size_t(category) + 1, -1);
        if (m_sideIndex[category] < 0) {
            m_sideIndex[category] = std::int32_t(m_sideIds.size());
            m_sideIds.push_back(category);
            m_sideSums.emplace_back(std::size_t(m_plan.sideSlots.size()));
        }
        std::vector<Exact> &sums = m_sideSums[std::size_t(m_sideIndex[category])];
        for (int i = 0; i < m_plan.sideSlots.size(); ++i) {
            const int column = int(source.into.indexOf(m_plan.sideSlots.at(i)));
            Exact x;
            if (column >= 0 && batch.number(row, firstValue + column, x))
                sums[std::size_t(i)] += x;
        }
    }

    void addBeside(const LineSource &source, Groups &beside)
    {
        Key probe;
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            const Key &k = m_groups.key(g);
            for (int i = 0; i < source.match.size(); ++i)
                probe.texts[std::size_t(i)] = k.texts[std::size_t(source.match.at(i))];
            const std::size_t b = beside.find(probe, false);
            if (b == Groups::npos)
                continue;
            for (int slot : source.into) {
                if (!((beside.filled(b) >> slot) & 1u))
                    continue;
                m_groups.sums(g)[slot] += beside.sums(b)[slot];
                m_groups.filled(g) |= 1u << slot;
            }
        }
    }

    AnalysisResultPtr result()
    {
        std::shared_ptr<AnalysisResult> out = makeResult(m_plan, m_groups, m_interner, m_lookups, m_goodsLoaded);
        if (!m_plan.sideCategory.isEmpty()) {
            AnalysisResult::Side side;
            side.category = m_plan.sideCategory;
            for (std::size_t i = 0; i < m_sideIds.size(); ++i) {
                side.names.push_back(m_sideIds[i] ? m_interner.string(m_sideIds[i]) : QString());
                side.sums.push_back(m_sideSums[i]);
            }
            out->setSide(std::move(side));
        }
        return out;
    }

    Session &m_session;
    const AnalysisPlan &m_plan;
    Interner m_interner;
    Lookups m_lookups;
    Groups m_groups;
    bool m_goodsLoaded = false;
    bool m_goodsWanted = false; // lines that need the goods have come
    std::unique_ptr<GoodsAhead> m_goodsAhead; // the goods being read on a thread of their own
    std::vector<std::int32_t> m_sideIndex;
    std::vector<std::uint32_t> m_sideIds;
    std::vector<std::vector<Exact>> m_sideSums;
};

} // namespace

const Lookups::Goods *Lookups::goods(std::uint32_t code) const
{
    if (code >= goodsIndex.size() || goodsIndex[code] < 0)
        return nullptr;
    return &goodsRows[std::size_t(goodsIndex[code])];
}

std::string_view Lookups::name(const Goods &g) const
{
    return std::string_view(goodsRead->texts.data() + g.nameAt, g.nameSize);
}

std::uint32_t Lookups::goodsUnit(std::uint32_t code) const
{
    const Goods *g = goods(code);
    return g ? g->unit : 0;
}

std::uint32_t Lookups::goodsName(std::uint32_t code) const
{
    const Goods *g = goods(code);
    if (!g || g->nameNull)
        return 0;
    if (!g->name)
        g->name = intern(name(*g));
    return g->name;
}

const Lookups::Weighted *Lookups::weighted(std::uint32_t name) const
{
    if (name >= weightedIndex.size() || weightedIndex[name] < 0)
        return nullptr;
    const Weighted &w = weightedRows[std::size_t(weightedIndex[name])];
    return w.quantity.isZero() ? nullptr : &w;
}

AnalysisResultPtr aggregate(Session &session, const AnalysisPlan &plan)
{
    return Aggregation(session, plan).run();
}

namespace rule {

ColumnRule keyText(int key)
{
    return [key](const GroupView &g, const Lookups &, const Cell *) { return Cell::text(g.keys[key]); };
}

ColumnRule goodsUnit(int codeKey)
{
    return [codeKey](const GroupView &g, const Lookups &l, const Cell *) { return Cell::text(l.goodsUnit(g.keys[codeKey])); };
}

ColumnRule goodsName(int codeKey)
{
    return [codeKey](const GroupView &g, const Lookups &l, const Cell *) { return Cell::text(l.goodsName(g.keys[codeKey])); };
}

ColumnRule sum(int slot)
{
    return [slot](const GroupView &g, const Lookups &, const Cell *) { return g.sum(slot); };
}

} // namespace rule

} // namespace tavomi::reports
