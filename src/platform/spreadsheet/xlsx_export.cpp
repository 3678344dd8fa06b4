/*
 * Streams rows from a callback into a single-worksheet .xlsx through libxlsxwriter in
 * constant-memory mode, returning an empty string on success or a message. writeXlsx builds a
 * SheetWriter, which creates its cell formats once up front. It then writes the title row, passes
 * each row's cells to writeCell in ascending row order (constant-memory mode needs that order),
 * and calls finish before workbook_close. SheetWriter tracks the widest display width per column
 * as cells are written, and finish turns those widths into column widths, a frozen title row and
 * an autofilter.
 */
#include "spreadsheet/xlsx_export.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>

namespace tavomi::spreadsheet {

namespace {

// Bounds in character units for the final column width, applied after finish adds one unit of
// padding.
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;
// The title's filter button takes about this many characters.
constexpr double kFilterButton = 3;

// Only native numeric types count; a numeric string or a bool returns false here.
bool isNumberType(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Characters a spreadsheet shows about twice as wide as a Latin letter (CJK, full-width forms).
double displayWidth(const QString &text)
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
            || (u >= 0xFFE0 && u <= 0xFFE6);
        // A surrogate pair counts 2 in total (high 2, low 0); e.g. "ab中" gives 1+1+2 = 4.
        width += c.isLowSurrogate() ? 0 : (wide || c.isHighSurrogate() ? 2 : 1);
    }
    return width;
}

// A date ("2026-03-15") or date and time ("2026-03-15 09:30:00") in the program's text form.
bool parseDateText(const QString &text, lxw_datetime *out, bool *withTime)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    // Impossible dates such as month 13 or day 30 of February are invalid, so the value falls back
    // to text.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Spreadsheets count days from 1900; anything earlier stays text.
    if (!date.isValid() || date.year() < 1900)
        return false;
    *withTime = m.lastCapturedIndex() > 3;
    const QTime time = *withTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    if (!time.isValid())
        return false;
    *out = lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(), double(time.second())};
    return true;
}

// About as wide as the number shows in its format.
double numberWidth(double v, const QString &format)
{
    // An empty format is sized as 15 significant digits, e.g. 0.1 gives "0.1", width 3.
    if (format.isEmpty())
        return QString::number(v, 'g', 15).size();
    // Decimals are guessed from the format: kMoneyFormat has ".00", so 1234.5 becomes "1,234.50"
    // (8) plus 2 for the currency sign, giving 10.
    const int decimals = format.contains(QLatin1String(".00")) ? 2 : format.contains(QLatin1String(".0")) ? 1 : 0;
    const QString digits = format.contains(QLatin1Char(',')) ? QLocale::c().toString(v, 'f', decimals) : QString::number(v, 'f', decimals);
    return digits.size() + (format.contains(QStringLiteral("￥")) ? 2 : 0);
}

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet, const QList<SheetColumn> &columns)
        : m_sheet(sheet)
        , m_columns(columns)
        , m_widths(columns.size(), 0)
    {
        // Formats are created once per writer and shared by every cell that uses them.
        m_title = workbook_add_format(book);
        format_set_bold(m_title);
        format_set_bg_color(m_title, 0xE8EEF6);
        format_set_bottom(m_title, LXW_BORDER_THIN);
        m_date = workbook_add_format(book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        m_text = workbook_add_format(book);
        format_set_num_format(m_text, "@");
        // m_columnFormats stays parallel to m_columns; nullptr means the default format. Number
        // columns with the same format string reuse one format through m_numberFormats.
        for (const SheetColumn &c : columns) {
            lxw_format *f = nullptr;
            if (c.kind == CellKind::Number && !c.numberFormat.isEmpty()) {
                f = m_numberFormats.value(c.numberFormat);
                if (!f) {
                    f = workbook_add_format(book);
                    format_set_num_format(f, c.numberFormat.toUtf8().constData());
                    m_numberFormats.insert(c.numberFormat, f);
                }
            }
            m_columnFormats << f;
        }
    }

    void writeTitles()
    {
        for (int c = 0; c < m_columns.size(); ++c) {
            worksheet_write_string(m_sheet, 0, lxw_col_t(c), m_columns.at(c).title.toUtf8().constData(), m_title);
            // Each column starts at its title width plus room for the filter button, e.g. "金额"
            // gives 4+3 = 7.
            m_widths[c] = displayWidth(m_columns.at(c).title) + kFilterButton;
        }
    }

    void writeCell(lxw_row_t r, int c, const QVariant &v)
    {
        // Null values and cells past the column list leave the cell blank.
        if (v.isNull() || c >= m_columns.size())
            return;
        const SheetColumn &column = m_columns.at(c);
        const lxw_col_t col = lxw_col_t(c);
        // A native number is written as a number in Auto and Number columns. A string is parsed
        // only in Number columns, so "00123" in an Auto column stays text. NaN and infinity fall
        // through to text.
        if (column.kind != CellKind::Text) {
            bool ok = isNumberType(v);
            double d = ok ? v.toDouble() : 0;
            if (!ok && column.kind == CellKind::Number)
                d = v.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(d)) {
                worksheet_write_number(m_sheet, r, col, d, m_columnFormats.at(c));
                fit(c, numberWidth(d, column.kind == CellKind::Number ? column.numberFormat : QString()));
                return;
            }
        }
        if (column.kind == CellKind::Auto) {
            lxw_datetime when{};
            bool withTime = false;
            // QDate and QDateTime are first rendered in the program's text form (milliseconds
            // dropped) so that one parser handles every date value.
            const QString text = v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                : v.metaType().id() == QMetaType::QDateTime              ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                                         : v.toString();
            if (parseDateText(text, &when, &withTime)) {
                worksheet_write_datetime(m_sheet, r, col, &when, withTime ? m_dateTime : m_date);
                // Widths of the shown forms "yyyy-mm-dd hh:mm:ss" and "yyyy-mm-dd".
                fit(c, withTime ? 19 : 10);
                return;
            }
        }
        const QString text = v.toString();
        // An empty string leaves the cell blank rather than writing an empty string cell.
        if (text.isEmpty())
            return;
        // Text columns get the "@" format so the cell stays text when edited in the spreadsheet.
        worksheet_write_string(m_sheet, r, col, text.toUtf8().constData(), column.kind == CellKind::Text ? m_text : nullptr);
        // Only the first line of multi-line text counts toward the width.
        fit(c, displayWidth(text.section(QLatin1Char('\n'), 0, 0)));
    }

    void finish(lxw_row_t lastRow)
    {
        // Without columns the autofilter's last column would be computed from size() - 1, so
        // nothing is set.
        if (m_columns.isEmpty())
            return;
        for (int c = 0; c < m_columns.size(); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(m_widths.at(c) + 1, kMinWidth, kMaxWidth), nullptr);
        worksheet_freeze_panes(m_sheet, 1, 0);
        // With no data rows lastRow is 0, and the filter covers only the title row.
        worksheet_autofilter(m_sheet, 0, 0, lastRow, lxw_col_t(m_columns.size() - 1));
    }

