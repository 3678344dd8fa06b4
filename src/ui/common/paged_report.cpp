/*
 * Lays out a streamed report template into pages only when they are asked for, and paints them in
 * 96ths of an inch for the preview, a printer or a PDF. The constructor splits the template into
 * head, band and tail. layOutNext pulls rows into m_pending, builds a trial QTextDocument and
 * records in m_pages how many rows fit above the footer. paintPage rebuilds one page's document
 * from that page's first row and row count. fetch and seek keep m_pending as a window on the
 * stream starting at m_pendingFirst, and restart the stream when an earlier row is wanted.
 */
#include "ui/common/paged_report.h"

#include "common/program_folder.h"
#include "report/template_engine.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace tavomi {

namespace {

// Room under the content for the page number.
constexpr qreal kFooterHeight = 24;

// Used both by printableSize and as the printer's margins in print(), so the laid-out area and the
// painted area agree.
const QMarginsF kMargins(12, 12, 12, 12); // millimetres

// Accepts a template path written with backslashes and looks it up under the program folder.
QString templateFile(const QString &templatePath)
{
    QString relative = templatePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ProgramFolder::filePath(relative);
}

// A table of the set's columns whose rows are the band.
QString plainTable(const QString &set, const QStringList &columns, QString *band)
{
    // Only the header row is opened here; the caller closes the table with "</table>" in the tail.
    // Each column gives an escaped header cell and a {{column}} field in the band, e.g. columns
    // a,b give the band "<tr><td>{{a}}</td><td>{{b}}</td></tr>".
    QString head = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr style=\"background:#eeeeee\">");
    QString row = QStringLiteral("<tr>");
    for (const QString &c : columns) {
        head += QStringLiteral("<th>%1</th>").arg(c.toHtmlEscaped());
        row += QStringLiteral("<td>{{%1}}</td>").arg(c);
    }
    *band = row + QStringLiteral("</tr>");
    Q_UNUSED(set);
    return head + QStringLiteral("</tr>");
}

// A font of the given points on a page painted in 96ths of an inch. A font's points turn into
// the pixels of the device it is drawn on (1200 to the inch on a printer) before the painter's
// scale to 96ths applies, so the points are given as if the device had 96 to the inch.
QFont pageFont(qreal points, const QPaintDevice *device)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Example: on a 1200-dpi printer 8 points becomes 8*96/1200 = 0.64 points, which the painter's
    // scale of 12.5 brings back to 8 points on paper. With no device, or a dpi of 0, 96 is used
    // and the points stay unchanged.
    const int dpi = device ? device->logicalDpiY() : 96;
    font.setPointSizeF(points * 96.0 / (dpi > 0 ? dpi : 96));
    return font;
}

} // namespace

QSizeF PagedReport::printableSize()
{
    // Example: A4 is 210×297 mm; taking off 24 mm of margins leaves 186×273 mm, and at 96/25.4
    // units per mm that is about 703×1032 units.
    const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const qreal perMm = 96.0 / 25.4;
    return QSizeF((paper.width() - kMargins.left() - kMargins.right()) * perMm,
                  (paper.height() - kMargins.top() - kMargins.bottom()) * perMm);
}

int PagedReport::print(QPrinter *printer, int from, int to, const std::function<bool(int)> &progress)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(kMargins, QPageLayout::Millimeter);
    QPainter painter(printer);
    // One painting unit becomes resolution/96 device dots, e.g. 12.5 at 1200 dpi.
    const qreal scale = printer->resolution() / 96.0;
    int painted = 0;
    // from and to are 1-based, and 0 means unbounded. Example: from=2, to=3 paints page indexes 1
    // and 2 and stops at index 3. reach() lays out pages as they are needed and ends the loop when
    // the report has no page at that index.
    for (int page = from > 0 ? from - 1 : 0; reach(page); ++page) {
        if (to > 0 && page >= to)
            break;
        // A new page is started only between pages, so no empty sheet comes before the first one.
        if (painted > 0)
            printer->newPage();
        // save/restore keeps the scale from compounding from one page to the next.
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, page);
        painter.restore();
        ++painted;
        // progress receives the count painted so far; false stops after the page just painted.
        if (progress && !progress(painted))
            break;
    }
    return painted;
}

bool PagedReport::writePdf(const QString &path, int *pages, const std::function<bool(int)> &progress)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title());
    const int n = print(&printer, 0, 0, progress);
    if (pages)
        *pages = n;
    // Success is judged only by whether the file exists after printing.
    return QFileInfo::exists(path);
}

