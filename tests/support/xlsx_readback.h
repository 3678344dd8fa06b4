/*
 * Reads an exported xlsx back by running the external unzip tool on three entries (styles, shared
 * strings and the first worksheet) and parsing each with QXmlStreamReader. The styles are resolved
 * first into number-format codes and bold flags for each cell-format index. The shared strings
 * become a list by position. The worksheet pass can then fill each XlsxCell with its type, text,
 * format and boldness in one go. Only sheet1.xml is read.
 */
#pragma once

// Reads back what an exported workbook holds (unzip + the sheet's and styles' XML), for checks
// of cell types and formats.

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace tavomi::test {

struct XlsxCell
{
    QString type;   // the cell's t attribute: "" for numbers, "inlineStr" or "s" for text
    QString value;  // the number or the text
    QString numberFormat; // the format code of the cell's style ("General" when none)
    bool bold = false;
};

// error stays empty on success. It is set when sheet1.xml is missing or when its XML fails to
// parse.
struct XlsxSheet
{
    QHash<QString, XlsxCell> cells; // by reference, "A1"
    QString sheetXml;
    QList<double> columnWidths;     // from <cols>, in column order
    QString autoFilter;             // the ref of <autoFilter>
    // frozenTitleRow is true only when the pane splits after exactly one row and its state is
    // frozen.
    bool frozenTitleRow = false;
    QString error;

    // An unknown reference gives a default XlsxCell: empty type, value and format, and not bold.
    XlsxCell cell(const QString &ref) const { return cells.value(ref); }
    // The cell of the column titled `title` (in row 1) on the given row; empty when no such column.
    XlsxCell cellUnder(const QString &title, int row) const
    {
        // Only columns A to Z are searched, titles must match exactly, and the first match wins.
        // With the title in C1 and row 4, the result is C4.
        for (char column = 'A'; column <= 'Z'; ++column)
            if (cells.value(QStringLiteral("%1%2").arg(QLatin1Char(column)).arg(1)).value == title)
                return cells.value(QStringLiteral("%1%2").arg(QLatin1Char(column)).arg(row));
        return XlsxCell();
    }
};

// unzip -p prints the entry's bytes to standard output. A missing entry, a missing unzip program
// or a run longer than 30 seconds all give an empty string.
inline QString unzipEntry(const QString &file, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    if (!unzip.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

inline XlsxSheet readXlsx(const QString &file)
{
    XlsxSheet out;
    // Styles: number formats by id, fonts (bold), and the cell formats that combine them.
    QHash<int, QString> formats = {{0, QStringLiteral("General")}, {14, QStringLiteral("m/d/yyyy")}, {49, QStringLiteral("@")}};
    QList<bool> boldFonts;
    // xfs is indexed by position within cellXfs, which is what a cell's s attribute refers to.
    QList<QPair<int, int>> xfs; // numFmtId, fontId
    {
        QXmlStreamReader x(unzipEntry(file, QStringLiteral("xl/styles.xml")));
        // The section tracks whether font and xf elements sit inside fonts or inside cellXfs. xf
        // elements elsewhere, such as under cellStyleXfs, are not counted.
        enum { None, Fonts, CellXfs } section = None;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == QLatin1String("numFmt"))
                    formats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   x.attributes().value(QLatin1String("formatCode")).toString());
                else if (n == QLatin1String("fonts"))
                    section = Fonts;
                else if (n == QLatin1String("cellXfs"))
                    section = CellXfs;
                else if (n == QLatin1String("font") && section == Fonts)
                    boldFonts << false;
                else if (n == QLatin1String("b") && section == Fonts && !boldFonts.isEmpty())
                    boldFonts.last() = true;
                else if (n == QLatin1String("xf") && section == CellXfs)
                    xfs << qMakePair(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     x.attributes().value(QLatin1String("fontId")).toInt());
            } else if (x.isEndElement() && (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs"))) {
                section = None;
            }
        }
    }
    QStringList shared;
    {
        QXmlStreamReader x(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            // A string's position in this list is the index that the v of an s-type cell holds.
            if (x.isStartElement() && x.name() == QLatin1String("t"))
                shared << x.readElementText();
        }
    }
    out.sheetXml = unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Without a first sheet, the result carries only the error and an empty cell table.
    if (out.sheetXml.isEmpty()) {
        out.error = QStringLiteral("no sheet1.xml in ") + file;
        return out;
    }
    QXmlStreamReader x(out.sheetXml);
    QString ref;
    XlsxCell current;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (n == QLatin1String("col")) {
            const int from = a.value(QLatin1String("min")).toInt(), to = a.value(QLatin1String("max")).toInt();
            // A col element spans columns min to max, so one width is appended per column: min=2,
            // max=4, width=12 adds three widths of 12.
            for (int i = from; i <= to; ++i)
                out.columnWidths << a.value(QLatin1String("width")).toDouble();
        } else if (n == QLatin1String("pane")) {
            out.frozenTitleRow = a.value(QLatin1String("ySplit")) == QLatin1String("1") && a.value(QLatin1String("state")) == QLatin1String("frozen");
        } else if (n == QLatin1String("autoFilter")) {
            out.autoFilter = a.value(QLatin1String("ref")).toString();
        } else if (n == QLatin1String("c")) {
            ref = a.value(QLatin1String("r")).toString();
            current = XlsxCell();
            current.type = a.value(QLatin1String("t")).toString();
            // A cell without an s attribute gets style 0, and a style past the end of xfs gives
            // the pair (0,0), that is General with font 0.
            const int style = a.value(QLatin1String("s")).toInt();
            const QPair<int, int> xf = xfs.value(style);
            // A format id missing from the table appears as "?" followed by the id, for example
            // "?22".
            current.numberFormat = formats.value(xf.first, QStringLiteral("?%1").arg(xf.first));
            current.bold = boldFonts.value(xf.second);
            out.cells.insert(ref, current);
        } else if (n == QLatin1String("v") || n == QLatin1String("t")) {
            QString text = x.readElementText();
            // For an s cell the v text is an index: a v of 3 becomes shared[3], or empty when out
            // of range.
            if (n == QLatin1String("v") && out.cells[ref].type == QLatin1String("s"))
                text = shared.value(text.toInt());
            out.cells[ref].value = text;
        }
    }
    // On a parse error the message is reported, and the cells read before it are kept.
    if (x.hasError())
        out.error = x.errorString();
    return out;
}

} // namespace tavomi::test
