// Excel 2007 and later workbooks: a zip archive of XML parts, read with libzip and
// QXmlStreamReader. The workbook part names the sheets, its relationships say where each sheet
// lies; texts live in the shared-strings part (or inline in the cell); the styles part tells which
// numbers are dates. Sheets and the shared strings are parsed while they are read, a chunk at a
// time. A few kilobytes of zip can inflate to gigabytes: every part is read under bounds (what a
// cell and a string may hold, how long a run of text may grow, how large a part may inflate), so a
// hostile file is refused with a message long before it can exhaust the memory.

#include "spreadsheet/sheet_reader.h"

#include "common/error.h"
#include "spreadsheet/sheet_limits.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace tavomi::spreadsheet {

namespace {

const QString kDamaged = QStringLiteral("文件已损坏或不是 Excel 2007 及以上版本的工作簿(.xlsx)");
const QString kPartTooLarge = QStringLiteral("工作簿中的内容展开后过大(文件可能已损坏或被恶意构造),不能导入");

// Bytes of XML between two '<': a cell of 32,767 characters written as character references takes
// about 330 KB; anything longer is a text or an attribute no spreadsheet program writes.
constexpr qint64 kMaxRunBytes = 1 << 20;
// What one part may inflate to: a sheet of a million rows of ordinary width stays well below.
constexpr qint64 kMaxPartBytes = qint64(1) << 30;
// The small parts read whole (workbook, relationships, styles).
constexpr qint64 kMaxSmallPartBytes = 64 << 20;
// The shared-string table held for the cells: characters in all and number of strings.
constexpr qsizetype kMaxSharedChars = 32 << 20;
constexpr qsizetype kMaxSharedStrings = 16 << 20;

class ZipArchive
{
public:
    explicit ZipArchive(const QString &path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            throw Error(kDamaged);
    }
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // -1 when the part is missing. Part names are compared without case, as Excel does.
    zip_int64_t locate(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    zip_file_t *open(zip_int64_t index) const { return zip_fopen_index(m_zip, zip_uint64_t(index), 0); }

    // The whole part (small parts only); empty when it is missing.
    QByteArray read(const QString &name) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            return QByteArray();
        zip_file_t *f = open(index);
        if (!f)
            throw Error(kDamaged);
        QByteArray out;
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) {
            out.append(buffer, qsizetype(n));
            if (out.size() > kMaxSmallPartBytes) {
                zip_fclose(f);
                throw Error(kPartTooLarge);
            }
        }
        zip_fclose(f);
        if (n < 0)
            throw Error(kDamaged);
        return out;
    }

private:
    zip_t *m_zip = nullptr;
};

// A part read through the zip stream as the XML reader asks for more, so that a large part never
// sits in memory whole. It refuses to go on (reports an error to the XML reader and remembers
// why) once the part inflates beyond kMaxPartBytes or a run without '<' beyond kMaxRunBytes: the
// XML reader keeps a text or a tag whole until it ends, and these bound what it can hold.
class PartDevice : public QIODevice
{
public:
    PartDevice(const ZipArchive &zip, zip_int64_t index)
        : m_file(zip.open(index))
    {
        if (!m_file)
            throw Error(kDamaged);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~PartDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    // Why reading stopped early; empty while the part is within bounds.
    const QString &refusal() const { return m_refusal; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_refusal.isEmpty())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n <= 0)
            return n;
        m_total += n;
        const char *end = data + n;
        for (const char *p = data; p < end;) {
            const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
            if (!lt) {
                m_run += end - p;
                break;
            }
            m_run = 0;
            p = lt + 1;
        }
        if (m_total > kMaxPartBytes || m_run > kMaxRunBytes) {
            m_refusal = m_total > kMaxPartBytes ? kPartTooLarge : QStringLiteral("工作簿中有一段内容过长(文件可能已损坏或被恶意构造),不能导入");
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    qint64 m_total = 0;
    qint64 m_run = 0;
    QString m_refusal;
};

class PartStream
{
public:
    PartStream(const ZipArchive &zip, zip_int64_t index)
        : m_device(zip, index)
        , m_xml(&m_device)
    {}

