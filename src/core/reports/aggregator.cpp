#include "reports/aggregator.h"

#include "common/session.h"
#include "reports/line_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace tavomi::reports {

namespace {

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A word at a time, each word mixed in: codes that differ in their last digit spread over the
// whole table.
std::uint64_t hashBytes(std::string_view s)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = mix(h ^ w);
    }
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    return mix(h ^ w ^ (std::uint64_t(s.size() - i) << 56));
}

// Every distinct text met, numbered from 1 (0 is NULL), kept once as UTF-8.
class Interner
{
public:
    Interner()
    {
        m_starts.push_back(0);
        m_starts.push_back(0);
        m_slots.assign(1024, {});
    }

    std::uint32_t size() const { return std::uint32_t(m_starts.size() - 1); }

    std::uint32_t intern(std::string_view s)
    {
        const std::uint64_t h = hashBytes(s);
        const std::uint32_t tag = std::uint32_t(h >> 32);
        std::size_t i = h & (m_slots.size() - 1);
        while (const std::uint32_t id = m_slots[i].id) {
            const Slot &slot = m_slots[i];
            if (slot.tag == tag && slot.size == s.size() && std::memcmp(m_arena.data() + slot.start, s.data(), s.size()) == 0)
                return id;
            i = (i + 1) & (m_slots.size() - 1);
        }
        const std::size_t start = m_arena.size();
        m_arena.append(s);
        m_starts.push_back(m_arena.size());
        const std::uint32_t id = size() - 1;
        m_slots[i] = {id, tag, std::uint32_t(s.size()), start};
        if (std::size_t(id) * 2 > m_slots.size())
            grow();
        return id;
    }
    std::string_view bytes(std::uint32_t id) const
    {
        return std::string_view(m_arena.data() + m_starts[id], m_starts[id + 1] - m_starts[id]);
    }
    QString string(std::uint32_t id) const
    {
        const std::string_view b = bytes(id);
        return QString::fromUtf8(b.data(), qsizetype(b.size()));
    }

private:
    // Where the text lies beside its id: a probe compares it without another look-up.
    struct Slot
    {
        std::uint32_t id = 0;
        std::uint32_t tag = 0;
        std::uint32_t size = 0;
        std::size_t start = 0;
    };

    void grow()
    {
        std::vector<Slot> table(m_slots.size() * 2);
        for (const Slot &slot : m_slots) {
            if (!slot.id)
                continue;
            std::size_t i = hashBytes(bytes(slot.id)) & (table.size() - 1);
            while (table[i].id)
                i = (i + 1) & (table.size() - 1);
            table[i] = slot;
        }
        m_slots.swap(table);
    }

    std::string m_arena;
    std::vector<std::size_t> m_starts; // id → start; id 0 (NULL) is empty
    std::vector<Slot> m_slots;
};

struct Key
{
    std::array<std::uint32_t, kMaxTextKeys> texts{};
    std::int64_t number = 0;
    bool numberNull = false;

    bool operator==(const Key &o) const
    {
        return texts[0] == o.texts[0] && texts[1] == o.texts[1] && texts[2] == o.texts[2] && texts[3] == o.texts[3] &&
            number == o.number && numberNull == o.numberNull;
    }
    std::uint64_t hash() const
    {
        const std::uint64_t a = texts[0] | (std::uint64_t(texts[1]) << 32);
        const std::uint64_t b = texts[2] | (std::uint64_t(texts[3]) << 32);
        return mix(a * 0x9e3779b97f4a7c15ULL ^ b * 0xc2b2ae3d27d4eb4fULL ^ std::uint64_t(number) * 0x165667b19e3779f9ULL ^ numberNull);
    }
};

