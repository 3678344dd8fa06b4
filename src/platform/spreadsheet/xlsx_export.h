#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tavomi::spreadsheet {

// How the cells of an exported column are written.
enum class CellKind {
    Auto,   // numbers as numbers, "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" as date cells, other text as text
    Text,   // always text: codes keep their leading zeros, long digit strings stay exact
    Number, // numbers with the column's number format; what is not a number stays text
};

struct SheetColumn
{
    QString title;
    CellKind kind = CellKind::Auto;
    QString numberFormat; // Number columns: the spreadsheet format ("\"￥\"#,##0.00"); empty: general
};

// The spreadsheet forms of the lists' number formats.
inline const QString kMoneyFormat = QStringLiteral("\"￥\"#,##0.00;\"￥\"-#,##0.00"); // ￥1,234.50 as on screen
inline const QString kAmountFormat = QStringLiteral("0.00");
inline const QString kDecimal1Format = QStringLiteral("#,##0.0");

// Writes one worksheet that opens ready to use: a bold title row, frozen, with an autofilter over
// the columns; dates as date cells, numbers with their column's format, codes as text; column
// widths that fit their contents. The rows come from the source one at a time (it returns false
// when there are no more) and are streamed (constant memory), so large results need not sit in
// memory. Returns an empty string on success, otherwise the reason.
using RowSource = std::function<bool(QVariantList &row)>;
QString writeXlsx(const QString &path, const QString &sheetName, const QList<SheetColumn> &columns, const RowSource &source);
// The same with every column Auto.
QString writeXlsx(const QString &path, const QString &sheetName, const QStringList &titles, const RowSource &source);

// The file name the export dialog's choice becomes: ".xlsx" is appended unless the name already
// ends in it (any case).
QString withXlsxExtension(const QString &fileName);

} // namespace tavomi::spreadsheet