    // The next token. Throws on broken or truncated XML, on a part beyond the bounds, and on a
    // document type declaration (no part of a workbook has one; entities could expand).
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (!m_device.refusal().isEmpty())
            throw Error(m_device.refusal());
        if (t == QXmlStreamReader::Invalid)
            throw Error(kDamaged + QStringLiteral("(第%1行第%2列)").arg(m_xml.lineNumber()).arg(m_xml.columnNumber()));
        if (t == QXmlStreamReader::DTD)
            throw Error(kDamaged);
        return t;
    }
    QXmlStreamReader &xml() { return m_xml; }

private:
    PartDevice m_device;
    QXmlStreamReader m_xml;
};

// Column index (0 = A) of a cell reference such as "AB12"; -1 when it has no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        ++letters;
        if (col > kMaxSheetColumns)   // beyond XFD: no need to count further
            return kMaxSheetColumns;
    }
    return letters ? col - 1 : -1;
}

// Row number of a cell reference; beyond the last row of a sheet counts as one past it.
int rowOf(QStringView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    const qint64 row = ref.mid(i).toLongLong();
    return int(std::min<qint64>(row, kMaxSheetRows + 1));
}

// Built-in number formats that show dates (Excel's own and those of the Chinese editions).
bool builtInDateFormat(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// A custom format shows a date when, outside quoted text, escapes and [colour] brackets, it
// names years or days.
bool customDateFormat(const QString &code)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (bracket) {
            bracket = c != QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('y') || c == QLatin1Char('Y') || c == QLatin1Char('d') || c == QLatin1Char('D'))
            return true;
    }
    return false;
}

struct Relationship
{
    QString type;
    QString target;
};

