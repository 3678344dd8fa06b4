/*
 * Shows a PagedReport in a modal preview dialog with page navigation, zoom, printing and PDF
 * saving, or hands the report to a hook set by setPagedPreviewHook instead. Pages are rendered one
 * at a time into an image at the chosen zoom. reach lays the report out as far as a given page, so
 * the total is known only once complete reports true. Long walks (to the last page, printing,
 * saving) run under a progress dialog whose callback keeps events flowing and stops the walk on
 * cancel.
 */
#include "ui/common/paged_preview.h"

#include "common/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavomi {

namespace {
// When set, ShowPagedReport passes reports here and opens no dialog.
PagedPreviewHook g_hook;

// Runs a long walk over the pages with a window that counts them and can stop it.
std::function<bool(int)> progressOf(QProgressDialog &dialog)
{
    // The lambda holds the dialog by reference, so it must not be called after the dialog is gone.
    // Each call returns false once Stop has been pressed.
    return [&dialog](int done) {
        dialog.setLabelText(QStringLiteral("已完成 %1 页……").arg(done));
        QApplication::processEvents();
        return !dialog.wasCanceled();
    };
}
} // namespace

void setPagedPreviewHook(PagedPreviewHook hook)
{
    g_hook = std::move(hook);
}

void ShowPagedReport(QWidget *parent, PagedReport &report)
{
    if (g_hook) {
        g_hook(report);
        return;
    }
    PagedPreview preview(report, parent);
    preview.exec();
}

QImage PagedPreview::renderPage(PagedReport &report, int page, qreal zoom)
{
    const QSizeF size = PagedReport::printableSize();
    // One pixel is added to each side because the zoomed size is truncated. For example, 595.3 at
    // zoom 1.5 is 892.95, which truncates to 892, giving 893 pixels.
    QImage image(QSize(int(size.width() * zoom) + 1, int(size.height() * zoom) + 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(zoom, zoom);
    report.paintPage(p, page);
    return image;
}

PagedPreview::PagedPreview(PagedReport &report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("PagedPreview"));
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("打印预览") : report.title());
    resize(900, 800);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [this, bar](const QString &name, const QString &text, void (PagedPreview::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("first"), QStringLiteral("首页"), &PagedPreview::firstPage);
    button(QStringLiteral("previous"), QStringLiteral("上一页"), &PagedPreview::previousPage);
    button(QStringLiteral("next"), QStringLiteral("下一页"), &PagedPreview::nextPage);
    button(QStringLiteral("last"), QStringLiteral("末页"), &PagedPreview::lastPage);
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    m_zoomBox = new QComboBox(this);
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Set before the connect below, so this start-up choice triggers no redraw.
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] {
        m_zoom = m_zoomBox->currentData().toDouble();
        showPage(m_page);
    });
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    button(QStringLiteral("print"), QStringLiteral("打印"), &PagedPreview::printReport);
    button(QStringLiteral("pdf"), QStringLiteral("保存PDF"), &PagedPreview::savePdf);
    QPushButton *close = button(QStringLiteral("close"), QStringLiteral("关闭"), &PagedPreview::reject);
    Q_UNUSED(close);
    layout->addLayout(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel(m_scroll);
    m_image->setObjectName(QStringLiteral("page"));
    m_scroll->setWidget(m_image);
    layout->addWidget(m_scroll, 1);
    showPage(0);
}

void PagedPreview::showPage(int page)
{
    // A negative page, or one beyond the report's end, leaves the current page and image as they
    // were.
    if (page < 0 || !m_report.reach(page))
        return;
    m_page = page;
    const QImage image = renderPage(m_report, page, m_zoom);
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(image.size());
    updateLabel();
}

void PagedPreview::updateLabel()
{
    // The total is shown only once the report is laid out to its end.
    if (m_report.complete())
        m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(m_report.pagesKnown()));
    else
        m_pageLabel->setText(QStringLiteral("第 %1 页").arg(m_page + 1));
}

void PagedPreview::lastPage()
{
    QProgressDialog progress(QStringLiteral("正在排版……"), QStringLiteral("停止"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    const auto step = progressOf(progress);
    // Layout continues from the first page not yet known, one page per step, until the report is
    // complete or reach fails; then the last known page is shown.
    int page = m_report.pagesKnown();
    while (!m_report.complete() && m_report.reach(page)) {
        // Stopping leaves the report partly laid out, and showPage then displays the furthest page
        // reached.
        if (!step(++page))
            break;
    }
    showPage(m_report.pagesKnown() - 1);
}

void PagedPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report.title());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QProgressDialog progress(QStringLiteral("正在打印……"), QStringLiteral("停止"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // With no page range chosen, 0 and 0 are passed as the first and last page.
    const bool range = printer.printRange() == QPrinter::PageRange;
    m_report.print(&printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0, progressOf(progress));
    // Printing may lay out further pages, so the label is refreshed to show the total if it is now
    // known.
    updateLabel();
}

void PagedPreview::savePdf()
{
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("保存PDF"), m_report.title(), QStringLiteral("*.pdf"));
    if (file.isEmpty())
        return;
    // The extension check ignores case, so "a.PDF" is kept as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    bool written = false;
    {
        // Gone before the message: left standing it would show itself after its delay.
        QProgressDialog progress(QStringLiteral("正在保存……"), QStringLiteral("停止"), 0, 0, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        written = m_report.writePdf(file, nullptr, progressOf(progress));
    }
    if (written)
        Messages::info(QStringLiteral("PDF已保存：") + file);
    else
        Messages::warning(QStringLiteral("无法写入文件 %1").arg(file));
    updateLabel();
}

void PagedPreview::keyPressEvent(QKeyEvent *event)
{
    // Keys other than these four, Escape among them, go to QDialog, which closes the dialog on
    // Escape.
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        firstPage();
        return;
    case Qt::Key_End:
        lastPage();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tavomi
