#include "reports/line_batch.h"

#include <system_error>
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
    m_numbers.resize(std::size_t(kRows * m_numberWidth));
    m_hasNumber.resize(std::size_t(kRows * m_numberWidth));
    m_bytes.reserve(std::size_t(kRows) * std::size_t(m_textWidth) * 48);
}

std::string_view LineBatch::text(int row, int t) const
{
    const std::size_t i = cell(row, t);
    return std::string_view(m_bytes.data() + m_at[i], m_size[i]);
}

bool LineBatch::fill(LineStream &lines, const LineBatch *before)
{
    const bool carried = before && before->m_rows > 0;
    m_rows = 0;
    m_bytes.clear();
    while (m_rows < kRows) {
        if (!lines.next())
            break;
        const int row = m_rows++;
        for (int t = 0; t < m_textWidth; ++t) {
            const std::size_t i = cell(row, t);
            const int column = m_textColumns.at(t);
            if (lines.isNull(column)) {
                m_state[i] = Text::Null;
                continue;
            }
            const std::string_view s = lines.text(column);
            bool same;
            if (row > 0)
                same = state(row - 1, t) != Text::Null && text(row - 1, t) == s;
            else
                same = carried && before->state(before->m_rows - 1, t) != Text::Null && before->text(before->m_rows - 1, t) == s;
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
            m_state[i] = same ? Text::Same : Text::New;
        }
        for (int n = 0; n < m_numberWidth; ++n) {
            const std::size_t i = std::size_t(row * m_numberWidth + n);
            m_hasNumber[i] = lines.number(m_numberColumns.at(n), m_numbers[i]);
        }
    }
    return m_rows > 0;
}

namespace {

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The counter's value once ready(value) holds. The other thread mostly needs a few microseconds
// (a batch takes some 50 to read or to add up): it spins that long first, for waking from sleep
// costs more than that each time, and only then sleeps.
template<typename Ready>
unsigned await(const std::atomic<unsigned> &counter, Ready ready)
{
    for (int spin = 0; spin < 4096; ++spin) {
        const unsigned value = counter.load(std::memory_order_acquire);
        if (ready(value))
            return value;
        pause();
    }
    for (;;) {
        const unsigned value = counter.load(std::memory_order_acquire);
        if (ready(value))
            return value;
        counter.wait(value, std::memory_order_acquire);
    }
}

} // namespace

BatchReader::BatchReader(LineStream &lines, const QList<int> &textColumns, const QList<int> &numberColumns)
    : m_lines(lines)
    , m_ahead(lines.readsOnAnyThread() && std::thread::hardware_concurrency() > 1)
{
    const unsigned ring = m_ahead ? kDepth : 2;
    m_batches.reserve(ring);
    for (unsigned i = 0; i < ring; ++i)
        m_batches.emplace_back(textColumns, numberColumns);
}

BatchReader::~BatchReader()
{
    if (m_thread.joinable()) {
        m_stop.store(true);
        m_released.fetch_add(kDepth); // wakes a reader that waits for room
        m_released.notify_one();
        m_thread.join();
    }
}

void BatchReader::readAhead(unsigned first)
{
    try {
        for (unsigned n = first;; ++n) {
            // Room: the batch kDepth before this one has been let go.
            await(m_released, [n](unsigned released) { return n < released + kDepth; });
            if (m_stop.load())
                break;
            if (!m_batches[n % kDepth].fill(m_lines, &m_batches[(n - 1) % kDepth]))
                break;
            m_filled.store(n + 1, std::memory_order_release);
            m_filled.notify_one();
        }
    } catch (...) {
        m_error = std::current_exception();
    }
    m_filled.fetch_or(kEnd, std::memory_order_release);
    m_filled.notify_one();
}

const LineBatch *BatchReader::next()
{
    if (m_ended)
        return nullptr;
    const std::size_t ring = m_batches.size();
    if (!m_ahead || m_taken == 0) {
        // Read here. The first batch always is: the caller may still use the connection once it
        // has seen it (to read the goods of the lines).
        LineBatch &batch = m_batches[m_taken % ring];
        m_ended = true; // also when the read fails
        if (!batch.fill(m_lines, m_taken > 0 ? &m_batches[(m_taken - 1) % ring] : nullptr))
            return nullptr;
        m_ended = false;
        ++m_taken;
        return &batch;
    }
    if (!m_thread.joinable()) {
        m_filled.store(m_taken);
        m_released.store(m_taken);
        try {
            m_thread = std::thread([this, first = m_taken] { readAhead(first); });
        } catch (const std::system_error &) {
            m_ahead = false; // no thread to be had: read here
            return next();
        }
    } else {
        m_released.store(m_taken, std::memory_order_release);
        m_released.notify_one();
    }
    const unsigned filled = await(m_filled, [taken = m_taken](unsigned filled) { return (filled & ~kEnd) > taken || (filled & kEnd); });
    if ((filled & ~kEnd) <= m_taken) {
        m_ended = true;
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
        return nullptr;
    }
    return &m_batches[m_taken++ % ring];
}

} // namespace tavomi::reports::tables