// Relationship id -> type and part name, resolved against the folder of the part that owns them.
QHash<QString, Relationship> readRelationships(const QByteArray &bytes, const QString &folder)
{
    QHash<QString, Relationship> out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        QString target = a.value(QLatin1String("Target")).toString();
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = folder + target;
        out.insert(a.value(QLatin1String("Id")).toString(),
                   {a.value(QLatin1String("Type")).toString(), QDir::cleanPath(target)});
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t> texts, without phonetic runs (<rPh>).
// `tooLong` is the refusal of a text longer than a cell may hold.
QString readStringItem(PartStream &s, const QString &endName, const std::function<QString()> &tooLong)
{
    QString text;
    int inText = 0;
    int phonetic = 0;
    for (;;) {
        const QXmlStreamReader::TokenType t = s.next();
        const QStringView name = s.xml().name();
        if (t == QXmlStreamReader::StartElement) {
            if (name == QLatin1String("t"))
                ++inText;
            else if (name == QLatin1String("rPh"))
                ++phonetic;
        } else if (t == QXmlStreamReader::EndElement) {
            if (name == endName)
                return text;
            if (name == QLatin1String("t"))
                --inText;
            else if (name == QLatin1String("rPh"))
                --phonetic;
        } else if (t == QXmlStreamReader::Characters && inText > 0 && phonetic == 0) {
            text += s.xml().text();
            if (text.size() > kMaxCellChars)
                throw Error(tooLong());
        } else if (t == QXmlStreamReader::EndDocument) {
            throw Error(kDamaged);
        }
    }
}

// The shared-string table in one block of text with the start of each string: a few bytes per
// string instead of a string object each, and a bound on the whole that a file cannot pass.
class SharedStrings
{
public:
    qsizetype size() const { return m_starts.size(); }
    QString at(qsizetype i) const
    {
        const qsizetype from = m_starts.at(i);
        const qsizetype to = i + 1 < m_starts.size() ? m_starts.at(i + 1) : m_text.size();
        return m_text.mid(from, to - from);
    }
    void append(const QString &text)
    {
        if (m_starts.size() >= kMaxSharedStrings || m_text.size() + text.size() > kMaxSharedChars)
            throw Error(QStringLiteral("工作簿的共享文字表过大(超过 %1 个字符或 %2 段文字),不能导入")
                            .arg(kMaxSharedChars)
                            .arg(kMaxSharedStrings));
        m_starts.append(quint32(m_text.size()));
        m_text += text;
    }
    void reserve(qsizetype strings) { m_starts.reserve(std::min(strings, qsizetype(1) << 20)); }

private:
    QString m_text;
    QList<quint32> m_starts;
};

struct WorkbookParts
{
    QStringList sheetNames;
    QStringList sheetParts;
    SharedStrings sharedStrings;
    QSet<int> dateStyles;   // indexes into cellXfs whose format is a date
    bool base1904 = false;
};

class XlsxCursor : public SheetCursor
{
public:
    XlsxCursor(const ZipArchive &zip, zip_int64_t index, const WorkbookParts &book)
        : m_stream(zip, index)
        , m_book(book)
    {
        // Read up to the sheet data; on the way, the dimension says how many rows there are.
        for (;;) {
            const QXmlStreamReader::TokenType t = m_stream.next();
            if (t == QXmlStreamReader::EndDocument) {
                m_done = true;
                return;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = m_stream.xml().name();
            if (name == QLatin1String("dimension")) {
                const QString ref = m_stream.xml().attributes().value(QLatin1String("ref")).toString();
                m_rowHint = rowOf(QStringView(ref).mid(ref.indexOf(QLatin1Char(':')) + 1));
            } else if (name == QLatin1String("sheetData")) {
                return;
            }
        }
    }

    bool next(SheetRow &out) override
    {
        while (!m_done) {
            const QXmlStreamReader::TokenType t = m_stream.next();
            if (t == QXmlStreamReader::EndDocument) {
                m_done = true;
                break;
            }
            if (t == QXmlStreamReader::EndElement && m_stream.xml().name() == QLatin1String("sheetData")) {
                m_done = true;
                break;
            }
            if (t != QXmlStreamReader::StartElement || m_stream.xml().name() != QLatin1String("row"))
                continue;
            const QStringView r = m_stream.xml().attributes().value(QLatin1String("r"));
            const int number = r.isEmpty() ? m_lastRow + 1 : rowOf(r);
            // Rows beyond the last one a sheet can have, or more row elements than that, are no
            // worksheet: a file of millions of empty rows stops here, not after gigabytes.
            if (number > kMaxSheetRows || ++m_rowElements > kMaxSheetRows)
                throw Error(sheetTooLargeText());
            m_lastRow = number;
            QStringList cells = readRow();
            if (cells.isEmpty())
                continue;
            out.number = number;
            out.cells = std::move(cells);
            return true;
        }
        return false;
    }
    int rowCountHint() const override { return m_rowHint > 0 ? m_rowHint : -1; }

private:
    // The cells of one <row>, up to its last non-empty cell.
    QStringList readRow()
    {
        QStringList cells;
        int column = -1;
        int cellElements = 0;
        for (;;) {
            const QXmlStreamReader::TokenType t = m_stream.next();
            if (t == QXmlStreamReader::EndElement && m_stream.xml().name() == QLatin1String("row"))
                break;
            if (t == QXmlStreamReader::EndDocument)
                throw Error(kDamaged);
            if (t != QXmlStreamReader::StartElement || m_stream.xml().name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes a = m_stream.xml().attributes();
            const int at = columnOf(a.value(QLatin1String("r")));
            column = at >= 0 ? at : column + 1;
            if (column >= kMaxSheetColumns || ++cellElements > kMaxSheetColumns)
                throw Error(sheetTooLargeText());
            const QString type = a.value(QLatin1String("t")).toString();
            const QStringView style = a.value(QLatin1String("s"));
            const bool date = !style.isEmpty() && m_book.dateStyles.contains(style.toInt());
            const QString text = readCell(type, date, column);
            if (text.isEmpty())
                continue;
            while (cells.size() < column)
                cells << QString();
            cells << text;
        }
        return cells;
    }

    // The value of one <c>, read to its end.
    QString readCell(const QString &type, bool date, int column)
    {
        const auto tooLong = [&] { return cellTooLongText(m_lastRow, column + 1); };
        QString value;
        QString inlineText;
        bool inValue = false;
        for (;;) {
            const QXmlStreamReader::TokenType t = m_stream.next();
            const QStringView name = m_stream.xml().name();
            if (t == QXmlStreamReader::EndElement && name == QLatin1String("c"))
                break;
            if (t == QXmlStreamReader::EndDocument)
                throw Error(kDamaged);
            if (t == QXmlStreamReader::StartElement) {
                if (name == QLatin1String("v"))
                    inValue = true;
                else if (name == QLatin1String("is"))
                    inlineText = readStringItem(m_stream, QStringLiteral("is"), tooLong);
            } else if (t == QXmlStreamReader::EndElement && name == QLatin1String("v")) {
                inValue = false;
            } else if (t == QXmlStreamReader::Characters && inValue) {
                value += m_stream.xml().text();
                if (value.size() > kMaxCellChars)
                    throw Error(tooLong());
            }
        }
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= m_book.sharedStrings.size())
                throw Error(kDamaged);
            return m_book.sharedStrings.at(i);
        }
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("str") || type == QLatin1String("e"))
            return value;
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == QLatin1String("d"))
            return value.left(10);
        if (value.isEmpty())
            return value;
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok)
            return value;
        return date ? cellDateText(number, m_book.base1904) : cellNumberText(number);
    }

    PartStream m_stream;
    const WorkbookParts &m_book;
    int m_rowHint = -1;
    int m_lastRow = 0;
    int m_rowElements = 0;
    bool m_done = false;
};

