#pragma once

// The rows of a company's tables as a move streams them: read from one database, written into the
// other, and summed on both sides for the check afterwards. One reader and one writer per engine.

#include "common/schema.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavomi {
class Session;
}

namespace tavomi::maintenance::move {

using schema::Kind;

bool isNumberKind(Kind k);
bool isIntegerKind(Kind k);
// The decimals a column keeps on the server (numeric(30,6), numeric(19,4)); plain numbers are
// compared to nine decimals.
int decimalsOf(Kind k);
// A decimal text ("4001.166249999999", "-3", "1e-05") as an integer of units of 10^-decimals,
// rounded once, halves away from zero, as the server rounds it into a column of that scale
// (rounding first to more decimals would carry …4999 up). False when the text is no number.
bool scaledUnits(std::string_view text, int decimals, __int128 &out);

class Row
{
public:
    void clear()
    {
        m_data.clear();
        m_ends.clear();
        m_nulls.clear();
    }
    void addNull()
    {
        m_nulls.push_back(1);
        m_ends.push_back(m_data.size());
    }
    void add(std::string_view text)
    {
        m_data.append(text);
        m_nulls.push_back(0);
        m_ends.push_back(m_data.size());
    }
    // For readers that unescape into the row: the bytes go in with append(), end() closes the field.
    std::string &buffer() { return m_data; }
    void end(bool null)
    {
        m_nulls.push_back(null ? 1 : 0);
        m_ends.push_back(m_data.size());
    }
    int size() const { return int(m_ends.size()); }
    bool isNull(int i) const { return m_nulls[size_t(i)] != 0; }
    std::string_view field(int i) const
    {
        const size_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
        return std::string_view(m_data).substr(begin, m_ends[size_t(i)] - begin);
    }

private:
    std::string m_data;
    std::vector<size_t> m_ends;
    std::vector<char> m_nulls;
};

// What is copied of one table.
struct TablePlan
{
    QString name;
    bool warehouse = false;
    QStringList columns;
    QList<Kind> kinds;
    qint64 rows = 0; // counted before the copy, for the progress
};

// The count and an order-independent checksum of a table's rows: the sum of one hash per row, of
// its fields in the form both engines agree on (numbers as exact decimals to the column's
// decimals, whole numbers as integers, text as its bytes).
class TableSum
{
public:
    explicit TableSum(const QList<Kind> &kinds)
        : m_kinds(kinds)
    {}
    void add(const Row &row)
    {
        m_canonical.clear();
        for (int i = 0; i < row.size(); ++i) {
            if (row.isNull(i)) {
                m_canonical.push_back('\x01');
                continue;
            }
            const std::string_view f = row.field(i);
            const Kind kind = m_kinds.at(i);
            __int128 units = 0;
            std::int64_t whole = 0;
            if (isNumberKind(kind) && scaledUnits(f, decimalsOf(kind), units)) {
                m_canonical.push_back('\x02');
                m_canonical.append(reinterpret_cast<const char *>(&units), sizeof units);
            } else if (isIntegerKind(kind) && std::from_chars(f.data(), f.data() + f.size(), whole).ec == std::errc()) {
                m_canonical.push_back('\x03');
                m_canonical.append(reinterpret_cast<const char *>(&whole), sizeof whole);
            } else {
                const quint32 length = quint32(f.size());
                m_canonical.push_back('\x04');
                m_canonical.append(reinterpret_cast<const char *>(&length), sizeof length);
                m_canonical.append(f);
            }
        }
        m_sum += quint64(qHashBits(m_canonical.data(), m_canonical.size(), 0x54415631u));
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    quint64 sum() const { return m_sum; }

private:
    QList<Kind> m_kinds;
    std::string m_canonical;
    quint64 m_sum = 0;
    qint64 m_rows = 0;
};

// --- reading ------------------------------------------------------------------------------------

// A table's rows in the order the database gives them; next() is false after the last.
class RowReader
{
public:
    virtual ~RowReader() = default;
    virtual bool next(Row &row) = 0;
};

// Rows into a table; finish() ends the table's writing (a COPY is closed there).
class RowWriter
{
public:
    virtual ~RowWriter() = default;
    virtual void write(const Row &row) = 0;
    virtual void finish() = 0;
};

// The table's name as a statement names it (a warehouse's own table quoted).
QString quotedTable(const Session &s, const TablePlan &plan);
std::unique_ptr<RowReader> reader(const Session &s, const TablePlan &plan);
std::unique_ptr<RowWriter> writer(const Session &s, const TablePlan &plan);

} // namespace tavomi::maintenance::move
