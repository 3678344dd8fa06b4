#pragma once

#include "reports/exact_decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavomi::reports {

// The standard allocator, except that a vector's resize leaves new numbers unset rather than
// zeroed: a result's columns are sized for all their rows and then written by several threads,
// each the first to touch its part.
template<typename T>
struct Unset : std::allocator<T>
{
    template<typename U>
    struct rebind
    {
        using other = Unset<U>;
    };
    Unset() = default;
    template<typename U>
    Unset(const Unset<U> &) noexcept
    {
    }
    template<typename U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template<typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// The rows of an analysis, added up in memory and kept column by column: texts as numbers into
// one pool of distinct strings, numbers as doubles (NaN for an empty cell), and for every
// numeric column its exact total. The grid, its footer, a title-click sort, the chart and the
// export all read it in place.
class AnalysisResult
{
public:
    struct Column
    {
        QString field;
        bool text = false;
        std::vector<std::uint32_t, Unset<std::uint32_t>> ids; // text: index into strings(); 0 is an empty cell (NULL)
        std::vector<double, Unset<double>> numbers;           // number: NaN is an empty cell
        Exact total;                    // number: the exact sum of its cells
    };

    // Totals per category of a column the rows do not carry (the salesperson of each line).
    struct Side
    {
        QString category;
        std::vector<QString> names;
        std::vector<std::vector<Exact>> sums; // per name, per summed value
    };

    AnalysisResult(std::vector<Column> columns, std::shared_ptr<const std::vector<QString>> strings, int rows);

    int rows() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    // -1 when the result has no such column.
    int column(const QString &field) const;
    const Column &columnAt(int c) const { return m_columns[std::size_t(c)]; }
    const std::vector<QString> &strings() const { return *m_strings; }

    bool isNull(int row, int column) const;
    // The cell in the column's own type: QString, double, or an invalid QVariant when empty.
    QVariant value(int row, int column) const;
    const QString &text(int row, int column) const;
    double number(int row, int column) const;
    Exact total(int column) const { return m_columns[std::size_t(column)].total; }

    // The rows in the order of one column (empty cells first when ascending); ties keep the
    // order of the result.
    std::vector<std::uint32_t> order(int column, bool ascending) const;

    const Side &side() const { return m_side; }
    void setSide(Side side) { m_side = std::move(side); }

    // What the result takes in memory, roughly (bytes).
    std::size_t memoryBytes() const;

private:
    std::vector<Column> m_columns;
    std::shared_ptr<const std::vector<QString>> m_strings;
    int m_rows = 0;
    Side m_side;
};

using AnalysisResultPtr = std::shared_ptr<const AnalysisResult>;

} // namespace tavomi::reports