class XlsxWorkbook : public WorkbookReader
{
public:
    explicit XlsxWorkbook(const QString &path)
        : m_zip(path)
    {
        const QByteArray workbook = m_zip.read(QStringLiteral("xl/workbook.xml"));
        if (workbook.isEmpty())
            throw Error(kDamaged);
        const QHash<QString, Relationship> rels =
            readRelationships(m_zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("xl/"));

        QXmlStreamReader xml(workbook);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                m_book.base1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                QString id;
                for (const QXmlStreamAttribute &attr : a)
                    if (attr.name() == QLatin1String("id"))
                        id = attr.value().toString();
                const QString part = rels.value(id).target;
                m_book.sheetNames << a.value(QLatin1String("name")).toString();
                m_book.sheetParts << (part.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(m_book.sheetNames.size())
                                                     : part);
            }
        }
        if (xml.hasError())
            throw Error(kDamaged + QStringLiteral("(第%1行第%2列)").arg(xml.lineNumber()).arg(xml.columnNumber()));

        QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
        QString stylesPart = QStringLiteral("xl/styles.xml");
        for (const Relationship &r : rels) {
            if (r.type.endsWith(QLatin1String("/sharedStrings")))
                sharedPart = r.target;
            else if (r.type.endsWith(QLatin1String("/styles")))
                stylesPart = r.target;
        }
        readSharedStrings(sharedPart);
        readStyles(m_zip.read(stylesPart));
    }

    QStringList sheetNames() const override { return m_book.sheetNames; }

    std::unique_ptr<SheetCursor> openSheet(const QString &name) override
    {
        const qsizetype i = m_book.sheetNames.indexOf(name);
        if (i < 0)
            throw Error(QStringLiteral("没有工作表: %1").arg(name));
        const zip_int64_t index = m_zip.locate(m_book.sheetParts.at(i));
        if (index < 0)
            throw Error(kDamaged);
        return std::make_unique<XlsxCursor>(m_zip, index, m_book);
    }

private:
    void readSharedStrings(const QString &part)
    {
        const zip_int64_t index = m_zip.locate(part);
        if (index < 0)
            return;
        PartStream s(m_zip, index);
        for (;;) {
            const QXmlStreamReader::TokenType t = s.next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (s.xml().name() == QLatin1String("sst")) {
                const int count = s.xml().attributes().value(QLatin1String("uniqueCount")).toInt();
                if (count > 0)
                    m_book.sharedStrings.reserve(count);
            } else if (s.xml().name() == QLatin1String("si")) {
                const qsizetype index = m_book.sharedStrings.size();
                m_book.sharedStrings.append(readStringItem(s, QStringLiteral("si"), [index] {
                    return QStringLiteral("工作簿共享文字表的第%1段文字超过 32767 个字符(Excel 单元格的上限),文件可能已损坏,不能导入")
                        .arg(index + 1);
                }));
            }
        }
    }

    void readStyles(const QByteArray &bytes)
    {
        QSet<int> dateFormats;
        QXmlStreamReader xml(bytes);
        bool inCellXfs = false;
        int xf = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                if (customDateFormat(a.value(QLatin1String("formatCode")).toString()))
                    dateFormats.insert(a.value(QLatin1String("numFmtId")).toInt());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                if (builtInDateFormat(id) || dateFormats.contains(id))
                    m_book.dateStyles.insert(xf);
                ++xf;
            }
        }
    }

    ZipArchive m_zip;
    WorkbookParts m_book;
};

} // namespace

std::unique_ptr<WorkbookReader> openXlsx(const QString &path)
{
    return std::make_unique<XlsxWorkbook>(path);
}

} // namespace tavomi::spreadsheet