TemplatePagedReport::TemplatePagedReport(const QString &templatePath, report::ReportData data, const QString &bandSet, RowStream rows)
    : m_data(std::move(data))
    , m_set(bandSet)
    , m_rows(std::move(rows))
    , m_size(printableSize())
{
    QString error;
    QString text = report::TemplateEngine::readTemplate(templateFile(templatePath), &error);
    // An empty read (a missing or empty file) falls back to a built-in layout with a title and a
    // <!--tables--> marker, and m_note records the fallback.
    if (text.isEmpty()) {
        m_note = QStringLiteral("报表文件[%1]不存在，已按默认格式打印。").arg(templatePath);
        text = QStringLiteral("<html><body style=\"font-family:'Noto Sans CJK SC'; font-size:9pt\"><h3 align=\"center\">{{company.公司名}}</h3>"
                              "<h2 align=\"center\">{{title}}</h2><!--tables--></body></html>");
    }
    // Example: for the set "lines" this matches "<!--band lines-->…<!--endband-->". The set name
    // is escaped so it matches literally, and the lazy capture together with DotMatchesEverything
    // takes the first band, even when it spans several lines.
    const QRegularExpression band(QStringLiteral("<!--\\s*band\\s+%1\\s*-->(.*?)<!--\\s*endband\\s*-->")
                                      .arg(QRegularExpression::escape(bandSet)),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = band.match(text);
    if (m.hasMatch()) {
        m_head = text.left(m.capturedStart());
        m_band = m.captured(1);
        m_tail = text.mid(m.capturedEnd());
        return;
    }
    // No band for the rows: a plain table where the template lists its tables, else at its end.
    const QRegularExpression marker(QStringLiteral("<!--\\s*(tables|table\\s+%1)\\s*-->").arg(QRegularExpression::escape(bandSet)));
    const QRegularExpressionMatch at = marker.match(text);
    const QString table = plainTable(bandSet, m_rows.columns, &m_band);
    if (at.hasMatch()) {
        // The head ends with the opened table and its header row, and the tail starts with
        // </table>, so each page's band rows sit between them.
        m_head = text.left(at.capturedStart()) + table;
        m_tail = QStringLiteral("</table>") + text.mid(at.capturedEnd());
    } else {
        m_head = text + table;
        m_tail = QStringLiteral("</table>");
    }
}

TemplatePagedReport::~TemplatePagedReport() = default;

std::unique_ptr<QTextDocument> TemplatePagedReport::document(const QList<QVariantList> &rows, bool withTail, int pageNumber)
{
    // The late set is made once, on the first document built with the tail, and then stays in
    // m_data for every later document.
    if (withTail && m_late) {
        m_data.sets.append(m_late());
        m_late = nullptr;
    }
    // A copy per call, so one page's rows and page number never build up in m_data.
    report::ReportData d = m_data;
    d.sets.append({m_set, m_rows.columns, rows});
    d.values.insert(QStringLiteral("page"), pageNumber);
    // The band goes back between markers naming m_set, the name of the data set appended above
    // that holds this page's rows.
    const QString text = m_head + QStringLiteral("<!--band %1-->").arg(m_set) + m_band + QStringLiteral("<!--endband-->")
                         + (withTail ? m_tail : QString());
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10);
    doc->setDefaultFont(font);
    doc->setHtml(report::TemplateEngine::fill(text, d));
    // The page height leaves kFooterHeight free, so pageCount() > 1 means the content overflows
    // the area above the page number.
    doc->setPageSize(QSizeF(m_size.width(), m_size.height() - kFooterHeight));
    return doc;
}

bool TemplatePagedReport::fetch(int count)
{
    // The first fetch after a seek backwards restarts the stream, so reading begins again at row
    // 0.
    if (!m_started) {
        m_started = true;
        if (m_rows.restart)
            m_rows.restart();
    }
    // A missing next function counts as an ended stream. fetch(0) only performs the start or
    // restart step.
    while (m_pending.size() < count && !m_exhausted) {
        QVariantList row;
        if (!m_rows.next || !m_rows.next(row))
            m_exhausted = true;
        else
            m_pending.append(row);
    }
    return m_pending.size() >= count;
}

