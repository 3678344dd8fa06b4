/*
 * Moves table rows between databases as text fields. reader() and writer() choose the SQLite or
 * PostgreSQL class by the session's driver and work on its raw handle. Readers turn each value
 * into text in a reused Row, with NULL marked apart: numbers in shortest decimal form, COPY lines
 * with their escapes decoded. Writers bind each field by its TablePlan kind (SQLite) or stream
 * COPY text lines (PostgreSQL). Both sides list the columns in plan.columns order, so field i
 * matches plan.kinds[i]. A PostgreSQL reader or writer keeps the connection in COPY mode until it
 * ends; destructors drain or end a copy stopped part way.
 */
#include "maintenance/move_rows.h"

#include "common/driver_handle.h"
#include "common/error.h"
#include "common/session.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>

namespace tavomi::maintenance::move {

bool isNumberKind(Kind k)
{
    return k == Kind::Number || k == Kind::Quantity || k == Kind::Amount;
}
bool isIntegerKind(Kind k)
{
    return k == Kind::Integer || k == Kind::Flag;
}
// Amount gives 4 decimals, Quantity 6, and every other kind 9.
int decimalsOf(Kind k)
{
    return k == Kind::Amount ? 4 : k == Kind::Quantity ? 6 : 9;
}

// Parses optionally signed decimal text, with an optional exponent, into an integer counted in
// units of 10^-decimals. For example, "12.345" with 4 decimals gives 123450, and "1.23456" gives
// 12346. It returns false when there are no digits, when text follows the number, or when the
// result would need more than 36 digits.
bool scaledUnits(std::string_view text, int decimals, __int128 &out)
{
    constexpr int kMaxDigits = 36;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    __int128 mantissa = 0;
    int digits = 0, exponent = 0;
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Only the first 36 significant digits are kept. Leading zeros are not counted, since
            // they leave the mantissa at 0.
            if (digits < kMaxDigits) {
                if (mantissa != 0 || c != '0')
                    ++digits;
                mantissa = mantissa * 10 + (c - '0');
                if (point)
                    --exponent;
            } else if (!point) {
                ++exponent;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        int e = 0;
        // A '+' after the 'e' is skipped before from_chars, which does not accept it. The exponent
        // must run to the end of the text.
        const auto r = std::from_chars(text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '+'), text.data() + text.size(), e);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            return false;
        exponent += e;
    } else if (i != text.size()) {
        return false;
    }
    // For "12.345" with 4 decimals: exponent -3, shift 1, so the mantissa is 12345×10 = 123450.
    int shift = exponent + decimals;
    if (shift >= 0) {
        // Keeps the scaled value within 36 digits, which an __int128 holds.
        if (shift > kMaxDigits - digits)
            return false;
        while (shift-- > 0)
            mantissa *= 10;
    } else {
        if (-shift > kMaxDigits) {
            mantissa = 0; // far below half of the last decimal
        } else {
            __int128 divisor = 1;
            while (shift++ < 0)
                divisor *= 10;
            // Rounds half up on the magnitude; since the sign is applied afterwards, halves round
            // away from zero. For example, (123456+5)/10 gives 12346.
            mantissa = (mantissa + divisor / 2) / divisor;
        }
    }
    out = negative ? -mantissa : mantissa;
    return true;
}

// One row of a table, its fields as text: numbers in their shortest decimal form, NULL apart.

