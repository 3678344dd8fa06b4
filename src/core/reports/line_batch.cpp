#include "reports/line_batch.h"

#include <utility>

namespace tavomi::reports::tables {

LineBatch::LineBatch(QList<int> textColumns, QList<int> numberColumns)
    : m_textColumns(std::move(textColumns))
    , m_numberColumns(std::move(numberColumns))
    , m_textWidth(int(m_textColumns.size()))
    , m_numberWidth(int(m_numberColumns.size()))
{
    const std::size_t texts = std::size_t(kRows * m_textWidth);
    m_at.resize(texts);
    m_size.resize(texts);
    m_state.resize(texts, Text::Null);
    m_hash.resize(texts);
    m_numbers.resize(std::size_t(kRows * m_numberWidth));
    m_hasNumber.resize(std::size_t(kRows * m_numberWidth));
    m_carried.resize(std::size_t(m_textWidth));
    m_carriedNull.resize(std::size_t(m_textWidth), 1);
    m_bytes.reserve(std::size_t(kRows) * std::size_t(m_textWidth) * 48);
}

std::string_view LineBatch::text(int row, int t) const
{
    const std::size_t i = cell(row, t);
    return std::string_view(m_bytes.data() + m_at[i], m_size[i]);
}

bool LineBatch::fill(LineStream &lines, const Interner &interner)
{
    // Keep the last line's texts: the next batch's first line compares with them.
    if (m_rows > 0) {
        for (int t = 0; t < m_textWidth; ++t) {
            const bool null = state(m_rows - 1, t) == Text::Null;
            m_carriedNull[std::size_t(t)] = null;
            if (!null)
                m_carried[std::size_t(t)].assign(text(m_rows - 1, t));
        }
    }
    m_rows = 0;
    m_bytes.clear();
    while (m_rows < kRows && !m_ended) {
        if (!lines.next()) {
            m_ended = true;
            break;
        }
        const int row = m_rows++;
        for (int t = 0; t < m_textWidth; ++t) {
            const std::size_t i = cell(row, t);
            const int column = m_textColumns.at(t);
            if (lines.isNull(column)) {
                m_state[i] = Text::Null;
                continue;
            }
            const std::string_view s = lines.text(column);
            const bool beforeNull = row > 0 ? state(row - 1, t) == Text::Null : bool(m_carriedNull[std::size_t(t)]);
            const std::string_view before = beforeNull ? std::string_view() : row > 0 ? text(row - 1, t) : std::string_view(m_carried[std::size_t(t)]);
            const bool same = !beforeNull && before == s;
            if (same && row > 0) {
                // The bytes of the line before serve.
                m_state[i] = Text::Same;
                m_at[i] = m_at[cell(row - 1, t)];
                m_size[i] = m_size[cell(row - 1, t)];
                continue;
            }
            m_at[i] = std::uint32_t(m_bytes.size());
            m_size[i] = std::uint32_t(s.size());
            m_bytes.append(s);
            if (same) {
                m_state[i] = Text::Same;
            } else {
                m_state[i] = Text::New;
                m_hash[i] = hashBytes(s);
                interner.prefetchSlot(m_hash[i]);
            }
        }
        for (int n = 0; n < m_numberWidth; ++n) {
            const std::size_t i = std::size_t(row * m_numberWidth + n);
            m_hasNumber[i] = lines.number(m_numberColumns.at(n), m_numbers[i]);
        }
    }
    return m_rows > 0;
}

} // namespace tavomi::reports::tables
