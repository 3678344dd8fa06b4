// The spreadsheet readers: every kind of file gives the same rows for the same cells.

#include "common/error.h"
#include "spreadsheet/sheet_reader.h"
#include "support/hostile_workbook.h"
#include "support/workbook_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tavomi;
using namespace tavomi::spreadsheet;
using namespace tavomi::test;

namespace {

QList<SheetRow> readAll(WorkbookReader &book, const QString &sheet)
{
    QList<SheetRow> rows;
    std::unique_ptr<SheetCursor> cursor = book.openSheet(sheet);
    SheetRow row;
    while (cursor->next(row))
        rows << row;
    return rows;
}

void expectRows(const QList<SheetRow> &rows, const QList<QPair<int, QStringList>> &expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(i).number, expected.at(i).first);
        EXPECT_EQ(rows.at(i).cells, expected.at(i).second);
    }
}

} // namespace

// Shared and inline strings, whole and decimal numbers, a long telephone number, a date, an
// empty cell inside a row and an empty row between rows.
TEST(SheetReader, XlsxGivesTextsNumbersDatesAndGaps)
{
    for (const bool inlineStrings : {false, true}) {
        SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("客户.xlsx"));
        writeXlsxFixture(path,
                         {{QStringLiteral("客户"),
                           {{QStringLiteral("公司名"), QStringLiteral("电话"), QStringLiteral("期初应收"), QStringLiteral("日期")},
                            {QStringLiteral("华联超市"), 13800138000.0, 1200.5, QDate(2026, 3, 15)},
                            {QStringLiteral("东方商行"), QVariant(), -35, QVariant()},
                            {},
                            {QStringLiteral("O'Brien \"贸易\" & <Co>")}}},
                          {QStringLiteral("Sheet2"), {{QStringLiteral("x")}}}},
                         inlineStrings);
        std::unique_ptr<WorkbookReader> book = openWorkbook(path);
        EXPECT_EQ(book->sheetNames(), QStringList({QStringLiteral("客户"), QStringLiteral("Sheet2")}));
        EXPECT_EQ(book->openSheet(QStringLiteral("客户"))->rowCountHint(), 5);
        expectRows(readAll(*book, QStringLiteral("客户")),
                   {{1, {QStringLiteral("公司名"), QStringLiteral("电话"), QStringLiteral("期初应收"), QStringLiteral("日期")}},
                    {2, {QStringLiteral("华联超市"), QStringLiteral("13800138000"), QStringLiteral("1200.5"), QStringLiteral("2026-03-15")}},
                    {3, {QStringLiteral("东方商行"), QString(), QStringLiteral("-35")}},
                    {5, {QStringLiteral("O'Brien \"贸易\" & <Co>")}}});
        expectRows(readAll(*book, QStringLiteral("Sheet2")), {{1, {QStringLiteral("x")}}});
    }
}

// The kept Excel 97-2003 workbook: Chinese text, numbers, an empty cell, a date on a second sheet.
TEST(SheetReader, XlsGivesTheSameCells)
{
    std::unique_ptr<WorkbookReader> book = openWorkbook(fixturePath(QStringLiteral("partners.xls")));
    EXPECT_EQ(book->sheetNames(), QStringList({QStringLiteral("客户"), QStringLiteral("日期")}));
    expectRows(readAll(*book, QStringLiteral("客户")),
               {{1, {QStringLiteral("公司名"), QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("期初应收")}},
                {2, {QStringLiteral("华联超市"), QStringLiteral("北京路1号"), QStringLiteral("13800138000"), QStringLiteral("1200.5")}},
                {3, {QStringLiteral("东方商行"), QString(), QStringLiteral("88123456"), QStringLiteral("0")}},
                {4, {QStringLiteral("O'Brien 贸易"), QStringLiteral("人民路\"8\"号"), QString(), QStringLiteral("-35")}}});
    expectRows(readAll(*book, QStringLiteral("日期")), {{1, {QStringLiteral("日期")}}, {2, {QStringLiteral("2026-03-15")}}});
}

