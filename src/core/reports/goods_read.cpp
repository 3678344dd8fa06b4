#include "reports/goods_read.h"

#include "common/goods_version.h"
#include "common/session.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>

namespace tavomi::reports::tables {

Query goodsQuery(bool names)
{
    return {names ? QStringLiteral("select 编码,单位,品名 from 商品") : QStringLiteral("select 编码,单位 from 商品"), {}};
}

GoodsRead readGoods(LineStream &goods, bool names)
{
    // Sized for as many goods as the last time: growing the rows by doubling cost a third of
    // the read.
    static std::atomic<std::size_t> lastCount{0};
    GoodsRead out;
    out.names = names;
    out.rows.reserve(lastCount.load(std::memory_order_relaxed));
    out.texts.reserve(out.rows.capacity() * (names ? 48 : 20));
    auto keep = [&out, &goods](int column, GoodsRead::Text &t) {
        t.null = goods.isNull(column);
        if (t.null)
            return;
        const std::string_view s = goods.text(column);
        t.at = std::uint32_t(out.texts.size());
        t.size = std::uint32_t(s.size());
        out.texts.append(s);
    };
    while (goods.next()) {
        if (goods.isNull(0))
            continue;
        GoodsRead::Row &r = out.rows.emplace_back();
        keep(0, r.code);
        keep(1, r.unit);
        if (names)
            keep(2, r.name);
    }
    lastCount.store(out.rows.size(), std::memory_order_relaxed);
    return out;
}

namespace {

// The last goods read with names and without, each with the goods' mark read before it. Goods
// read later than their mark may be newer than it: that mark is then gone, and they are not
// found again.
struct Kept
{
    QString version;
    GoodsReadPtr read;
};
std::mutex keptLock;
Kept kept[2]; // without names, with

GoodsReadPtr keptGoods(const QString &version, bool names)
{
    if (version.isEmpty())
        return nullptr;
    std::lock_guard<std::mutex> lock(keptLock);
    for (int i = names ? 1 : 0; i < 2; ++i) // goods with names serve without
        if (kept[i].read && kept[i].version == version)
            return kept[i].read;
    return nullptr;
}

void keepGoods(const QString &version, const GoodsReadPtr &read)
{
    if (version.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(keptLock);
    kept[read->names ? 1 : 0] = {version, read};
}

} // namespace

GoodsReadPtr goodsOf(Session &session, bool names)
{
    const QString version = schema::goodsVersion(session);
    if (GoodsReadPtr read = keptGoods(version, names))
        return read;
    std::unique_ptr<LineStream> goods = openLines(session, goodsQuery(names));
    GoodsReadPtr read = std::make_shared<const GoodsRead>(readGoods(*goods, names));
    keepGoods(version, read);
    return read;
}

// Each goods' code made a string id that leads to its unit and name: the codes into the interner
// together, so that it is sized for them in one step and each code's slot is fetched a few codes
// ahead of its turn. A unit is mostly the goods before's.
void indexGoods(GoodsReadPtr kept, Interner &interner, Lookups &lookups, GoodsCodes codes)
{
    const GoodsRead &read = *kept;
    const std::vector<GoodsRead::Row> &rows = read.rows;
    const bool all = codes == GoodsCodes::All;
    // Room for the codes, and for the bytes of the names that the rows show.
    interner.reserve(interner.size() + (all ? rows.size() : 0), read.texts.size());
    std::vector<std::uint64_t> hashes(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        hashes[i] = hashBytes(read.text(rows[i].code));
    constexpr std::size_t ahead = 16;
    std::vector<std::uint32_t> ids(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + ahead < rows.size())
            interner.prefetchSlot(hashes[i + ahead]);
        ids[i] = all ? interner.intern(read.text(rows[i].code), hashes[i]) : interner.find(read.text(rows[i].code), hashes[i]);
    }
    std::vector<std::int32_t> &index = lookups.goodsIndex;
    index.assign(interner.size() + 1, -1);
    lookups.goodsRows.reserve(rows.size());
    std::uint32_t unit = 0; // the goods before's
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const GoodsRead::Row &r = rows[i];
        const std::uint32_t id = ids[i];
        if (id == 0 || index[id] >= 0)
            continue; // a code no line had, or not the first row of a code
        Lookups::Goods goods;
        if (!r.unit.null) {
            const std::string_view u = read.text(r.unit);
            if (!unit || u != interner.bytes(unit))
                unit = interner.intern(u);
            goods.unit = unit;
        }
        goods.nameNull = r.name.null;
        goods.nameAt = r.name.at;
        goods.nameSize = r.name.size;
        index[id] = std::int32_t(lookups.goodsRows.size());
        lookups.goodsRows.push_back(goods);
    }
    lookups.goodsRead = std::move(kept);
}

std::unique_ptr<GoodsAhead> GoodsAhead::start(Session &session, bool names)
{
    // Inside a transaction the session may see goods it has not committed; another connection
    // would not.
    if (!session.isSqlite() || session.inTransaction())
        return nullptr;
    std::unique_ptr<GoodsAhead> ahead(new GoodsAhead);
    ahead->m_version = schema::goodsVersion(session);
    if ((ahead->m_read = keptGoods(ahead->m_version, names)))
        return ahead;
    sqlite3 *side = std::thread::hardware_concurrency() < 2 ? nullptr : session.sideReader();
    if (!side)
        return nullptr;
    try {
        ahead->m_thread = std::thread([a = ahead.get(), side, names] {
            try {
                std::unique_ptr<LineStream> goods = openSqliteLines(side, goodsQuery(names));
                a->m_read = std::make_shared<const GoodsRead>(readGoods(*goods, names));
            } catch (...) {
                a->m_error = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        return nullptr;
    }
    return ahead;
}

GoodsAhead::~GoodsAhead()
{
    if (m_thread.joinable())
        m_thread.join();
}

GoodsReadPtr GoodsAhead::take()
{
    if (m_thread.joinable()) {
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
        keepGoods(m_version, m_read);
    }
    return m_read;
}

} // namespace tavomi::reports::tables