std::int64_t keyUnits(Exact v)
{
    const __int128 u = v.units();
    if (u > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (u < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(u);
}

// Groups by key, each with its sums: a flat open-addressed table of group numbers.
class Groups
{
public:
    explicit Groups(int width)
        : m_width(std::size_t(std::max(width, 1)))
    {
        m_table.assign(1024, Slot{});
    }

    std::size_t size() const { return m_keys.size(); }
    const Key &key(std::size_t g) const { return m_keys[g]; }
    Exact *sums(std::size_t g) { return &m_sums[g * m_width]; }
    const Exact *sums(std::size_t g) const { return &m_sums[g * m_width]; }
    std::uint32_t &filled(std::size_t g) { return m_filled[g]; }
    std::uint32_t filled(std::size_t g) const { return m_filled[g]; }

    // The group's number, made when create is true; npos when absent.
    std::size_t find(const Key &k, bool create)
    {
        const std::uint64_t h = k.hash();
        const std::uint32_t tag = std::uint32_t(h >> 32);
        std::size_t i = h & (m_table.size() - 1);
        while (std::uint32_t g = m_table[i].group) {
            if (m_table[i].tag == tag && m_keys[g - 1] == k)
                return g - 1;
            i = (i + 1) & (m_table.size() - 1);
        }
        if (!create)
            return npos;
        m_keys.push_back(k);
        m_sums.resize(m_sums.size() + m_width);
        m_filled.push_back(0);
        m_table[i] = {std::uint32_t(m_keys.size()), tag};
        if (m_keys.size() * 2 > m_table.size())
            grow();
        return m_keys.size() - 1;
    }

    static constexpr std::size_t npos = std::size_t(-1);

private:
    void grow()
    {
        std::vector<Slot> table(m_table.size() * 2);
        for (const Slot &slot : m_table) {
            if (!slot.group)
                continue;
            std::size_t i = m_keys[slot.group - 1].hash() & (table.size() - 1);
            while (table[i].group)
                i = (i + 1) & (table.size() - 1);
            table[i] = slot;
        }
        m_table.swap(table);
    }

    // A group's number (from 1; 0 is an empty slot) and the high half of its key's hash.
    struct Slot
    {
        std::uint32_t group = 0;
        std::uint32_t tag = 0;
    };

    std::size_t m_width;
    std::vector<Slot> m_table;
    std::vector<Key> m_keys;
    std::vector<Exact> m_sums;
    std::vector<std::uint32_t> m_filled;
};

// The texts of a column as ids. A text equal to the row before's (the lines of one bill share
// their customer), or to the last one met beside the same goods code (a goods' name), is not
// looked up again.
class TextColumn
{
public:
    std::uint32_t id(Interner &interner, const LineStream &lines, int column, std::uint32_t code = 0)
    {
        if (lines.isNull(column))
            return 0;
        const std::string_view s = lines.text(column);
        if (m_last != 0 && interner.bytes(m_last) == s)
            return m_last;
        if (code != 0 && code < m_byCode.size() && m_byCode[code] != 0 && interner.bytes(m_byCode[code]) == s)
            return m_last = m_byCode[code];
        m_last = interner.intern(s);
        if (code != 0) {
            if (m_byCode.size() <= code)
                m_byCode.resize(std::max<std::size_t>(code + 1, m_byCode.size() * 2), 0);
            m_byCode[code] = m_last;
        }
        return m_last;
    }

private:
    std::uint32_t m_last = 0;
    std::vector<std::uint32_t> m_byCode;
};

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
    void loadGoods()
    {
        m_goodsLoaded = true;
        std::unique_ptr<LineStream> goods = openLines(m_session, {QStringLiteral("select 编码,单位,品名 from 商品"), {}});
        m_lookups.intern = [this](std::string_view s) { return m_interner.intern(s); };
        std::string &texts = m_lookups.goodsTexts;
        while (goods->next()) {
            if (goods->isNull(0))
                continue;
            const std::uint32_t code = m_interner.intern(goods->text(0));
            if (m_lookups.goodsIndex.size() <= code)
                m_lookups.goodsIndex.resize(std::max<std::size_t>(std::size_t(code) + 1, m_lookups.goodsIndex.size() * 2), -1);
            if (m_lookups.goodsIndex[code] >= 0)
                continue; // the first row of a code
            Lookups::Goods g;
            g.unitNull = goods->isNull(1);
            g.unitAt = texts.size();
            texts.append(goods->text(1));
            g.unitSize = texts.size() - g.unitAt;
            g.nameNull = goods->isNull(2);
            g.nameAt = texts.size();
            texts.append(goods->text(2));
            g.nameSize = texts.size() - g.nameAt;
            m_lookups.goodsIndex[code] = std::int32_t(m_lookups.goodsRows.size());
            m_lookups.goodsRows.push_back(g);
        }
    }

    // Σ金额 and Σ数量 of every audited receipt line per goods name, whatever its date.
    void loadWeighted()
    {
        std::unique_ptr<LineStream> lines = openLines(
            m_session, {QStringLiteral("select l.品名,l.数量,l.金额 from 进货主 m join 进货子 l on l.单号=m.单号 where m.审核标志=1"), {}});
        TextColumn names;
        std::vector<Lookups::Weighted> sums;
        std::vector<std::int32_t> &index = m_lookups.weightedIndex;
        while (lines->next()) {
            if (lines->isNull(0))
                continue;
            const std::uint32_t name = names.id(m_interner, *lines, 0);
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
        // The goods are read once, when the first line that needs them has come (an analysis
        // without lines reads none), or before the stream when the stream holds the connection.
        std::unique_ptr<LineStream> lines;
        bool pending = false;
        if (source.codeKey >= 0 && !m_goodsLoaded && !readsBesideStream(m_session))
            loadGoods();
        lines = openLines(m_session, source.lines);
        if (source.codeKey >= 0 && !m_goodsLoaded) {
            if (!lines->next())
                return;
            pending = true;
            loadGoods();
        }
        std::array<TextColumn, kMaxTextKeys> texts;
        TextColumn sideTexts;
        const int values = source.texts + (source.numberKey ? 1 : 0);
        const int sideColumn = values + int(source.into.size());
        const bool side = makesGroups && !m_plan.sideCategory.isEmpty() && &source == &m_plan.sources.first();
        Key key;
        std::uint32_t lastCode = 0;
        bool lastKnown = false;
        while (pending || lines->next()) {
            pending = false;
            // The code first: the other texts are remembered beside it.
            std::uint32_t code = 0;
            if (source.codeKey >= 0) {
                code = texts[std::size_t(source.codeKey)].id(m_interner, *lines, source.codeKey);
                key.texts[std::size_t(source.codeKey)] = code;
                if (code != lastCode) {
                    lastCode = code;
                    lastKnown = m_lookups.goods(code) != nullptr;
                }
                if (!lastKnown)
                    continue;
            }
            for (int i = 0; i < source.texts; ++i)
                if (i != source.codeKey)
                    key.texts[std::size_t(i)] = texts[std::size_t(i)].id(m_interner, *lines, i, code);
            if (source.numberKey) {
                Exact cost;
                key.numberNull = !lines->number(source.texts, cost);
                key.number = key.numberNull ? 0 : keyUnits(cost);
            }
            const std::size_t g = groups.find(key, true);
            Exact *sums = groups.sums(g);
            std::uint32_t &filled = groups.filled(g);
            for (int v = 0; v < source.into.size(); ++v) {
                Exact x;
                if (!lines->number(values + v, x))
                    continue;
                const int slot = source.into.at(v);
                sums[slot] += x;
                filled |= 1u << slot;
            }
            if (side)
                addSide(sideTexts.id(m_interner, *lines, sideColumn), *lines, source, values);
        }
    }

    void addSide(std::uint32_t category, const LineStream &lines, const LineSource &source, int values)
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
            if (column >= 0 && lines.number(values + column, x))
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
        std::vector<std::uint32_t> rows;
        rows.reserve(m_groups.size());
        for (std::size_t g = 0; g < m_groups.size(); ++g)
            if (!m_plan.keep || m_plan.keep(view(g)))
                rows.push_back(std::uint32_t(g));
        if (m_plan.orderByKey >= 0) {
            const std::size_t k = std::size_t(m_plan.orderByKey);
            std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
                return m_interner.bytes(m_groups.key(a).texts[k]) < m_interner.bytes(m_groups.key(b).texts[k]);
            });
        }
        const int width = int(m_plan.columns.size());
        std::vector<AnalysisResult::Column> columns(static_cast<std::size_t>(width));
        for (int c = 0; c < width; ++c) {
            columns[std::size_t(c)].field = m_plan.fields.value(c);
            columns[std::size_t(c)].text = m_plan.textColumns.value(c);
            if (columns[std::size_t(c)].text)
                columns[std::size_t(c)].ids.reserve(rows.size());
            else
                columns[std::size_t(c)].numbers.reserve(rows.size());
        }
        // The result's own pool: only the texts its rows show, each made a QString once.
        auto strings = std::make_shared<std::vector<QString>>(1);
        std::vector<std::uint32_t> pooled(m_interner.size(), 0);
        auto pool = [&](std::uint32_t id) {
            if (id == 0)
                return 0u;
            if (id >= pooled.size())
                pooled.resize(std::size_t(id) + 1024, 0); // a goods' unit or name met for the first time
            if (!pooled[id]) {
                pooled[id] = std::uint32_t(strings->size());
                strings->push_back(m_interner.string(id));
            }
            return pooled[id];
        };
        std::vector<Cell> cells(static_cast<std::size_t>(width));
        for (std::uint32_t g : rows) {
            const GroupView v = view(g);
            for (int c = 0; c < width; ++c) {
                const Cell cell = m_plan.columns.at(c)(v, m_lookups, cells.data());
                cells[std::size_t(c)] = cell;
                AnalysisResult::Column &out = columns[std::size_t(c)];
                if (out.text) {
                    out.ids.push_back(cell.kind == Cell::Text ? pool(cell.id) : 0);
                } else if (cell.kind == Cell::Number) {
                    out.numbers.push_back(cell.value.toDouble());
                    out.total += cell.value;
                } else {
                    out.numbers.push_back(std::numeric_limits<double>::quiet_NaN());
                }
            }
        }
        strings->shrink_to_fit();
        auto out = std::make_shared<AnalysisResult>(std::move(columns), strings, int(rows.size()));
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

    GroupView view(std::size_t g) const
    {
        const Key &k = m_groups.key(g);
        return GroupView{k.texts.data(), k.numberNull, Exact::fromUnits(k.number), m_groups.sums(g), m_groups.filled(g)};
    }

    Session &m_session;
    const AnalysisPlan &m_plan;
    Interner m_interner;
    Lookups m_lookups;
    Groups m_groups;
    bool m_goodsLoaded = false;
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

std::uint32_t Lookups::goodsUnit(std::uint32_t code) const
{
    const Goods *g = goods(code);
    if (!g || g->unitNull)
        return 0;
    if (!g->unit)
        g->unit = intern(std::string_view(goodsTexts.data() + g->unitAt, g->unitSize));
    return g->unit;
}

std::uint32_t Lookups::goodsName(std::uint32_t code) const
{
    const Goods *g = goods(code);
    if (!g || g->nameNull)
        return 0;
    if (!g->name)
        g->name = intern(std::string_view(goodsTexts.data() + g->nameAt, g->nameSize));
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
