#pragma once

#include "reports/exact_decimal.h"
#include "reports/report_sql.h"

#include <memory>
#include <string_view>

struct sqlite3;

namespace tavomi {
class Session;
}

namespace tavomi::reports {

// The rows of one select read once, front to back, as the engine gives them: SQLite through the
// library's own statement handle, PostgreSQL as a COPY text stream (the fastest way rows leave
// that server), any other driver through a forward-only query. Texts come as UTF-8 views that
// are valid until the next row; numbers as exact decimals.
class LineStream
{
public:
    virtual ~LineStream() = default;
    // The next row; false at the end, and every time after it.
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // The column's UTF-8 bytes (empty for NULL).
    virtual std::string_view text(int column) const = 0;
    // The column as an exact decimal; false for NULL (out unchanged). Text that is no number reads 0.
    virtual bool number(int column, Exact &out) const = 0;
    // Whether the rows may be read on another thread than the one that opened the stream (while
    // that one leaves the connection alone).
    virtual bool readsOnAnyThread() const { return false; }
};

// Whether the connection takes other statements while a stream of it is open (a COPY does not).
bool readsBesideStream(Session &session);

// Runs the select with its values bound; throws DbError.
std::unique_ptr<LineStream> openLines(Session &session, const Query &select);

// The same on a SQLite connection of the caller's own.
std::unique_ptr<LineStream> openSqliteLines(sqlite3 *db, const Query &select);

} // namespace tavomi::reports