namespace {

// Bytes gathered before they go to the server in one piece of a COPY.
constexpr size_t kCopyChunk = 1 << 20;

QString selectSql(const QString &quotedTable, const TablePlan &plan)
{
    return QStringLiteral("select %1 from %2").arg(plan.columns.join(QLatin1Char(',')), quotedTable);
}

// SQLite: the library's statement stepped row by row.
class SqliteReader final : public RowReader
{
public:
    SqliteReader(sqlite3 *db, const QString &sql, const TablePlan &plan)
        : m_db(db)
        , m_plan(plan)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("读取「%1」没有完成：%2").arg(plan.name, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    // Also runs when prepare failed, since finalize accepts a null statement.
    ~SqliteReader() override { sqlite3_finalize(m_stmt); }

    bool next(Row &row) override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            throw DbError(QStringLiteral("读取「%1」没有完成：%2").arg(m_plan.name, QString::fromUtf8(sqlite3_errmsg(m_db))));
        // The row is cleared and refilled, so one Row can be reused for the whole table.
        row.clear();
        // 40 bytes holds any int64 and the shortest round-trip form of a double.
        char number[40];
        for (int i = 0; i < m_plan.columns.size(); ++i) {
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_NULL:
                row.addNull();
                break;
            case SQLITE_INTEGER: {
                const auto r = std::to_chars(number, number + sizeof number, sqlite3_column_int64(m_stmt, i));
                row.add(std::string_view(number, size_t(r.ptr - number)));
                break;
            }
            case SQLITE_FLOAT: {
                const auto r = std::to_chars(number, number + sizeof number, sqlite3_column_double(m_stmt, i));
                row.add(std::string_view(number, size_t(r.ptr - number)));
                break;
            }
            case SQLITE_TEXT: {
                const std::string_view text(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                            size_t(sqlite3_column_bytes(m_stmt, i)));
                addText(row, i, text);
                break;
            }
            default:
                // Blob values, or any other storage class, stop the move.
                throw Error(QStringLiteral("「%1」的%2列有二进制数据，不能迁移").arg(m_plan.name, m_plan.columns.at(i)));
            }
        }
        return true;
    }

private:
    // SQLite keeps text that is no number as it came in a number column; the server would refuse
    // it. Blank text stands for no value there; anything else stops the move with its place.
    void addText(Row &row, int i, std::string_view text)
    {
        const Kind kind = m_plan.kinds.at(i);
        if (!isNumberKind(kind) && !isIntegerKind(kind)) {
            row.add(text);
            return;
        }
        // Spaces and tabs only become NULL.
        if (text.find_first_not_of(" \t") == std::string_view::npos) {
            row.addNull();
            return;
        }
        __int128 units = 0;
        // Decimals 0 is used only to check that the text is a number. The original text is passed
        // on unchanged.
        if (!scaledUnits(text, 0, units))
            throw Error(QStringLiteral("「%1」的%2列有一个不是数字的值“%3”，不能迁移。请先改正这个值。")
                            .arg(m_plan.name, m_plan.columns.at(i), QString::fromUtf8(text.data(), qsizetype(text.size()))));
        row.add(text);
    }

    sqlite3 *m_db;
    const TablePlan &m_plan;
    sqlite3_stmt *m_stmt = nullptr;
};

QString pgError(PGconn *conn, PGresult *result = nullptr)
{
    // Keeps only the first line of the message, without the "ERROR:" prefix.
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (text.startsWith(QLatin1String("ERROR:")))
        text = text.mid(6).trimmed();
    return text.section(QLatin1Char('\n'), 0, 0);
}

// PostgreSQL: "copy (select …) to stdout", one text line per row.
class PostgresReader final : public RowReader
{
public:
    PostgresReader(PGconn *conn, const QString &sql, const TablePlan &plan)
        : m_conn(conn)
        , m_plan(plan)
    {
        const QByteArray copy = QStringLiteral("copy (%1) to stdout").arg(sql).toUtf8();
        PGresult *r = PQexec(m_conn, copy.constData());
        const bool started = PQresultStatus(r) == PGRES_COPY_OUT;
        const QString error = started ? QString() : pgError(m_conn, r);
        PQclear(r);
        if (!started) {
            // Marks the copy as done so the destructor does not drain one that never started.
            m_done = true;
            throw DbError(QStringLiteral("读取「%1」没有完成：%2").arg(plan.name, error));
        }
    }
    ~PostgresReader() override
    {
        PQfreemem(m_line);
        if (m_done)
            return;
        // Stopped part way: the rest of the rows are read and dropped, so the connection is free.
        char *rest = nullptr;
        // PQgetCopyData waits here (async 0) until the rest of the rows arrive; then the final
        // results are collected.
        while (PQgetCopyData(m_conn, &rest, 0) > 0)
            PQfreemem(rest);
        while (PGresult *r = PQgetResult(m_conn))
            PQclear(r);
    }

