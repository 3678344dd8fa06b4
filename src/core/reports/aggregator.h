#pragma once

#include "reports/analysis_result.h"
#include "reports/report_sql.h"

#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavomi {
class Session;
namespace reports::tables {
struct GoodsRead;
}
}

namespace tavomi::reports {

constexpr int kMaxTextKeys = 4;
constexpr int kMaxSlots = 16;

// One statement of lines an analysis reads. Its columns: the text keys, then the number key when
// it has one, then the values, then the side category when the analysis has one.
struct LineSource
{
    Query lines;
    int texts = 0;            // leading text columns that key the group
    bool numberKey = false;   // one number column after them keys the group as well (a unit cost)
    QList<int> into;         // per value column: the sum it adds into
    // Empty: the lines make the groups. Otherwise the lines only add to the groups made by the
    // others whose text keys at these positions equal this source's text keys (returns beside
    // the sales of the same customer and goods code).
    QList<int> match;
    // The text key position that holds the goods code (-1: none): lines of goods that are no
    // longer in 商品 are left out.
    int codeKey = -1;
};

// A cell of a result row while it is made.
struct Cell
{
    enum Kind { Null, Text, Number } kind = Null;
    std::uint32_t id = 0; // Text: the string
    Exact value;          // Number

    static Cell text(std::uint32_t id) { return id == 0 ? Cell{} : Cell{Text, id, {}}; }
    static Cell number(Exact v) { return Cell{Number, 0, v}; }
};

// One group as the column rules see it.
struct GroupView
{
    const std::uint32_t *keys;
    bool numberKeyNull;
    Exact numberKey;
    const Exact *sums;
    std::uint32_t filled; // bit per sum that received a value

    bool has(int slot) const { return (filled >> slot) & 1u; }
    Cell sum(int slot) const { return has(slot) ? Cell::number(sums[slot]) : Cell{}; }
};

// What the aggregation knows besides the group: the goods of a code and the weighted purchase
// price of a goods name.
class Lookups
{
public:
    struct Goods
    {
        // 单位 as a string id (0: NULL): a few texts, repeated from one goods to the next.
        std::uint32_t unit = 0;
        // 品名 as read (when the plan shows it), made a string id before the rows' cells are made.
        bool nameNull = true;
        std::size_t nameAt = 0, nameSize = 0;
        mutable std::uint32_t name = 0;
    };
    struct Weighted
    {
        Exact quantity;
        Exact amount;
    };
    const Goods *goods(std::uint32_t code) const;
    // The goods' 单位 and 品名 as string ids (0: NULL, or no such goods).
    std::uint32_t goodsUnit(std::uint32_t code) const;
    std::uint32_t goodsName(std::uint32_t code) const;
    // The goods' 品名 as read (when not NULL).
    std::string_view name(const Goods &g) const;
    // The price's two sums, or null when the name has none (never bought, or a quantity of 0).
    const Weighted *weighted(std::uint32_t name) const;

    std::vector<std::int32_t> goodsIndex; // per string id: index into goodsRows, or -1
    std::vector<Goods> goodsRows;
    std::shared_ptr<const tables::GoodsRead> goodsRead; // the names' bytes
    std::function<std::uint32_t(std::string_view)> intern;
    std::vector<std::int32_t> weightedIndex;
    std::vector<Weighted> weightedRows;
};

using ColumnRule = std::function<Cell(const GroupView &, const Lookups &, const Cell *earlier)>;

// An analysis: its statements, how its columns are made from each group, which groups it shows.
struct AnalysisPlan
{
    QList<LineSource> sources;
    QList<ColumnRule> columns; // one per result column, in order; a rule may read the cells before it
    QStringList fields;        // the result's column names, in order
    QList<bool> textColumns;   // per column
    // Weighted purchase prices per goods name are needed.
    bool weightedPrices = false;
    // A column shows the goods' 品名 (rule::goodsName of the first source's codeKey): only then
    // are the names of every goods read. The rows' names are made string ids before their cells.
    bool goodsNames = false;
    // Shown only when true (empty: every group).
    std::function<bool(const GroupView &)> keep;
    // Rows in the byte order of this text key (-1: in the order the groups were first met).
    int orderByKey = -1;
    // Totals per category of one more text column of the first source (after its values), for
    // the chart: the sums of these slots.
    QString sideCategory;
    QList<int> sideSlots;
};

// Reads every source once and returns the result.
AnalysisResultPtr aggregate(Session &session, const AnalysisPlan &plan);

// Column rules every analysis uses.
namespace rule {
ColumnRule keyText(int key);
ColumnRule goodsUnit(int codeKey);
ColumnRule goodsName(int codeKey);
ColumnRule sum(int slot);
} // namespace rule

} // namespace tavomi::reports
