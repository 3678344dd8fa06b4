#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class QSqlDatabase;

namespace tavomi {

// What the user reads of a failed statement: a sentence naming the table it wrote or read, and the
// database's own reason on a second line; never the statement itself.
QString dbFailureText(const QString &reason, const QString &sql);

// A statement prepared once and run many times, one row of a bill after another. The session
// keeps one per text (Session::statement) until the connection closes.
//
// On SQLite it binds and steps through the library's own statement handle: Qt's positional
// binding builds a placeholder name and looks it up in a hash for every value, which on a
// 2,000-line bill cost more than the updates themselves. Elsewhere it is a prepared QSqlQuery.
// Both bind the same way: a null QVariant or a null QString is NULL, an empty QString is ''.
class Statement
{
public:
    virtual ~Statement() = default;

    // Binds the values by position ('?') and runs the statement; throws DbError. The rows of a
    // select are then read with next().
    virtual void exec(const QVariantList &values) = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual QString text(int column) const = 0;
    // text(column), given as `previous` itself when the column holds the same (non-empty) text: a
    // column that repeats from row to row (a unit, a warehouse) is then neither decoded nor copied.
    virtual QString text(int column, [[maybe_unused]] const QString &previous) const { return text(column); }
    virtual double number(int column) const = 0;
    // Rows changed by the last exec of an insert, update or delete.
    virtual int rowsAffected() const = 0;
    // Lets go of the rows not read yet (a statement left on a row holds SQLite's read snapshot).
    virtual void finish() = 0;

    // Binds, runs and finishes; the rows changed.
    int execute(const QVariantList &values)
    {
        exec(values);
        const int n = rowsAffected();
        finish();
        return n;
    }
    // Whether the statement gives a row for these values.
    bool exists(const QVariantList &values)
    {
        exec(values);
        const bool found = next();
        finish();
        return found;
    }

    // Prepares sql on the connection; throws DbError with the driver's text.
    static std::unique_ptr<Statement> prepare(const QSqlDatabase &db, const QString &sql);
};

// SQLite: adds the program's own SQL functions to the connection (no-op on other engines):
//   package_text(quantity, perBig, first, second, third, names) = packageTextOf(quantity / perBig,
//   the packing's ratios, names), NULL when perBig is 0 or the packing cannot express it.
//   A posting then writes a stock row's package text in the update itself, without reading the
//   row first.
void addSqlFunctions(const QSqlDatabase &db);

} // namespace tavomi
