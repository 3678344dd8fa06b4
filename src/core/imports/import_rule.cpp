/*
 * Turns the cells of a sheet row into the columns and values of an insert. RowValues pairs each
 * chosen caption with its trimmed cell. ImportRule's constructor uses the schema to note which
 * offered columns hold numbers. appendChosen then walks the captions in order and converts the
 * cells of those columns to doubles.
 */
#include "imports/import_rule.h"

#include "common/schema.h"

namespace tavomi::imports {

bool ImportDescriptor::columnOf(const QString &caption, QString *column) const
{
    for (const ImportColumn &c : offered) {
        if (c.caption == caption) {
            if (column)
                *column = c.column;
            return true;
        }
    }
    return false;
}

RowValues::RowValues(const QStringList &captions, const QStringList &cells)
    : m_captions(captions)
{
    m_values.reserve(captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        // Past the last cell, value() yields a null string, so a short row still gets one value
        // for each caption.
        QString v = cells.value(i).trimmed();
        if (v.isNull())
            v = QLatin1String(""); // an empty cell is stored as '', never as NULL
        m_values << v;
    }
}

QString RowValues::value(const QString &caption) const
{
    const qsizetype i = m_captions.indexOf(caption);
    // A caption that was not chosen gives a null string, which differs from an empty cell's ''.
    return i < 0 ? QString() : m_values.at(i);
}

ImportRule::ImportRule(ImportDescriptor descriptor)
    : m_descriptor(std::move(descriptor))
{
    for (const ImportColumn &c : m_descriptor.offered)
        if (!c.column.isEmpty() && isNumberColumn(m_descriptor.table, c.column))
            m_numberColumns << c.column;
}

void ImportRule::start(Session &) {}

void ImportRule::finishBatch(Session &, const QList<PreparedRow> &) {}

bool isNumberColumn(const QString &table, const QString &column)
{
    const schema::Table *t = schema::findTable(table);
    if (!t)
        return false;
    for (const schema::Column &c : t->columns)
        if (c.name == column)
            return c.kind == schema::Kind::Number || c.kind == schema::Kind::Integer;
    return false;
}

QVariant emptyValue(const QString &table, const QString &column)
{
    return isNumberColumn(table, column) ? QVariant(0.0) : QVariant(QString(QLatin1String("")));
}

void ImportRule::appendChosen(const RowValues &values, PreparedRow &row) const
{
    for (int i = 0; i < values.size(); ++i) {
        QString column;
        // Skips a caption that is not offered, one with no column, or a column already in the row,
        // so the first value for a column wins.
        if (!m_descriptor.columnOf(values.captions().at(i), &column) || column.isEmpty() || row.columns.contains(column))
            continue;
        row.columns << column;
        const QString v = values.at(i);
        if (m_numberColumns.contains(column))
            row.values << (v.isEmpty() ? 0.0 : v.toDouble());
        else
            row.values << v;
    }
}

} // namespace tavomi::imports
