/*
 * Opens the rows of one select as a LineStream, and openLines picks the path: the raw SQLite
 * statement when the driver exposes its handle, a PostgreSQL COPY text stream when it exposes a
 * PGconn, and otherwise a forward-only QSqlQuery. Each stream holds only the current row, and its
 * text views point into the engine's row or into the class's own buffers, so they last until the
 * next call to next(). Numbers are read into Exact, and text that is not a number reads as 0.
 * Failures throw DbError. readsBesideStream tells callers whether the connection still takes other
 * statements while a stream is open, which is false exactly when the COPY path would be used.
 */
#include "reports/line_stream.h"

#include "common/driver_handle.h"
#include "common/error.h"
#include "common/session.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

namespace tavomi::reports {

namespace {

// True for an invalid or null QVariant and also for a QVariant holding a null QString (QString(),
// not ""), so both bind as SQL NULL on every path.
bool isNullValue(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull());
}

// --- SQLite: the library's statement, stepped row by row in this process -----------------------

class SqliteLines final : public LineStream
{
public:
    // The select is prepared once, and its values are bound by position, so the first value in
    // select.values fills '?' number 1.
    SqliteLines(sqlite3 *db, const Query &select)
        : m_db(db)
        , m_values(select.values)
    {
        const QByteArray sql = select.sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
        for (int i = 0; i < m_values.size(); ++i) {
            const QVariant &v = m_values.at(i);
            int rc;
            if (isNullValue(v))
                rc = sqlite3_bind_null(m_stmt, i + 1);
            else if (v.typeId() == QMetaType::Double)
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            else {
                // SQLITE_STATIC makes SQLite keep pointing at these bytes rather than copying
                // them, so the UTF-8 copy is kept in m_texts for as long as the statement lives.
                m_texts.push_back(v.toString().toUtf8());
                rc = sqlite3_bind_text(m_stmt, i + 1, m_texts.back().constData(), int(m_texts.back().size()), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK)
                fail();
        }
    }
    // sqlite3_finalize on a null statement does nothing, so this is harmless when prepare failed.
    ~SqliteLines() override { sqlite3_finalize(m_stmt); }

    bool next() override
    {
        if (m_done)
            return false; // a step past the end would start the statement again
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // Any code other than SQLITE_ROW or SQLITE_DONE, such as SQLITE_BUSY, throws through
        // fail() and leaves m_done false.
        if (rc != SQLITE_DONE)
            fail();
        m_done = true;
        return false;
    }
    // False only when the SQLite library was built single-threaded, where sqlite3_threadsafe()
    // returns 0.
    bool readsOnAnyThread() const override { return sqlite3_threadsafe() != 0; }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::string_view text(int column) const override
    {
        // sqlite3_column_bytes is read after sqlite3_column_text, so the length counts the UTF-8
        // form just produced. A NULL column gives a null pointer and so an empty view.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
    }
    bool number(int column, Exact &out) const override
    {
        // INTEGER and FLOAT columns convert directly. TEXT and BLOB are parsed as text, and text
        // that does not parse gives Exact(), for example "abc" reads 0 and still returns true.
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return false;
        case SQLITE_INTEGER:
            out = Exact::fromInteger(sqlite3_column_int64(m_stmt, column));
            return true;
        case SQLITE_FLOAT:
            out = Exact::fromDouble(sqlite3_column_double(m_stmt, column));
            return true;
        default:
            if (!Exact::parse(text(column), out))
                out = Exact();
            return true;
        }
    }

private:
    // The message and code are read from the connection right after the failing call. SQLITE_BUSY
    // and SQLITE_LOCKED count as Transient and everything else counts as Other.
    [[noreturn]] void fail() const
    {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        throw DbError(message, sqlite3_errcode(m_db) == SQLITE_BUSY || sqlite3_errcode(m_db) == SQLITE_LOCKED
                                   ? DbError::Kind::Transient
                                   : DbError::Kind::Other);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_done = false;
    QVariantList m_values;
    std::vector<QByteArray> m_texts;
};

// --- PostgreSQL: COPY (select …) TO STDOUT in text form ----------------------------------------

// The select with its '?' marks replaced by literals (COPY takes no parameters). Marks inside
// quoted texts are left alone.
std::string withLiterals(PGconn *conn, const Query &select)
{
    // Marks are filled in order from select.values. For "a=? and b='?'" with values {5}, the
    // result is "a=5 and b='?'". A mark past the last value reads an invalid QVariant and becomes
    // NULL.
    const std::string sql = select.sql.toStdString();
    std::string out;
    out.reserve(sql.size() + 64);
    int next = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            out += c;
            // A doubled quote inside a text ('it''s') closes and then at once reopens the quoted
            // state, so it is still copied through unchanged.
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        const QVariant v = select.values.value(next++);
        if (isNullValue(v)) {
            out += "NULL";
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            out += v.toString().toStdString();
        } else {
            const QByteArray text = v.toString().toUtf8();
            char *literal = PQescapeLiteral(conn, text.constData(), std::size_t(text.size()));
            // PQescapeLiteral returns null on failure, for example for text that is not valid in
            // the connection's encoding. The reason is then read from the connection.
            if (!literal)
                throw DbError(QString::fromUtf8(PQerrorMessage(conn)));
            out += literal;
            PQfreemem(literal);
        }
    }
    return out;
}

class PostgresLines final : public LineStream
{
public:
    PostgresLines(PGconn *conn, const Query &select)
        : m_conn(conn)
    {
        // Because COPY cannot take bound parameters, the values are written into the SQL text as
        // literals.
        const std::string copy = "copy (" + withLiterals(conn, select) + ") to stdout";
        PGresult *r = PQexec(m_conn, copy.c_str());
        const bool started = PQresultStatus(r) == PGRES_COPY_OUT;
        // The message belongs to the result, so it is copied into a QString before PQclear frees
        // the result.
        const QString error = started ? QString() : QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (!started) {
            // The remaining results are drained so that the connection is idle again before the
            // error leaves the constructor.
            drain();
            throw DbError(error);
        }
        m_open = true;
    }
    ~PostgresLines() override
    {
        // This frees the last row that next() handed out and that no later call has released yet.
        if (m_buffer)
            PQfreemem(m_buffer);
        if (m_open) {
            // Read to the end: the connection takes no other statement before the stream is done.
            char *rest = nullptr;
            // With async 0, PQgetCopyData blocks and returns a positive length per row, so the
            // loop stops at -1 (end) or -2 (error).
            while (PQgetCopyData(m_conn, &rest, 0) > 0)
                PQfreemem(rest);
            drain();
        }
    }

