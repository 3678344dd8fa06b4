#pragma once

#include "reports/exact_decimal.h"
#include "reports/line_stream.h"

#include <QList>

#include <array>
#include <atomic>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavomi::reports::tables {

// Up to kRows lines of a stream copied out, so the aggregator can look up all their keys before
// it adds up the first: the chosen text columns (each with whether it equals the
// same column of the line before) and the chosen number columns.
class alignas(128) LineBatch
{
public:
    static constexpr int kRows = 64;
    enum class Text : std::uint8_t { Null, Same, New };

    LineBatch(QList<int> textColumns, QList<int> numberColumns);

    // Reads the next lines (fewer than kRows only at the end); false when none were left. The
    // first line compares its texts with the last line of `before` (null: the first batch).
    bool fill(LineStream &lines, const LineBatch *before);

    int rows() const { return m_rows; }
    int texts() const { return m_textWidth; }
    Text state(int row, int t) const { return m_state[cell(row, t)]; }
    std::string_view text(int row, int t) const;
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
    std::string m_bytes;               // the batch's texts, one after the other
    std::vector<std::uint32_t> m_at;   // per cell: start in m_bytes
    std::vector<std::uint32_t> m_size; // per cell
    std::vector<Text> m_state;
    std::vector<Exact> m_numbers;
    std::vector<char> m_hasNumber;
};

// The batches of a stream in order. When the stream may be read on another thread, a thread of
// its own reads a few batches ahead (stepping the engine, copying texts, parsing numbers)
// while the caller adds up the ones before: on two cores the read and the adding up take the
// time of the longer of them, not of both.
class BatchReader
{
public:
    BatchReader(LineStream &lines, const QList<int> &textColumns, const QList<int> &numberColumns);
    ~BatchReader();
    BatchReader(const BatchReader &) = delete;
    BatchReader &operator=(const BatchReader &) = delete;

    // The next batch, valid until the next call; null at the end. Rethrows the read's error.
    const LineBatch *next();

private:
    static constexpr unsigned kDepth = 8;
    static constexpr unsigned kEnd = 1u << 31; // in m_filled: no batch comes after the count

    void readAhead(unsigned first);

    LineStream &m_lines;
    bool m_ahead;                     // batches after the first are read on a thread of their own
    std::vector<LineBatch> m_batches; // a ring
    unsigned m_taken = 0;             // batches handed to the caller
    bool m_ended = false;
    // Read ahead only. The two counters each on a line of their own: one thread writes each.
    alignas(128) std::atomic<unsigned> m_filled{0};   // batches filled, and kEnd once the read is over
    alignas(128) std::atomic<unsigned> m_released{0}; // batches the caller is done with
    std::atomic<bool> m_stop{false};     // the caller went away
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace tavomi::reports::tables
