#pragma once

// The tables an analysis adds up in: every distinct text once, and the groups with their sums.
// Used by the aggregator only. Both take a key's hash computed ahead, and can fetch a key's slot
// into the cache ahead of its turn: reading a batch of lines, the aggregator asks for the slots
// of all of them before it looks at the first, so the memory waits overlap instead of adding up.

#include "reports/aggregator.h"
#include "reports/large_pages.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tavomi::reports::tables {

inline void prefetch(const void *p)
{
    __builtin_prefetch(p);
}

inline std::uint64_t mix(std::uint64_t h)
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
inline std::uint64_t hashBytes(std::string_view s)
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

    std::uint32_t intern(std::string_view s) { return intern(s, hashBytes(s)); }
    // h: hashBytes(s).
    std::uint32_t intern(std::string_view s, std::uint64_t h)
    {
        const std::size_t i = slotOf(s, h);
        if (const std::uint32_t id = m_slots[i].id)
            return id;
        const std::size_t start = m_arena.size();
        m_arena.insert(m_arena.end(), s.begin(), s.end());
        m_starts.push_back(m_arena.size());
        const std::uint32_t id = size() - 1;
        m_slots[i] = {id, std::uint32_t(h >> 32), std::uint32_t(s.size()), std::uint32_t(h), start};
        if (std::size_t(id) * 2 > m_slots.size())
            grow();
        return id;
    }
    // The text's id, or 0 when it was never met. h: hashBytes(s).
    std::uint32_t find(std::string_view s, std::uint64_t h) const { return m_slots[slotOf(s, h)].id; }
    // Room for this many texts in all, and for moreBytes of new texts, without the table
    // growing on the way.
    void reserve(std::size_t texts, std::size_t moreBytes = 0)
    {
        m_starts.reserve(texts + 2);
        m_arena.reserve(m_arena.size() + moreBytes);
        std::size_t wanted = m_slots.size();
        while (texts * 2 > wanted)
            wanted *= 2;
        if (wanted != m_slots.size())
            rehash(wanted);
    }

    // The slot a text of this hash is looked for first.
    void prefetchSlot(std::uint64_t h) const { prefetch(&m_slots[h & (m_slots.size() - 1)]); }
    // Once the slot has come: the bytes of the text it holds, when its hash looks the same.
    void prefetchText(std::uint64_t h) const
    {
        const Slot &slot = m_slots[h & (m_slots.size() - 1)];
        if (slot.id && slot.tag == std::uint32_t(h >> 32)) {
            prefetch(m_arena.data() + slot.start);
            prefetch(m_arena.data() + slot.start + slot.size - 1);
        }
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
    // Where the text lies beside its id: a probe compares it without another look-up. Both
    // halves of the hash are kept (in what would be padding), so growing reads no text.
    struct Slot
    {
        std::uint32_t id = 0;
        std::uint32_t tag = 0;
        std::uint32_t size = 0;
        std::uint32_t low = 0;
        std::size_t start = 0;
    };
    static_assert(sizeof(Slot) == 24);

    // The slot that holds the text, or the empty one where it would go.
    std::size_t slotOf(std::string_view s, std::uint64_t h) const
    {
        const std::uint32_t tag = std::uint32_t(h >> 32);
        std::size_t i = h & (m_slots.size() - 1);
        while (m_slots[i].id) {
            const Slot &slot = m_slots[i];
            if (slot.tag == tag && slot.size == s.size() && std::memcmp(m_arena.data() + slot.start, s.data(), s.size()) == 0)
                break;
            i = (i + 1) & (m_slots.size() - 1);
        }
        return i;
    }
    void grow() { rehash(m_slots.size() * 2); }
    void rehash(std::size_t size)
    {
        LargeVector<Slot> table(size);
        for (const Slot &slot : m_slots) {
            if (!slot.id)
                continue;
            std::size_t i = slot.low & (table.size() - 1);
            while (table[i].id)
                i = (i + 1) & (table.size() - 1);
            table[i] = slot;
        }
        m_slots.swap(table);
    }

    LargeVector<char> m_arena;
    LargeVector<std::size_t> m_starts; // id → start; id 0 (NULL) is empty
    LargeVector<Slot> m_slots;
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

inline std::int64_t keyUnits(Exact v)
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
    // The group as the column rules see it.
    GroupView view(std::size_t g) const
    {
        const Key &k = m_keys[g];
        return GroupView{k.texts.data(), k.numberNull, Exact::fromUnits(k.number), sums(g), m_filled[g]};
    }

    // The group's number, made when create is true; npos when absent. h: k.hash().
    std::size_t find(const Key &k, bool create) { return find(k, k.hash(), create); }
    std::size_t find(const Key &k, std::uint64_t h, bool create)
    {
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

    void prefetchSlot(std::uint64_t h) const { prefetch(&m_table[h & (m_table.size() - 1)]); }
    // Once the slot has come: the key and sums of the group it holds, when its hash looks the same.
    void prefetchGroup(std::uint64_t h) const
    {
        const Slot &slot = m_table[h & (m_table.size() - 1)];
        if (slot.group && slot.tag == std::uint32_t(h >> 32)) {
            prefetch(&m_keys[slot.group - 1]);
            prefetch(&m_sums[(slot.group - 1) * m_width]);
        }
    }

private:
    void grow()
    {
        LargeVector<Slot> table(m_table.size() * 2);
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
    LargeVector<Slot> m_table;
    LargeVector<Key> m_keys;
    LargeVector<Exact> m_sums;
    LargeVector<std::uint32_t> m_filled;
};

} // namespace tavomi::reports::tables
