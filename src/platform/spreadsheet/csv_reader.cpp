// Comma-separated text: one sheet named after the file. The encoding is read from a byte-order
// mark, otherwise the text is taken as UTF-8 when it decodes cleanly and as GB18030 (which
// covers GBK and GB2312, what Chinese Windows writes) when it does not.

#include "spreadsheet/sheet_reader.h"
#include "common/file_errors.h"

#include "common/error.h"
#include "spreadsheet/sheet_limits.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tavomi::spreadsheet {

namespace {

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        throw Error(QStringLiteral("本机不支持 GB18030 编码,请把文件另存为 UTF-8 编码后再导入"));
    text = gb(bytes);
    if (gb.hasError())
        throw Error(QStringLiteral("文件既不是 UTF-8 也不是 GB18030 编码的文本"));
    return text;
}

// The separator of the first line: a comma, else a tab (Excel's "Unicode text"), else a semicolon.
QChar separatorOf(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QStringView first = QStringView(text).left(end < 0 ? text.size() : end);
    if (first.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    if (first.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    if (first.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    return QLatin1Char(',');
}

class CsvCursor : public SheetCursor
{
public:
    CsvCursor(QString text, int lines)
        : m_text(std::move(text))
        , m_separator(separatorOf(m_text))
        , m_lines(lines)
    {}

    // A record is numbered by the line it starts on, as a text editor shows it (a quoted field
    // may span lines). Trailing empty fields are dropped, as the workbook readers drop trailing
    // empty cells: a row saved with a whole line of empty columns is its filled cells only.
    bool next(SheetRow &row) override
    {
        while (m_pos < m_text.size()) {
            const int line = m_line;
            QStringList cells = readRecord();
            if (cells.isEmpty())
                continue;
            row.number = line;
            row.cells = std::move(cells);
            return true;
        }
        return false;
    }
    int rowCountHint() const override { return m_lines; }

private:
    // One record from m_pos: fields split by the separator, "..." quoting with "" for a quote,
    // line breaks inside quotes kept; ends after CR, LF or CRLF.
    QStringList readRecord()
    {
        QStringList cells;
        int emptyRun = 0;   // empty fields not yet added: only added when a filled one follows
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            const QChar c = m_text.at(m_pos++);
            if (quoted) {
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(m_pos < n && m_text.at(m_pos) == QLatin1Char('\n'))))
                    ++m_line;
                if (c == QLatin1Char('"')) {
                    if (m_pos < n && m_text.at(m_pos) == QLatin1Char('"')) {
                        field += c;
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
                continue;
            }
            if (c == QLatin1Char('"') && !wasQuoted && field.isEmpty()) {
                quoted = wasQuoted = true;
            } else if (c == m_separator) {
                addField(cells, field, emptyRun);
                wasQuoted = false;
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                if (c == QLatin1Char('\r') && m_pos < n && m_text.at(m_pos) == QLatin1Char('\n'))
                    ++m_pos;
                ++m_line;
                break;
            } else {
                field += c;
            }
        }
        addField(cells, field, emptyRun);
        return cells;
    }

    // Empty fields are counted and only written out before a filled one, so that a line of tens
    // of thousands of separators costs nothing.
    static void addField(QStringList &cells, QString &field, int &emptyRun)
    {
        if (field.isEmpty()) {
            ++emptyRun;
            return;
        }
        if (cells.size() + emptyRun >= kMaxSheetColumns)
            throw Error(sheetTooLargeText());
        for (; emptyRun > 0; --emptyRun)
            cells << QString();
        cells << field;
        field.clear();
    }

    QString m_text;
    QChar m_separator;
    int m_lines = -1;
    qsizetype m_pos = 0;
    int m_line = 1;
};

class CsvWorkbook : public WorkbookReader
{
public:
    explicit CsvWorkbook(const QString &path)
        : m_path(path)
        , m_sheet(QFileInfo(path).completeBaseName())
    {}
    QStringList sheetNames() const override { return {m_sheet}; }
    std::unique_ptr<SheetCursor> openSheet(const QString &name) override
    {
        if (name != m_sheet)
            throw Error(QStringLiteral("没有工作表: %1").arg(name));
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("不能读取文件 %1: %2").arg(m_path, fileErrorText(f)));
        const QByteArray bytes = f.readAll();
        const int lines = int(bytes.count('\n')) + (bytes.endsWith('\n') ? 0 : 1);
        return std::make_unique<CsvCursor>(decodeText(bytes), lines);
    }

private:
    QString m_path;
    QString m_sheet;
};

} // namespace

std::unique_ptr<WorkbookReader> openCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1: %2").arg(path, fileErrorText(f)));
    return std::make_unique<CsvWorkbook>(path);
}

} // namespace tavomi::spreadsheet
