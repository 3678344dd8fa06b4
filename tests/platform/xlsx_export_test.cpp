/*
 * Checks the spreadsheet writer end to end by feeding prepared rows through writeXlsx's row
 * callback into a file in a temporary folder, then parsing that file with readXlsx. Tests assert
 * on cell values, cell types, number formats, bold titles, the frozen first row, the autofilter
 * range and column widths. One test mixes text, date, money and plain number columns, and the
 * other writes titles with no rows.
 */
#include "spreadsheet/xlsx_export.h"
#include "support/xlsx_readback.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace tavomi;
using namespace tavomi::spreadsheet;
using tavomi::test::readXlsx;

namespace {

// Writes the rows to export.xlsx in the given folder and returns its path. A writer error is only
// a non-fatal failure, so the caller still reads the file.
QString written(const QTemporaryDir &dir, const QList<SheetColumn> &columns, const QList<QVariantList> &rows)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("export.xlsx"));
    // Captured by reference in the callback, so it advances from one call to the next.
    int next = 0;
    // Each call hands over one whole row and returns false once the list runs out, which ends the
    // writing. With an empty list the first call returns false, so only the title row is written.
    const QString error = writeXlsx(file, QStringLiteral("商品资料"), columns, [&](QVariantList &row) {
        if (next >= rows.size())
            return false;
        row = rows.at(next++);
        return true;
    });
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return file;
}

} // namespace

TEST(XlsxExport, CellsCarryTheirTypesAndFormats)
{
    QTemporaryDir dir;
    const QList<SheetColumn> columns = {
        {QStringLiteral("编码"), CellKind::Text, QString()},
        {QStringLiteral("日期"), CellKind::Auto, QString()},
        {QStringLiteral("品名"), CellKind::Auto, QString()},
        {QStringLiteral("金额"), CellKind::Number, kMoneyFormat},
        {QStringLiteral("数量"), CellKind::Number, QString()},
        {QStringLiteral("单价"), CellKind::Number, kAmountFormat},
    };
    const QString longName = QStringLiteral("进口特级红富士苹果礼盒装十二只");
    // Three data rows under the title fill rows 1 to 4, which is why the autofilter below spans
    // A1:F4.
    const QString file = written(dir, columns,
                                 {{QStringLiteral("007"), QStringLiteral("2026-03-15"), longName, 1234.5, 3, QStringLiteral("2.5")},
                                  {12345678901234567LL, QStringLiteral("2026-03-15 09:30:00"), QStringLiteral("瓜子"), -5.0, QVariant(),
                                   QStringLiteral("约2元")},
                                  {QStringLiteral("B01"), QStringLiteral("2026-13-40"), QStringLiteral("1899-12-31"), 0.0, 1e3, 0.005}});
    const auto sheet = readXlsx(file);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();

    // Title row: bold, frozen, with an autofilter over every column and row.
    for (const char *ref : {"A1", "D1", "F1"})
        EXPECT_TRUE(sheet.cell(QString::fromLatin1(ref)).bold) << ref;
    EXPECT_EQ(sheet.cell(QStringLiteral("A1")).value, QStringLiteral("编码"));
    EXPECT_FALSE(sheet.cell(QStringLiteral("A2")).bold);
    EXPECT_TRUE(sheet.frozenTitleRow) << sheet.sheetXml.left(600).toStdString();
    EXPECT_EQ(sheet.autoFilter, QStringLiteral("A1:F4"));

    // Each case gives the cell, its expected stored text or number, whether it is a text cell, and
    // its expected number format.
    const struct
    {
        const char *ref;
        const char *value;   // the stored number or text
        bool text;           // a text cell
        const char *format;  // the cell's number format
    } cases[] = {
        {"A2", "007", true, "@"},                              // codes keep their leading zeros
        {"A3", "12345678901234567", true, "@"},                // and stay exact when long
        {"B2", "46096", false, "yyyy-mm-dd"},                  // 2026-03-15 as a date cell
        {"B3", "46096.395833333336", false, "yyyy-mm-dd hh:mm:ss"},
        {"B4", "2026-13-40", true, "General"},                 // not a date: stays text
        {"C4", "1899-12-31", true, "General"},                 // before the spreadsheet's calendar
        {"D2", "1234.5", false, "\"￥\"#,##0.00;\"￥\"-#,##0.00"},
        {"D3", "-5", false, "\"￥\"#,##0.00;\"￥\"-#,##0.00"},
        {"E2", "3", false, "General"},
        {"E4", "1000", false, "General"},
        {"F2", "2.5", false, "0.00"},                          // numeric text in a number column
        {"F3", "约2元", true, "General"},                       // what is not a number stays text
    };
    for (const auto &c : cases) {
        const auto cell = sheet.cell(QString::fromLatin1(c.ref));
        SCOPED_TRACE(c.ref);
        if (c.text) {
            // Either inline or shared strings pass, so the test does not depend on how the writer
            // stores text.
            EXPECT_TRUE(cell.type == QLatin1String("inlineStr") || cell.type == QLatin1String("s")) << cell.type.toStdString();
            EXPECT_EQ(cell.value, QString::fromUtf8(c.value));
        } else {
            // A number cell has either no type attribute or "n".
            EXPECT_TRUE(cell.type.isEmpty() || cell.type == QLatin1String("n")) << cell.type.toStdString();
            // Numbers are compared within 1e-6, so B3's 9:30 time, stored as the day fraction
            // 9.5/24 = 0.3958333, need not match digit for digit.
            EXPECT_NEAR(cell.value.toDouble(), QString::fromLatin1(c.value).toDouble(), 1e-6);
        }
        EXPECT_EQ(cell.numberFormat, QString::fromUtf8(c.format));
    }
    // E3 is the second data row's QVariant() under 数量.
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("E3"))); // an empty value writes no cell

    // Widths fit: the long Chinese name's column is the widest, none beyond the cap, none cut.
    ASSERT_EQ(sheet.columnWidths.size(), 6);
    // The 15-character name needs a width of at least 30, which is two units per character.
    EXPECT_GE(sheet.columnWidths.at(2), 2.0 * longName.size());
    EXPECT_GE(sheet.columnWidths.at(0), 17);       // the 17-digit code
    EXPECT_GE(sheet.columnWidths.at(1), 19);       // date and time
    // Every column stays between a width of 6 and 61.
    for (double w : sheet.columnWidths) {
        EXPECT_GE(w, 6);
        EXPECT_LE(w, 61);
    }
}

TEST(XlsxExport, AnEmptyResultStillOpensWithItsTitles)
{
    QTemporaryDir dir;
    // Two columns and no rows, so the helper's callback returns false on its first call.
    const QString file = written(dir, {{QStringLiteral("编码"), CellKind::Text, QString()}, {QStringLiteral("金额"), CellKind::Number, kMoneyFormat}}, {});
    const auto sheet = readXlsx(file);
    EXPECT_EQ(sheet.cell(QStringLiteral("B1")).value, QStringLiteral("金额"));
    // With no data the filter covers only the title row.
    EXPECT_EQ(sheet.autoFilter, QStringLiteral("A1:B1"));
    EXPECT_TRUE(sheet.frozenTitleRow);
}