    bool next(Row &row) override
    {
        // The previous line is freed here; its fields were already copied into the row's buffer.
        PQfreemem(m_line);
        m_line = nullptr;
        const int n = PQgetCopyData(m_conn, &m_line, 0);
        // -1 ends the copy and -2 is a read error. The pending results are collected either way,
        // and a failed result or -2 throws, while a clean end returns false.
        if (n < 0) {
            m_done = true;
            QString error;
            while (PGresult *r = PQgetResult(m_conn)) {
                if (PQresultStatus(r) != PGRES_COMMAND_OK)
                    error = pgError(m_conn, r);
                PQclear(r);
            }
            if (n == -2 || !error.isEmpty())
                throw DbError(QStringLiteral("读取「%1」没有完成：%2").arg(m_plan.name, error.isEmpty() ? pgError(m_conn) : error));
            return false;
        }
        row.clear();
        std::string &out = row.buffer();
        std::string_view line(m_line, size_t(n));
        // Each line ends in '\n', and fields are separated by tabs.
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            const std::string_view f = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
            // A field of exactly \N is NULL; end(true) closes it as such.
            if (f == "\\N") {
                row.end(true);
            } else {
                for (size_t i = 0; i < f.size(); ++i) {
                    char c = f[i];
                    // Backslash escapes are decoded; any other escaped character stands for
                    // itself, as "\\" for a backslash.
                    if (c == '\\' && i + 1 < f.size()) {
                        switch (f[++i]) {
                        case 'b': c = '\b'; break;
                        case 'f': c = '\f'; break;
                        case 'n': c = '\n'; break;
                        case 'r': c = '\r'; break;
                        case 't': c = '\t'; break;
                        case 'v': c = '\v'; break;
                        default: c = f[i]; break;
                        }
                    }
                    out.push_back(c);
                }
                row.end(false);
            }
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        // A line whose field count differs from the plan's column count stops the move.
        if (row.size() != m_plan.columns.size())
            throw DbError(QStringLiteral("读取「%1」没有完成：一行有 %2 个值，应有 %3 个").arg(m_plan.name).arg(row.size()).arg(m_plan.columns.size()));
        return true;
    }

private:
    PGconn *m_conn;
    const TablePlan &m_plan;
    char *m_line = nullptr;
    bool m_done = false;
};

// --- writing ------------------------------------------------------------------------------------


