#pragma once

#include "common/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace tavomi {

class Session;

namespace imports {

// A column the import wizard offers: the caption the user sees (the master form's caption
// where it differs from the column's name) and the table column it is written to (empty for a
// value that has no column of its own, such as the goods' 规格, its size or grade).
struct ImportColumn
{
    QString caption;
    QString column;
};

// What the wizard of one import shows and the engine checks before it starts.
struct ImportDescriptor
{
    QString formName;            // Tfrm_khpump …
    QString caption;             // the window title
    QString table;               // the target table
    QString listName;            // 客户资料: "<客户资料>表的全部列"
    QList<ImportColumn> offered; // in the table's column order
    QStringList preset;          // captions always chosen and never removed
    QString presetText;          // the refusal of removing one of them
    QStringList valueRequired;   // captions whose cell may not be empty
    QString note;                // the note beside the chosen list
    bool bulkButtons = true;     // ">>" (all) and "<<" (back to the preset) are offered
    QString addText = QStringLiteral(">");
    QString removeText = QStringLiteral("<");
    QString right;               // the permission the import needs; empty: none
    QString logText;             // the log row, with %1 for the number of rows imported

    // The column of a caption, or empty; false when the caption is not offered.
    bool columnOf(const QString &caption, QString *column) const;
};

// Whether a column of a table holds numbers; the value an empty cell of it is stored as
// ('' for texts, 0 for numbers).
bool isNumberColumn(const QString &table, const QString &column);
QVariant emptyValue(const QString &table, const QString &column);

// The cells of one sheet row, matched to the chosen captions by position and trimmed.
class RowValues
{
public:
    RowValues(const QStringList &captions, const QStringList &cells);
    const QStringList &captions() const { return m_captions; }
    QString value(const QString &caption) const;
    bool has(const QString &caption) const { return m_captions.contains(caption); }
    QString at(int i) const { return m_values.value(i); }
    int size() const { return int(m_captions.size()); }

private:
    QStringList m_captions;
    QStringList m_values;
};

// A row the rule has made ready: the columns and values of its insert, and the code and name
// it is known by. The table's other columns are written as '' (texts) or 0 (numbers), so that
// an imported row holds no NULL.
struct PreparedRow
{
    QString code;
    QString name;
    QStringList columns;
    QVariantList values;
};

// A row the import refuses; the engine reports it with its row number and goes on.
class RowRefused : public Error
{
public:
    using Error::Error;
};

// The rule of one import: how a sheet row becomes a table row. Runs inside the import's
// transaction; refuses a row by throwing RowRefused.
class ImportRule
{
public:
    explicit ImportRule(ImportDescriptor descriptor);
    virtual ~ImportRule() = default;
    const ImportDescriptor &descriptor() const { return m_descriptor; }

    // Before the first row: refuse the whole import (tavomi::Error) or read what every row needs.
    virtual void start(Session &session);
    enum class Action { Insert, Skip };
    // Fills `row` for the insert, or says that the row is there already. `note` receives a remark
    // for the summary (a changed code).
    virtual Action prepare(Session &session, const RowValues &values, PreparedRow &row, QString *note) = 0;
    // After the rows of a batch are inserted, in the same transaction.
    virtual void finishBatch(Session &session, const QList<PreparedRow> &inserted);
    // After the import: NULLs of these columns become '' (texts) or 0 (numbers) in every row,
    // so that the master form's searches find the rows.
    virtual QStringList cleanUpColumns() const = 0;

protected:
    // The chosen captions' columns and values, in the chosen order, with texts as they are and
    // numbers of number columns as numbers (an empty cell is 0).
    void appendChosen(const RowValues &values, PreparedRow &row) const;

private:
    ImportDescriptor m_descriptor;
    QStringList m_numberColumns;
};

} // namespace imports
} // namespace tavomi