    bool next() override
    {
        // The previous row's buffer is freed first, so any views from that row end here, as the
        // LineStream contract allows.
        if (m_buffer) {
            PQfreemem(m_buffer);
            m_buffer = nullptr;
        }
        if (!m_open)
            return false;
        // PQgetCopyData returns the row length, -1 when the COPY ended, or -2 on failure. In the
        // -1 case the final command status still has to be collected.
        const int n = PQgetCopyData(m_conn, &m_buffer, 0);
        if (n < 0) {
            m_buffer = nullptr;
            m_open = false;
            QString error;
            while (PGresult *r = PQgetResult(m_conn)) {
                // Once the COPY is done, the server sends one more result. Any status other than
                // PGRES_COMMAND_OK there means the select failed partway.
                if (PQresultStatus(r) != PGRES_COMMAND_OK)
                    error = QString::fromUtf8(PQresultErrorMessage(r));
                PQclear(r);
            }
            // The stream ends quietly only on -1 with no failed result. Because m_open is already
            // false, every later next() returns false.
            if (n == -2 || !error.isEmpty())
                throw DbError(error.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)) : error);
            return false;
        }
        split(m_buffer, n);
        return true;
    }
    // A server on this machine needs a core of its own to send the rows: with two cores, a
    // thread reading ahead would take it from the server.
    bool readsOnAnyThread() const override
    {
        // PQhost can return null. An empty host or one starting with '/' means a Unix socket, so
        // the server is on this machine. For example, "localhost" on 2 cores gives false, the same
        // on 4 cores gives true, and a remote host always gives true.
        const std::string host = PQhost(m_conn) ? PQhost(m_conn) : "";
        const bool local = host.empty() || host.front() == '/' || host == "localhost" || host == "127.0.0.1" || host == "::1";
        return !local || std::thread::hardware_concurrency() > 2;
    }
    // Column numbers are not checked here, so they must be below the field count of the current
    // row.
    bool isNull(int column) const override { return m_nulls[std::size_t(column)]; }
    std::string_view text(int column) const override { return m_fields[std::size_t(column)]; }
    bool number(int column, Exact &out) const override
    {
        if (m_nulls[std::size_t(column)])
            return false;
        if (!Exact::parse(m_fields[std::size_t(column)], out))
            out = Exact();
        return true;
    }

