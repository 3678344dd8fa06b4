#pragma once

#include "ui/common/paged_report.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;

namespace tavomi {

// The print preview of a paged report: one page at a time, made when it is shown, so the first
// page of a long report is there at once. Pages, zoom, print and PDF; Esc closes.
class PagedPreview : public QDialog
{
    Q_OBJECT
public:
    PagedPreview(PagedReport &report, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    void showPage(int page);
    void firstPage() { showPage(0); }
    void previousPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    // Makes every page (with a progress window that can stop it) and shows the last.
    void lastPage();
    void printReport();
    void savePdf();

    // The page as an image at the given zoom (1 = 96 dots per inch).
    static QImage renderPage(PagedReport &report, int page, qreal zoom = 1);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateLabel();
    PagedReport &m_report;
    int m_page = 0;
    qreal m_zoom = 1;
    QLabel *m_image;
    QLabel *m_pageLabel;
    QScrollArea *m_scroll;
    QComboBox *m_zoomBox;
};

// Shows the preview; a test may take the report instead (see setPagedPreviewHook).
void ShowPagedReport(QWidget *parent, PagedReport &report);
using PagedPreviewHook = std::function<void(PagedReport &report)>;
void setPagedPreviewHook(PagedPreviewHook hook);

} // namespace tavomi