class SqliteWriter final : public RowWriter
{
public:
    SqliteWriter(sqlite3 *db, const QString &quotedTable, const TablePlan &plan)
        : m_db(db)
        , m_plan(plan)
    {
        // One '?' per planned column, in plan order.
        QStringList marks;
        for (int i = 0; i < plan.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("insert into %1(%2) values(%3)")
                                   .arg(quotedTable, plan.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteWriter() override { sqlite3_finalize(m_stmt); }

    void write(const Row &row) override
    {
        for (int i = 0; i < row.size(); ++i) {
            const int p = i + 1;
            if (row.isNull(i)) {
                sqlite3_bind_null(m_stmt, p);
                continue;
            }
            const std::string_view f = row.field(i);
            const Kind kind = m_plan.kinds.at(i);
            double number = 0;
            std::int64_t whole = 0;
            // The kind decides the binding, and text is the fallback when the field does not parse
            // as that kind. SQLITE_STATIC needs the row's bytes to live only until the step below,
            // which they do.
            if (isNumberKind(kind) && std::from_chars(f.data(), f.data() + f.size(), number).ec == std::errc())
                sqlite3_bind_double(m_stmt, p, number);
            else if (isIntegerKind(kind) && std::from_chars(f.data(), f.data() + f.size(), whole).ec == std::errc())
                sqlite3_bind_int64(m_stmt, p, whole);
            else
                sqlite3_bind_text(m_stmt, p, f.data(), int(f.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail();
        // Resetting lets the same prepared statement insert the next row; every column is bound
        // again on each call.
        sqlite3_reset(m_stmt);
    }
    void finish() override {}

private:
    [[noreturn]] void fail() const
    {
        throw DbError(QStringLiteral("写入「%1」没有完成：%2").arg(m_plan.name, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    sqlite3 *m_db;
    const TablePlan &m_plan;
    sqlite3_stmt *m_stmt = nullptr;
};

// PostgreSQL: "copy … from stdin" in text format, sent in pieces of about a megabyte.
class PostgresWriter final : public RowWriter
{
public:
    PostgresWriter(PGconn *conn, const QString &quotedTable, const TablePlan &plan)
        : m_conn(conn)
        , m_plan(plan)
    {
        const QByteArray sql = QStringLiteral("copy %1(%2) from stdin").arg(quotedTable, plan.columns.join(QLatin1Char(','))).toUtf8();
        PGresult *r = PQexec(m_conn, sql.constData());
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        const QString error = started ? QString() : pgError(m_conn, r);
        PQclear(r);
        if (!started)
            throw DbError(QStringLiteral("写入「%1」没有完成：%2").arg(plan.name, error));
        m_open = true;
        // The spare room over kCopyChunk lets the row that crosses the limit usually fit without
        // growing the buffer.
        m_buffer.reserve(kCopyChunk + 4096);
    }
    ~PostgresWriter() override
    {
        if (!m_open)
            return;
        // Stopped part way: the server ends the copy with an error, and the transaction rolls back.
        PQputCopyEnd(m_conn, "stopped");
        while (PGresult *r = PQgetResult(m_conn))
            PQclear(r);
    }

    void write(const Row &row) override
    {
        for (int i = 0; i < row.size(); ++i) {
            // Fields are separated by tabs, with \N for NULL, mirroring what PostgresReader
            // decodes.
            if (i > 0)
                m_buffer.push_back('\t');
            if (row.isNull(i)) {
                m_buffer.append("\\N");
                continue;
            }
            for (const char c : row.field(i)) {
                switch (c) {
                // Backslash, tab, newline and CR are escaped so a field cannot break the line.
                case '\\': m_buffer.append("\\\\"); break;
                case '\t': m_buffer.append("\\t"); break;
                case '\n': m_buffer.append("\\n"); break;
                case '\r': m_buffer.append("\\r"); break;
                default: m_buffer.push_back(c); break;
                }
            }
        }
        m_buffer.push_back('\n');
        // The buffer is sent once it holds about a megabyte; finish() sends the rest.
        if (m_buffer.size() >= kCopyChunk)
            flush();
    }

    void finish() override
    {
        flush();
        // Cleared before ending the copy, so the destructor never ends it a second time, even when
        // this throws.
        m_open = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw DbError(QStringLiteral("写入「%1」没有完成：%2").arg(m_plan.name, pgError(m_conn)));
        QString error;
        while (PGresult *r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                error = pgError(m_conn, r);
            PQclear(r);
        }
        if (!error.isEmpty())
            throw DbError(QStringLiteral("写入「%1」没有完成：%2").arg(m_plan.name, error));
    }

private:
    void flush()
    {
        if (m_buffer.empty())
            return;
        if (PQputCopyData(m_conn, m_buffer.data(), int(m_buffer.size())) != 1)
            throw DbError(QStringLiteral("写入「%1」没有完成：%2").arg(m_plan.name, pgError(m_conn)));
        m_buffer.clear();
    }

    PGconn *m_conn;
    const TablePlan &m_plan;
    std::string m_buffer;
    bool m_open = false;
};

sqlite3 *sqliteHandle(const Session &s)
{
    return driverHandle<sqlite3>(s.database(), {"sqlite3*"});
}
PGconn *postgresHandle(const Session &s)
{
    return driverHandle<PGconn>(s.database(), {"PGconn*", "pg_conn*"});
}

} // namespace

QString quotedTable(const Session &s, const TablePlan &plan)
{
    // Only warehouse tables, whose names come from data, are quoted; the other tables' names are
    // used as they are.
    return plan.warehouse ? s.quoteName(plan.name) : plan.name;
}

std::unique_ptr<RowReader> reader(const Session &s, const TablePlan &plan)
{
    const QString sql = selectSql(quotedTable(s, plan), plan);
    // A missing handle for the session's driver falls through to the error below.
    if (sqlite3 *db = s.isSqlite() ? sqliteHandle(s) : nullptr)
        return std::make_unique<SqliteReader>(db, sql, plan);
    if (PGconn *conn = s.isPostgres() ? postgresHandle(s) : nullptr)
        return std::make_unique<PostgresReader>(conn, sql, plan);
    throw Error(QStringLiteral("这种数据库(%1)不能迁移").arg(s.settings().driver));
}

std::unique_ptr<RowWriter> writer(const Session &s, const TablePlan &plan)
{
    if (sqlite3 *db = s.isSqlite() ? sqliteHandle(s) : nullptr)
        return std::make_unique<SqliteWriter>(db, quotedTable(s, plan), plan);
    if (PGconn *conn = s.isPostgres() ? postgresHandle(s) : nullptr)
        return std::make_unique<PostgresWriter>(conn, quotedTable(s, plan), plan);
    throw Error(QStringLiteral("这种数据库(%1)不能迁移").arg(s.settings().driver));
}

} // namespace tavomi::maintenance::move
