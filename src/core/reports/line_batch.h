#pragma once

#include "reports/group_tables.h"
#include "reports/line_stream.h"

#include <QList>

#include <string>
#include <string_view>
#include <vector>

namespace tavomi::reports::tables {

// Up to kRows lines of a stream copied out, so the aggregator can look up all their keys before
// it adds up the first: the chosen text columns (each with its hash, and whether it equals the
// same column of the line before) and the chosen number columns.
class LineBatch
{
public:
    static constexpr int kRows = 64;
    enum class Text : std::uint8_t { Null, Same, New };

    LineBatch(QList<int> textColumns, QList<int> numberColumns);

    // Reads the next lines (fewer than kRows only at the end); false when none were left. The
    // slot of every new text is asked of the interner as its line is copied.
    bool fill(LineStream &lines, const Interner &interner);

    int rows() const { return m_rows; }
    int texts() const { return m_textWidth; }
    Text state(int row, int t) const { return m_state[cell(row, t)]; }
    std::string_view text(int row, int t) const;
    std::uint64_t hash(int row, int t) const { return m_hash[cell(row, t)]; }
    // The number column n of the row; false when it was NULL.
    bool number(int row, int n, Exact &out) const
    {
        const std::size_t i = std::size_t(row * m_numberWidth + n);
        if (!m_hasNumber[i])
            return false;
        out = m_numbers[i];
        return true;
    }

private:
    std::size_t cell(int row, int t) const { return std::size_t(row * m_textWidth + t); }

    QList<int> m_textColumns;
    QList<int> m_numberColumns;
    int m_textWidth;
    int m_numberWidth;
    int m_rows = 0;
    bool m_ended = false;
    std::string m_bytes;               // the batch's texts, one after the other
    std::vector<std::uint32_t> m_at;   // per cell: start in m_bytes
    std::vector<std::uint32_t> m_size; // per cell
    std::vector<Text> m_state;
    std::vector<std::uint64_t> m_hash;
    std::vector<Exact> m_numbers;
    std::vector<char> m_hasNumber;
    // The texts of the last line of the batch before, for its first line to compare with.
    std::vector<std::string> m_carried;
    std::vector<char> m_carriedNull;
};

} // namespace tavomi::reports::tables