void TemplatePagedReport::seek(qint64 row)
{
    // Rows before the window are gone, so the stream is restarted and read forward from row 0.
    if (row < m_pendingFirst) {
        m_started = false;
        m_exhausted = false;
        m_pending.clear();
        m_pendingFirst = 0;
    }
    fetch(0);
    // Rows are dropped from the front until m_pendingFirst reaches the target. If the stream ends
    // first, the method returns short of it. Example: a window at 0 holding 50 rows and a target
    // of 60 drops those 50, then fetches and drops one row at a time up to 60.
    while (m_pendingFirst < row) {
        if (m_pending.isEmpty() && !fetch(1))
            return;
        const qint64 drop = std::min<qint64>(m_pending.size(), row - m_pendingFirst);
        m_pending.erase(m_pending.begin(), m_pending.begin() + drop);
        m_pendingFirst += drop;
    }
}

void TemplatePagedReport::measureBlocks()
{
    fetch(1);
    const QVariantList sample = m_pending.isEmpty() ? QVariantList() : m_pending.first();
    // Both trials are built without the tail, so tail blocks do not count and the late set is not
    // made. Example: one=7 and two=10 give 3 blocks per row and 4 head blocks. With no rows, an
    // empty sample row is measured.
    const int one = document({sample}, false, 1)->blockCount();
    const int two = document({sample, sample}, false, 1)->blockCount();
    m_blocksPerRow = std::max(1, two - one);
    m_headBlocks = std::max(0, one - m_blocksPerRow);
}

int TemplatePagedReport::rowsOnFirstPage(QTextDocument &doc, int rowCount) const
{
    // Row i ends at block m_headBlocks + (i+1)*m_blocksPerRow - 1. Counting stops at the first row
    // whose last block is missing or reaches below the content area. Example: 4 head blocks and 3
    // per row put the end of row 0 at block 6.
    const qreal bottom = m_size.height() - kFooterHeight;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (int i = 0; i < rowCount; ++i) {
        const QTextBlock last = doc.findBlockByNumber(m_headBlocks + (i + 1) * m_blocksPerRow - 1);
        if (!last.isValid() || layout->blockBoundingRect(last).bottom() > bottom)
            return i;
    }
    return rowCount;
}

bool TemplatePagedReport::layOutNext()
{
    if (m_complete)
        return false;
    if (m_headBlocks < 0)
        measureBlocks();
    // A page starts where the previous page's rows end.
    const qint64 first = m_pages.isEmpty() ? 0 : m_pages.last().firstRow + m_pages.last().rows;
    seek(first);
    for (;;) {
        // The trial takes m_guess rows: 60 at first, later the previous page's fit plus 10. A
        // trial that still fits on one page doubles the guess until it overflows or the stream
        // ends.
        fetch(m_guess);
        const bool last = m_exhausted;
        const int n = int(m_pending.size());
        std::unique_ptr<QTextDocument> doc = document(m_pending, last, int(m_pages.size()) + 1);
        if (doc->pageCount() == 1) {
            if (!last) {
                m_guess *= 2; // the page is not full yet
                continue;
            }
            m_pages.append({first, n, true});
            m_complete = true;
            return true;
        }
        int fits = rowsOnFirstPage(*doc, n);
        if (fits == n && last) {
            // Every row fits but the end of the report does not: it gets a page of its own.
            m_pages.append({first, n, false});
            m_pages.append({first + n, 0, true});
            m_complete = true;
            return true;
        }
        // At least one row per page, so a row taller than the page still moves the layout forward
        // instead of repeating it.
        fits = std::max(1, fits);
        m_pages.append({first, fits, false});
        m_guess = fits + 10;
        return true;
    }
}

bool TemplatePagedReport::reach(int page)
{
    // Pages are laid out in order; the method returns false once the report is complete before the
    // wanted index.
    while (m_pages.size() <= page)
        if (!layOutNext())
            return false;
    return true;
}

void TemplatePagedReport::paintPage(QPainter &painter, int page)
{
    if (!reach(page))
        return;
    const Page p = m_pages.at(page);
    // Each paint rebuilds the page from the stream, so painting an earlier page restarts the
    // stream through seek.
    seek(p.firstRow);
    fetch(p.rows);
    // m_pending can hold rows fetched beyond this page, so only the page's own count is taken.
    const std::unique_ptr<QTextDocument> doc = document(m_pending.mid(0, p.rows), p.tail, page + 1);
    const qreal height = m_size.height() - kFooterHeight;
    painter.save();
    doc->drawContents(&painter, QRectF(0, 0, m_size.width(), height));
    painter.restore();
    // The page number is drawn centred in the footer strip at 8 points, sized for the device as
    // pageFont explains.
    painter.setFont(pageFont(8, painter.device()));
    painter.drawText(QRectF(0, height, m_size.width(), kFooterHeight), Qt::AlignCenter, QStringLiteral("第 %1 页").arg(page + 1));
}

} // namespace tavomi