// A text file is read in the encoding it was written in; quoted cells keep commas, quotes and
// line breaks; blank lines are skipped; the one sheet is named after the file. A row is numbered
// by the line it starts on (row 3 takes two lines) and has no trailing empty cells.
TEST(SheetReader, CsvDetectsItsEncodingAndQuoting)
{
    const QList<QVariantList> rows = {
        {QStringLiteral("公司名"), QStringLiteral("地址")},
        {QStringLiteral("华联超市"), QStringLiteral("北京路1号,二楼")},
        {QStringLiteral("O'Brien \"贸易\""), QStringLiteral("第一行\n第二行")},
        {QStringLiteral("瓜子"), QString()},
    };
    for (const QByteArray &encoding : {QByteArray("UTF-8"), QByteArray("UTF-8-BOM"), QByteArray("GB18030")}) {
        SCOPED_TRACE(encoding.constData());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("客户资料.csv"));
        writeCsvFixture(path, rows, encoding);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n,\r\n");   // a blank line and an empty record at the end
        f.close();
        std::unique_ptr<WorkbookReader> book = openWorkbook(path);
        EXPECT_EQ(book->sheetNames(), QStringList({QStringLiteral("客户资料")}));
        expectRows(readAll(*book, QStringLiteral("客户资料")),
                   {{1, {QStringLiteral("公司名"), QStringLiteral("地址")}},
                    {2, {QStringLiteral("华联超市"), QStringLiteral("北京路1号,二楼")}},
                    {3, {QStringLiteral("O'Brien \"贸易\""), QStringLiteral("第一行\n第二行")}},
                    {5, {QStringLiteral("瓜子")}}});
    }
}

// A row saved with a whole line of formatted columns (16,384 or 50,001 separators) gives its
// filled cells only, at once; empty cells between filled ones stay.
TEST(SheetReader, CsvDropsTrailingEmptyColumns)
{
    QTemporaryDir dir;
    for (const int columns : {16384, 50001}) {
        SCOPED_TRACE(columns);
        const QString path = dir.filePath(QStringLiteral("wide.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray tail(columns - 3, ',');
        for (int r = 0; r < 200; ++r)
            f.write((r == 0 ? QByteArray("公司名,,电话") : QByteArray("客户") + QByteArray::number(r) + ",,8800") + tail + "\r\n");
        f.close();
        std::unique_ptr<WorkbookReader> book = openWorkbook(path);
        const QList<SheetRow> rows = readAll(*book, QStringLiteral("wide"));
        ASSERT_EQ(rows.size(), 200);
        EXPECT_EQ(rows.first().cells, QStringList({QStringLiteral("公司名"), QString(), QStringLiteral("电话")}));
        EXPECT_EQ(rows.last().cells, QStringList({QStringLiteral("客户199"), QString(), QStringLiteral("8800")}));
        EXPECT_EQ(rows.last().number, 200);
    }
}

// The kind of a file is told by its content: a workbook under the other workbook's extension, or
// under .csv, opens as what it is; a text file named .xls is refused with the reason.
TEST(SheetReader, TellsTheKindByContent)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("real.xlsx"));
    writeXlsxFixture(xlsx, {{QStringLiteral("S"), {{QStringLiteral("公司名")}, {QStringLiteral("华联超市")}}}});
    const QString xls = fixturePath(QStringLiteral("partners.xls"));
    struct Case
    {
        QString source;
        QString renamed;
        QString sheet;
    };
    const Case cases[] = {
        {xlsx, QStringLiteral("saved-as.xls"), QStringLiteral("S")},
        {xlsx, QStringLiteral("saved-as.csv"), QStringLiteral("S")},
        {xls, QStringLiteral("saved-as.xlsx"), QStringLiteral("客户")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.renamed.toStdString());
        const QString path = dir.filePath(c.renamed);
        ASSERT_TRUE(QFile::copy(c.source, path));
        std::unique_ptr<WorkbookReader> book = openWorkbook(path);
        EXPECT_TRUE(book->sheetNames().contains(c.sheet));
        EXPECT_GE(readAll(*book, c.sheet).size(), 2);
    }
    const QString text = dir.filePath(QStringLiteral("text.xls"));
    writeCsvFixture(text, {{QStringLiteral("公司名")}, {QStringLiteral("华联超市")}});
    try {
        openWorkbook(text);
        ADD_FAILURE() << "a text file opened as a workbook";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("不是 Excel 工作簿"))) << e.message().toStdString();
    }
}