private:
    void fit(int c, double width) { m_widths[c] = std::max(m_widths.at(c), width); }

    lxw_worksheet *m_sheet;
    QList<SheetColumn> m_columns;
    QList<double> m_widths;
    QList<lxw_format *> m_columnFormats;
    QHash<QString, lxw_format *> m_numberFormats;
    lxw_format *m_title = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    lxw_format *m_text = nullptr;
};

} // namespace

QString withXlsxExtension(const QString &fileName)
{
    // "a.XLSX" is kept as is; "a.xls" becomes "a.xls.xlsx".
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".xlsx");
}

QString writeXlsx(const QString &path, const QString &sheetName, const QStringList &titles, const RowSource &source)
{
    QList<SheetColumn> columns;
    for (const QString &t : titles)
        columns << SheetColumn{t, CellKind::Auto, QString()};
    return writeXlsx(path, sheetName, columns, source);
}

QString writeXlsx(const QString &path, const QString &sheetName, const QList<SheetColumn> &columns, const RowSource &source)
{
    const QByteArray file = QFile::encodeName(path);
    // tmp must outlive the workbook: options.tmpdir points into its buffer until workbook_close,
    // and constant-memory mode writes temporary files there.
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp.data();
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return QStringLiteral("无法创建文件 %1").arg(path);
    // Sheet names are at most 31 characters and may not hold []:*?/\ .
    QString name = sheetName;
    // E.g. "a:b/c" becomes "abc"; a name emptied by this falls back to "Sheet1". left(31) counts
    // UTF-16 units.
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.remove(c);
    name = name.left(31);
    if (name.isEmpty())
        name = QStringLiteral("Sheet1");
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet) {
        // Closing releases the workbook even on this failure path.
        workbook_close(book);
        return QStringLiteral("无法创建工作表");
    }
    SheetWriter writer(book, sheet, columns);
    writer.writeTitles();
    // Row 0 holds the titles, so data starts at row 1.
    lxw_row_t r = 1;
    QVariantList row;
    bool truncated = false;
    while (source(row)) {
        // The limit is checked only when the source yields another row, so at most LXW_ROW_MAX - 1
        // data rows are written and truncation is reported only if more actually exist.
        if (r >= LXW_ROW_MAX) {
            truncated = true;
            break;
        }
        for (int c = 0; c < row.size(); ++c)
            writer.writeCell(r, c, row.at(c));
        ++r;
        // Cleared so the source can append into an empty list on each call.
        row.clear();
    }
    // r has moved one past the last written row; with no data this passes 0.
    writer.finish(r - 1);
    // The file is produced at close, so write failures such as a locked file surface here.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR)
        return err == LXW_ERROR_CREATING_XLSX_FILE || err == LXW_ERROR_CREATING_TMPFILE
                   ? QStringLiteral("导出失败：不能写入这个文件(文件可能正被其他程序打开,或文件夹不能写入)")
                   : QStringLiteral("导出失败(错误代码%1)").arg(int(err));
    // The file is complete, but a non-empty message still tells the caller that rows were left
    // out.
    if (truncated)
        return QStringLiteral("数据超过一个工作表的最大行数，只导出了前 %1 行。").arg(LXW_ROW_MAX - 1);
    return QString();
}

} // namespace tavomi::spreadsheet
