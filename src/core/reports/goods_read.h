#pragma once

#include "reports/aggregator.h"
#include "reports/group_tables.h"
#include "reports/line_stream.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavomi {
class Session;
}

namespace tavomi::reports::tables {

// The goods as read from 商品, before any text is made a string id: each code, unit and (when
// asked) name as a place in one buffer.
struct GoodsRead
{
    struct Text
    {
        bool null = true;
        std::uint32_t at = 0, size = 0;
    };
    struct Row
    {
        Text code, unit, name;
    };
    std::vector<Row> rows;
    std::string texts;
    bool names = false; // the names were read

    std::string_view text(const Text &t) const { return std::string_view(texts.data() + t.at, t.size); }
};

using GoodsReadPtr = std::shared_ptr<const GoodsRead>;

// 编码 and 单位 of every goods, and 品名 when names is true.
Query goodsQuery(bool names);
GoodsRead readGoods(LineStream &goods, bool names);
// The goods (with names when names is true) read on the session's connection, or kept from an
// earlier read while the goods' mark (common/goods_version.h) is the same.
GoodsReadPtr goodsOf(Session &session, bool names);
// Which goods the lookups are to know: every goods, or (once every line has been read) only
// those whose code a line had, the others being needed by no row.
enum class GoodsCodes { All, Known };
// The goods' codes made string ids of the interner (or, for Known, found among them), and the
// lookups' goods filled from them.
// The lookups keep the read for the goods' names.
void indexGoods(GoodsReadPtr read, Interner &interner, Lookups &lookups, GoodsCodes codes);

// On SQLite the goods are read on a connection and a thread of their own while the session's
// connection reads the lines, unless an earlier read is kept. Null when that cannot be (another
// engine, a database in memory, one core).
class GoodsAhead
{
public:
    static std::unique_ptr<GoodsAhead> start(Session &session, bool names);
    ~GoodsAhead();
    GoodsAhead(const GoodsAhead &) = delete;
    GoodsAhead &operator=(const GoodsAhead &) = delete;

    // Waits for the read; rethrows its error.
    GoodsReadPtr take();

private:
    GoodsAhead() = default;

    std::thread m_thread;
    QString m_version; // the goods' mark before the read
    GoodsReadPtr m_read;
    std::exception_ptr m_error;
};

} // namespace tavomi::reports::tables
