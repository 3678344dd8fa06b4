/*
 * Runs prepared statements behind one Statement interface: Statement::prepare picks
 * SqliteStatement when the Qt driver hands out a raw sqlite3 handle, and otherwise QtStatement, a
 * forward-only QSqlQuery. A caller runs exec() with the positional values, reads rows with next()
 * and value(), text() or number(), and calls finish() to let go of an open read. SqliteStatement
 * steps once inside exec(), so a select's first row waits as pending until the first next(), while
 * a statement without rows is reset at once and keeps its change count. addSqlFunctions registers
 * the SQL function package_text on a SQLite connection. Failures become DbError, worded by
 * dbFailureText and classified by dbErrorKind.
 */
#include "common/statement.h"

#include "common/error.h"
#include "common/session.h"
#include "common/text_utils.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <sqlite3.h>

namespace tavomi {

namespace {

// A null QString binds as NULL, as Qt's drivers bind it.
bool isNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    // A QString or QByteArray inside a non-null variant is checked by its own isNull, so a null
    // string binds as NULL rather than as empty text.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    default:
        return false;
    }
}

class SqliteStatement final : public Statement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql)
        : m_db(db)
        , m_sql(sql)
    {
        const QByteArray text = sql.toUtf8();
        // The text length is given in bytes, so no terminator is needed; PERSISTENT suits
        // statements the session keeps for many runs.
        const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            // The message is read before finalizing.
            const DbError e = failure(rc);
            sqlite3_finalize(m_stmt);
            throw e;
        }
        // Every column read is bounded by this count.
        m_columns = sqlite3_column_count(m_stmt);
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    void exec(const QVariantList &values) override
    {
        // Resetting ends a read left open by the previous run before the values are bound again.
        sqlite3_reset(m_stmt);
        // The texts are bound without a copy: the list is kept until the next exec, for the
        // rows of a select are stepped after this returns.
        m_values = values;
        const int count = sqlite3_bind_parameter_count(m_stmt);
        // Two values for a text with three '?' throw with "参数个数不符 (2/3)", values first,
        // placeholders second.
        if (count != m_values.size())
            throw DbError(dbFailureText(QStringLiteral("参数个数不符 (%1/%2)").arg(m_values.size()).arg(count), m_sql),
                          DbError::Kind::Other);
        for (int i = 0; i < count; ++i) {
            const int rc = bind(i + 1, m_values.at(i));
            if (rc != SQLITE_OK)
                throw failure(rc);
        }
        m_pending = false;
        m_changes = 0;
        // Writes finish inside this one step; a select holds its first row here.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_pending = true; // the first row waits for next()
        } else if (rc == SQLITE_DONE) {
            // The statement is reset at once so it keeps no snapshot of the file open.
            m_changes = sqlite3_changes(m_db);
            sqlite3_reset(m_stmt);
        } else {
            // The error is read before the reset.
            const DbError e = failure(rc);
            sqlite3_reset(m_stmt);
            throw e;
        }
        // No row is readable until next() hands out the pending one.
        m_onRow = false;
    }

    bool next() override
    {
        // The first row was already stepped in exec(): hand it out without stepping again.
        if (m_pending) {
            m_pending = false;
            m_onRow = true;
            return true;
        }
        // After the last row the statement is reset, and stepping it would run it from the start,
        // so next() stays false until the next exec().
        if (!m_onRow)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_onRow = false;
        if (rc == SQLITE_DONE) {
            // Resetting at the end releases the statement's read.
            sqlite3_reset(m_stmt);
            return false;
        }
        const DbError e = failure(rc);
        sqlite3_reset(m_stmt);
        throw e;
    }

    QVariant value(int column) const override
    {
        // Outside a row or outside the columns, the result is the same as for NULL.
        if (!m_onRow || column < 0 || column >= m_columns)
            return {};
        // Chosen by the storage class of this row's value, not by the column's declared type; text
        // lands in the default branch.
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, column));
        case SQLITE_NULL:
            return {};
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                                       sqlite3_column_bytes(m_stmt, column)));
        default:
            return QVariant(text(column));
        }
    }

    QString text(int column) const override
    {
        if (!m_onRow || column < 0 || column >= m_columns || sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return {};
        // The file holds UTF-8: Qt's decoder is quicker than the library's conversion to UTF-16.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }

    QString text(int column, const QString &previous) const override
    {
        // When the stored bytes equal previous, previous itself is returned, sharing its data
        // instead of building a new string, as for a name repeated row after row.
        if (previous.isEmpty() || !m_onRow || column < 0 || column >= m_columns || sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return text(column);
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        const QUtf8StringView stored(p, sqlite3_column_bytes(m_stmt, column));
        return QAnyStringView::equal(stored, previous) ? previous : QString::fromUtf8(stored.data(), stored.size());
    }

    double number(int column) const override
    {
        if (!m_onRow || column < 0 || column >= m_columns)
            return 0;
        if (sqlite3_column_type(m_stmt, column) == SQLITE_TEXT)
            return text(column).toDouble(); // as QVariant::toDouble reads a text
        return sqlite3_column_double(m_stmt, column);
    }

    int rowsAffected() const override { return m_changes; }

    void finish() override
    {
        // Only an open read needs a reset; a finished statement was already reset.
        if (m_pending || m_onRow)
            sqlite3_reset(m_stmt);
        m_pending = m_onRow = false;
    }

private:
    int bind(int index, const QVariant &v)
    {
        // NULL is checked first, so a null QString never binds as empty text.
        if (isNull(v))
            return sqlite3_bind_null(m_stmt, index);
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString *s = static_cast<const QString *>(v.constData());
            // Bound without a copy: m_values keeps the string alive until the next exec(); the
            // length is in bytes, two per QChar.
            return sqlite3_bind_text16(m_stmt, index, s->constData(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
        }
        case QMetaType::Double:
            return sqlite3_bind_double(m_stmt, index, v.toDouble());
        case QMetaType::Int:
        // A bool binds as 0 or 1.
        case QMetaType::Bool:
            return sqlite3_bind_int(m_stmt, index, v.toInt());
        // UInt goes through int64, so values above the int range stay positive.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        case QMetaType::QByteArray: {
            const QByteArray *b = static_cast<const QByteArray *>(v.constData());
            return sqlite3_bind_blob(m_stmt, index, b->constData(), int(b->size()), SQLITE_STATIC);
        }
        default: {
            // Dates and times as ISO text, the rest as the text Qt makes of it.
            QString s;
            // A date-time binds as ISO text with milliseconds and a time as hh:mm:ss.zzz; anything
            // else is bound as the text QVariant::toString makes of it.
            if (v.typeId() == QMetaType::QDateTime)
                s = v.toDateTime().toString(Qt::ISODateWithMs);
            else if (v.typeId() == QMetaType::QTime)
                s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            else
                s = v.toString();
            // The string is local and gone after return, so the library copies it (TRANSIENT).
            return sqlite3_bind_text16(m_stmt, index, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        }
    }

    // The error as Qt's driver words it: the library's message, then what failed.
    DbError failure(int rc) const
    {
        const QString database = QString::fromUtf8(sqlite3_errmsg(m_db));
        // The mask keeps the primary code: 517, the extended busy code, becomes 5 and is
        // classified as Transient.
        return DbError(dbFailureText(database, m_sql), dbErrorKind(QString::number(rc & 0xff), database));
    }

    sqlite3 *m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    int m_columns = 0;
    QVariantList m_values;
    int m_changes = 0;
    bool m_pending = false; // stepped onto the first row, not given out yet
    bool m_onRow = false;
};

class QtStatement final : public Statement
{
public:
    QtStatement(const QSqlDatabase &db, const QString &sql)
        : m_query(db)
        , m_sql(sql)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            throw dbFailure(m_query.lastError(), sql);
    }

    void exec(const QVariantList &values) override
    {
        m_query.finish();
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw dbFailure(m_query.lastError(), m_sql);
    }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }
    QString text(int column) const override { return m_query.value(column).toString(); }
    double number(int column) const override { return m_query.value(column).toDouble(); }
    int rowsAffected() const override { return m_query.numRowsAffected(); }
    void finish() override { m_query.finish(); }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// Only a driver whose handle is typed "sqlite3*" yields one; any other gives null, and prepare
// falls back to QtStatement.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString argumentText(sqlite3_value *v)
{
    // A NULL argument gives a null pointer with 0 bytes, which becomes an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Arguments: quantity, per-big count, three packing ratios, unit names.
void packageText(sqlite3_context *context, int, sqlite3_value **argv)
{
    const double perBig = sqlite3_value_double(argv[1]);
    // A per-big count of 0 gives NULL instead of a division by zero.
    if (perBig == 0) {
        sqlite3_result_null(context);
        return;
    }
    const PackingRatios ratios{sqlite3_value_int64(argv[2]), sqlite3_value_int64(argv[3]), sqlite3_value_int64(argv[4])};
    const double quantity = sqlite3_value_double(argv[0]) / perBig;
    // Written straight as UTF-8 where it can be (once per stock row a posting changes).
    char made[kPackageTextUtf8Bytes];
    const auto *names = reinterpret_cast<const char *>(sqlite3_value_text(argv[5]));
    // The fast path reports -1 for NULL, a length of 0 or more for text written into made, and any
    // other negative value to fall back to the QString path below.
    const int length = packageTextUtf8(sqlite3_value_double(argv[0]), perBig, ratios, names, sqlite3_value_bytes(argv[5]), made);
    if (length == -1) {
        sqlite3_result_null(context);
        return;
    }
    if (length >= 0) {
        // made lives on the stack, so the library copies it.
        sqlite3_result_text(context, made, length, SQLITE_TRANSIENT);
        return;
    }
    // A null result from the fallback also becomes NULL.
    const QString text = packageTextOf(quantity, ratios, argumentText(argv[5]));
    if (text.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

void addSqlFunctions(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return;
    // Six arguments, UTF-8; DETERMINISTIC lets SQLite reuse results within a statement and accept
    // the function in index expressions.
    const int rc = sqlite3_create_function_v2(handle, "package_text", 6, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, packageText,
                                              nullptr, nullptr, nullptr);
    // The library's message is thrown as it stands.
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

std::unique_ptr<Statement> Statement::prepare(const QSqlDatabase &db, const QString &sql)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接没有打开"));
    // The fast statement class is used only when the raw SQLite handle can be taken from the
    // driver.
    if (sqlite3 *handle = sqliteHandle(db))
        return std::make_unique<SqliteStatement>(handle, sql);
    return std::make_unique<QtStatement>(db, sql);
}

} // namespace tavomi
