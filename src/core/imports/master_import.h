#pragma once

#include "imports/import_rule.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace tavomi {

class Session;

namespace imports {

// One data row of the sheet (the row below the title row on), by its number in the sheet.
struct SourceRow
{
    int number = 0;
    QStringList cells;
};
// Hands out the rows one at a time; false when there are no more.
using RowSource = std::function<bool(SourceRow &)>;
// Told how many rows have been looked at; returns false to stop the import there.
using ImportProgress = std::function<bool(int processed)>;

struct RefusedRow
{
    int number = 0;
    QString reason;
    QStringList cells;
};

struct ImportResult
{
    int processed = 0;    // rows looked at (empty rows not counted)
    int imported = 0;
    int skipped = 0;      // already stored
    QList<RefusedRow> refused;
    QStringList notes;    // remarks such as changed codes
    bool cancelled = false;
};

// Rows are written in batches of this many, each batch one transaction.
inline constexpr int kImportBatchRows = 2000;

// Checks the chosen captions and the permission (tavomi::Error), then imports the rows: each row
// is matched to the chosen captions by position, checked against the column rules, made ready by
// the rule and inserted. A refused row is reported and the others go in. Rows go in by batches,
// each one transaction; when the database refuses a row, its batch is taken again row by row so
// that only that row stays out. A stop asked for by `progress` keeps every row written before it.
// Afterwards NULLs of the rule's clean-up columns are filled and one log row is written.
ImportResult runImport(Session &session, ImportRule &rule, const QStringList &chosen, const RowSource &rows,
                       const ImportProgress &progress = {}, int batchRows = kImportBatchRows);

// Empty when the chosen captions can be imported; otherwise why not.
QString chosenProblem(const ImportDescriptor &descriptor, const QStringList &chosen);

} // namespace imports
} // namespace tavomi