private:
    void drain()
    {
        while (PGresult *r = PQgetResult(m_conn))
            PQclear(r);
    }

    // One line of the text format: fields apart by tabs, "\N" for NULL, backslash escapes.
    void split(char *line, int size)
    {
        // A trailing newline is dropped, so the last field does not carry it.
        if (size > 0 && line[size - 1] == '\n')
            --size;
        m_fields.clear();
        m_nulls.clear();
        m_unescaped.clear();
        m_unescaped.reserve(std::size_t(size));
        int start = 0;
        // The loop runs through i == size, so the last field is emitted too. For "a\t\\N\tb" this
        // gives "a", NULL and "b", and an empty line gives one empty field.
        for (int i = 0; i <= size; ++i) {
            if (i < size && line[i] != '\t')
                continue;
            std::string_view field(line + start, std::size_t(i - start));
            // Only a field that is exactly \N is NULL. A field that is an escaped backslash
            // followed by N is unescaped into a literal "\N".
            const bool null = field == "\\N";
            if (!null && field.find('\\') != std::string_view::npos)
                field = unescape(field);
            m_fields.push_back(null ? std::string_view() : field);
            m_nulls.push_back(null);
            start = i + 1;
        }
    }
    std::string_view unescape(std::string_view field)
    {
        // Into a buffer reserved for the whole line, so earlier views stay valid.
        const std::size_t begin = m_unescaped.size();
        // Unescaped output is never longer than its input, so the push_backs stay within the
        // reserved size and never move the buffer. For example, "a\\tb" becomes "a", tab, "b", and
        // any other escaped character stands for itself.
        for (std::size_t i = 0; i < field.size(); ++i) {
            char c = field[i];
            // A lone backslash at the end of a field is kept as it is.
            if (c == '\\' && i + 1 < field.size()) {
                const char e = field[++i];
                switch (e) {
                case 't': c = '\t'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'v': c = '\v'; break;
                default: c = e; break;
                }
            }
            m_unescaped.push_back(c);
        }
        return std::string_view(m_unescaped.data() + begin, m_unescaped.size() - begin);
    }

    PGconn *m_conn;
    char *m_buffer = nullptr;
    bool m_open = false;
    std::vector<std::string_view> m_fields;
    std::vector<bool> m_nulls;
    std::string m_unescaped;
};

// --- Any other driver: a forward-only query --------------------------------------------------

class QueryLines final : public LineStream
{
public:
    // The select runs through the session, which binds the values. Each row is then copied out of
    // its QVariants.
    QueryLines(Session &session, const Query &select)
        : m_query(session.run(select.sql, select.values))
    {
        m_query.setForwardOnly(true);
    }
    bool next() override
    {
        if (!m_query.next())
            return false;
        // The column count is read from the record on every row, and the buffers are resized to
        // match it.
        const int n = m_query.record().count();
        m_row.resize(std::size_t(n));
        m_nulls.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const QVariant v = m_query.value(i);
            m_nulls[std::size_t(i)] = v.isNull();
            // A NULL value is stored as the text of its null QVariant, and isNull() still reports
            // it from m_nulls.
            m_row[std::size_t(i)] = v.toString().toStdString();
        }
        return true;
    }
    bool isNull(int column) const override { return m_nulls[std::size_t(column)]; }
    std::string_view text(int column) const override { return m_row[std::size_t(column)]; }
    bool number(int column, Exact &out) const override
    {
        if (m_nulls[std::size_t(column)])
            return false;
        if (!Exact::parse(m_row[std::size_t(column)], out))
            out = Exact();
        return true;
    }

private:
    QSqlQuery m_query;
    std::vector<std::string> m_row;
    std::vector<bool> m_nulls;
};

} // namespace

// False only when the session is PostgreSQL and its PGconn can be reached, which is exactly the
// case in which openLines streams through COPY.
bool readsBesideStream(Session &session)
{
    return !(session.isPostgres() && driverHandle<PGconn>(session.database(), {"PGconn*", "pg_conn*"}));
}

// The stream only borrows db. The caller keeps it open for as long as the stream lives, and closes
// it afterwards.
std::unique_ptr<LineStream> openSqliteLines(sqlite3 *db, const Query &select)
{
    return std::make_unique<SqliteLines>(db, select);
}

// When the native handle cannot be obtained, for example from an unexpected driver type name, this
// falls back to the forward-only query path.
std::unique_ptr<LineStream> openLines(Session &session, const Query &select)
{
    const QSqlDatabase db = session.database();
    if (session.isSqlite())
        if (sqlite3 *handle = driverHandle<sqlite3>(db, {"sqlite3*"}))
            return std::make_unique<SqliteLines>(handle, select);
    if (session.isPostgres())
        if (PGconn *conn = driverHandle<PGconn>(db, {"PGconn*", "pg_conn*"}))
            return std::make_unique<PostgresLines>(conn, select);
    return std::make_unique<QueryLines>(session, select);
}

} // namespace tavomi::reports
