/*
 * Holds an analysis's rows column by column and answers the grid's reads. A text cell is an index
 * into the shared string pool, with 0 as empty, and a number cell is a double, with NaN as empty.
 * value() checks bounds and emptiness and returns the cell in its column's type, while text() and
 * number() index directly and expect a valid row and a column of the right kind. order() gives a
 * row permutation for sorting by one column without moving any data.
 */
#include "reports/analysis_result.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavomi::reports {

AnalysisResult::AnalysisResult(std::vector<Column> columns, std::shared_ptr<const std::vector<QString>> strings, int rows)
    : m_columns(std::move(columns))
    , m_strings(std::move(strings))
    , m_rows(rows)
{
}

int AnalysisResult::column(const QString &field) const
{
    // Linear search; with two columns of one name the first wins.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return int(i);
    return -1;
}

bool AnalysisResult::isNull(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    return c.text ? c.ids[std::size_t(row)] == 0 : std::isnan(c.numbers[std::size_t(row)]);
}

QVariant AnalysisResult::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount() || isNull(row, column))
        return QVariant();
    const Column &c = m_columns[std::size_t(column)];
    return c.text ? QVariant((*m_strings)[c.ids[std::size_t(row)]]) : QVariant(c.numbers[std::size_t(row)]);
}

const QString &AnalysisResult::text(int row, int column) const
{
    // No checks: row and column must be in range, and an empty cell returns the pool's string at
    // index 0.
    return (*m_strings)[m_columns[std::size_t(column)].ids[std::size_t(row)]];
}

double AnalysisResult::number(int row, int column) const
{
    return m_columns[std::size_t(column)].numbers[std::size_t(row)];
}

std::vector<std::uint32_t> AnalysisResult::order(int column, bool ascending) const
{
    const Column &c = m_columns[std::size_t(column)];
    // Sort keys packed with the row number: one sort of plain integers or pairs, ties in row order.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(m_rows));
    if (c.text) {
        // The rank of each distinct text once, then the rows by rank.
        std::vector<std::uint32_t> used;
        // Sized by the whole pool so each id indexes them directly; rank 0 stays reserved for the
        // empty cell.
        std::vector<std::uint32_t> rank(m_strings->size(), 0);
        std::vector<char> seen(m_strings->size(), 0);
        for (std::uint32_t id : c.ids)
            if (id != 0 && !seen[id]) {
                seen[id] = 1;
                used.push_back(id);
            }
        // QString's operator< compares UTF-16 code units, not locale collation.
        std::sort(used.begin(), used.end(), [this](std::uint32_t a, std::uint32_t b) { return (*m_strings)[a] < (*m_strings)[b]; });
        for (std::size_t i = 0; i < used.size(); ++i)
            rank[used[i]] = std::uint32_t(i + 1);
        std::vector<std::uint64_t> keys(static_cast<std::size_t>(m_rows));
        for (std::size_t r = 0; r < keys.size(); ++r) {
            std::uint64_t k = rank[c.ids[r]];
            // Flipped within 32 bits: empty cells become 0xffffffff and go last, higher ranks
            // first.
            if (!ascending)
                k = 0xffffffffu - k;
            // Rank in the high half, row in the low half: rank 2 at row 5 gives 2·2³²+5, so equal
            // ranks sort by row and the low 32 bits read back as the row.
            keys[r] = (k << 32) | r;
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t r = 0; r < keys.size(); ++r)
            out[r] = std::uint32_t(keys[r]);
        return out;
    }
    std::vector<std::pair<double, std::uint32_t>> keys(static_cast<std::size_t>(m_rows));
    for (std::size_t r = 0; r < keys.size(); ++r) {
        double v = c.numbers[r];
        if (std::isnan(v))
            v = -INFINITY; // empty cells first when ascending
        // Pairs sort by value, then row, so ties keep result order in both directions.
        keys[r] = {ascending ? v : -v, std::uint32_t(r)};
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t r = 0; r < keys.size(); ++r)
        out[r] = keys[r].second;
    return out;
}

std::size_t AnalysisResult::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const Column &c : m_columns)
        bytes += c.ids.capacity() * sizeof(std::uint32_t) + c.numbers.capacity() * sizeof(double);
    for (const QString &s : *m_strings)
        bytes += sizeof(QString) + std::size_t(s.capacity()) * sizeof(QChar) + 16;
    return bytes;
}

} // namespace tavomi::reports