// Files that are not what their name says are refused with a reason, never read as garbage.
TEST(SheetReader, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray noise("PK\x03\x04 this is no workbook at all, only noise", 45);
    const QString cases[] = {
        write(QStringLiteral("a.xlsx"), noise),
        write(QStringLiteral("b.xls"), noise),
        write(QStringLiteral("c.doc"), noise),
        dir.filePath(QStringLiteral("missing.xlsx")),
    };
    for (const QString &path : cases) {
        SCOPED_TRACE(path.toStdString());
        try {
            std::unique_ptr<WorkbookReader> book = openWorkbook(path);
            for (const QString &sheet : book->sheetNames())
                readAll(*book, sheet);
            ADD_FAILURE() << "read without complaint";
        } catch (const Error &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    // A workbook cut off half way (a copy that did not finish).
    const QString whole = dir.filePath(QStringLiteral("whole.xlsx"));
    QList<QVariantList> many;
    for (int i = 0; i < 2000; ++i)
        many.append({QStringLiteral("商品%1").arg(i), i});
    writeXlsxFixture(whole, {{QStringLiteral("S"), many}});
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString cut = write(QStringLiteral("cut.xlsx"), bytes.left(bytes.size() / 2));
    EXPECT_THROW(
        {
            std::unique_ptr<WorkbookReader> book = openWorkbook(cut);
            readAll(*book, QStringLiteral("S"));
        },
        Error);
}

// Zip bombs: a few megabytes of file that inflate to 3 GiB in one cell, one shared string, a
// table of long strings, millions of empty rows or cells, or one run of blanks. Each is refused
// with a message, and the reader never holds more than a bounded part of it.
TEST(SheetReader, RefusesInflatedWorkbooksWithinBoundedMemory)
{
    const QByteArray sheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QByteArray sheetTail = "</sheetData></worksheet>";
    const QByteArray sstHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    const QByteArray firstRow = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>公司名</t></is></c></row>";
    const qint64 gib3 = qint64(3) << 30;
    const QByteArray letters(1 << 16, 'A');
    const QByteArray blanks(1 << 16, ' ');
    const QByteArray longString = "<si><t>" + QByteArray(30000, 'B') + "</t></si>";
    const QByteArray referToString = sheetHead + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + sheetTail;
    struct Case
    {
        const char *what;
        InflatingPart sheet;
        InflatingPart strings;
        QString message;   // what the refusal says (a part of it)
    };
    const Case cases[] = {
        {"a cell of 3 GiB", {{}, sheetHead + firstRow + "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>", letters, gib3 / letters.size(), "</t></is></c></row>" + sheetTail},
         {}, QStringLiteral("过长")},
        {"a number of 3 GiB", {{}, sheetHead + "<row r=\"1\"><c r=\"A1\"><v>1", QByteArray(1 << 16, '7'), gib3 / (1 << 16), "</v></c></row>" + sheetTail},
         {}, QStringLiteral("过长")},
        {"a shared string of 3 GiB", {{}, referToString}, {{}, sstHead + "<si><t>", letters, gib3 / letters.size(), "</t></si></sst>"},
         QStringLiteral("过长")},
        {"a table of long shared strings", {{}, referToString}, {{}, sstHead, longString, gib3 / longString.size(), "</sst>"},
         QStringLiteral("共享文字表过大")},
        {"3 GiB of empty rows", {{}, sheetHead + firstRow, "<row/>", gib3 / 6, sheetTail}, {}, QStringLiteral("1048576 行")},
        {"empty rows far below the last row", {{}, sheetHead + firstRow + "<row r=\"2000000\"/>", {}, 0, sheetTail}, {}, QStringLiteral("1048576 行")},
        {"a row of 3 GiB of cells", {{}, sheetHead + "<row r=\"1\">", "<c t=\"inlineStr\"><is><t>x</t></is></c>", gib3 / 37, "</row>" + sheetTail},
         {}, QStringLiteral("16384 列")},
        {"3 GiB of blanks", {{}, sheetHead + firstRow, blanks, gib3 / blanks.size(), sheetTail}, {}, QStringLiteral("过长")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
        writeHostileXlsx(path, c.sheet, c.strings);
        EXPECT_LT(QFileInfo(path).size(), 40 << 20);
        resetPeakMemory();
        const qint64 before = peakMemoryMb();
        try {
            std::unique_ptr<WorkbookReader> book = openWorkbook(path);
            readAll(*book, QStringLiteral("S"));
            ADD_FAILURE() << "read without complaint";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_LT(peakMemoryMb() - before, 300);
    }
}

// An .xls whose sheets the reader cannot list (here its sheet records made unknown) is a workbook
// all the same: the message says this .xls cannot be read and to save it as .xlsx, not that it has
// no sheets.
TEST(SheetReader, XlsWithoutListedSheetsSuggestsXlsx)
{
    QFile in(fixturePath(QStringLiteral("partners.xls")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    int changed = 0;
    // BOUNDSHEET records (0x0085), found by their length and option bytes.
    for (qsizetype i = bytes.indexOf(QByteArray("\x85\x00\x0c\x00", 4)); i >= 0; i = bytes.indexOf(QByteArray("\x85\x00\x0c\x00", 4), i + 1)) {
        bytes[i] = '\x86';
        ++changed;
    }
    ASSERT_EQ(changed, 2);
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("nosheets.xls")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    try {
        openWorkbook(out.fileName());
        ADD_FAILURE() << "opened";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("另存为 .xlsx"))) << e.message().toStdString();
    }
}
