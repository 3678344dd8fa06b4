#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tavomi::spreadsheet {

// One row of a worksheet: its number as the spreadsheet shows it (1 = the first row) and its
// cells as text, from column A on. Numbers read in the general format ("12", "3.5"), dates as
// yyyy-MM-dd, empty cells as "". Trailing empty cells may be missing.
struct SheetRow
{
    int number = 0;
    QStringList cells;
};

// The rows of one worksheet, read one at a time so that a large sheet never sits in memory.
// Rows without any cell may be skipped.
class SheetCursor
{
public:
    virtual ~SheetCursor() = default;
    // The next row; false at the end. Throws tavomi::Error when the file turns out to be damaged.
    virtual bool next(SheetRow &row) = 0;
    // How many rows the sheet says it has (its last row number), or -1 when it does not say.
    virtual int rowCountHint() const { return -1; }
};

// A workbook opened for reading: Excel 97-2003 (.xls), Excel 2007 and later (.xlsx), or a
// comma-separated text file (.csv, UTF-8 or GB18030), which has one sheet named after the file.
class WorkbookReader
{
public:
    virtual ~WorkbookReader() = default;
    // The sheet names in the workbook's own order.
    virtual QStringList sheetNames() const = 0;
    // Throws tavomi::Error when there is no such sheet or it cannot be read.
    virtual std::unique_ptr<SheetCursor> openSheet(const QString &name) = 0;
};

// Opens the file by its extension (any case); throws tavomi::Error with the reason.
std::unique_ptr<WorkbookReader> openWorkbook(const QString &path);

std::unique_ptr<WorkbookReader> openXls(const QString &path);
std::unique_ptr<WorkbookReader> openXlsx(const QString &path);
std::unique_ptr<WorkbookReader> openCsv(const QString &path);

// The filter of the open dialog: every kind first, then each on its own.
QString workbookFileFilter();

// The general float-to-text form of a cell's number: up to 15 significant digits, no exponent
// for whole numbers up to 15 digits (telephone numbers stay readable).
QString cellNumberText(double value);
// yyyy-MM-dd of a spreadsheet date serial (days since 1899-12-30, or since 1904-01-01).
QString cellDateText(double serial, bool base1904 = false);

} // namespace tavomi::spreadsheet
