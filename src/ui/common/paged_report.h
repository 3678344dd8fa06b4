#pragma once

#include "report/report_data.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

namespace tavomi {

// Rows handed out one at a time, from the first again after restart(): a report of any length
// is laid out page by page and never held whole.
struct RowStream
{
    QStringList columns;
    std::function<void()> restart;
    std::function<bool(QVariantList &row)> next;
};

// A report whose pages are made when they are needed: the preview shows the first page at once,
// printing and PDF walk the pages one after another, each page forgotten once painted.
class PagedReport
{
public:
    virtual ~PagedReport() = default;
    virtual QString title() const = 0;
    // Makes the pages up to this one (0-based); false when the report ends before it.
    virtual bool reach(int page) = 0;
    // The number of pages made so far, and whether that is all of them.
    virtual int pagesKnown() const = 0;
    virtual bool complete() const = 0;
    // Paints a page (reach() it first) with the painter's unit a 96th of an inch, the origin at
    // the top left corner of the printable area.
    virtual void paintPage(QPainter &painter, int page) = 0;

    // The printable area of an A4 page with the program's margins, in 96ths of an inch.
    static QSizeF printableSize();
    // Paints every page (or from..to, 1-based as a print dialog gives them) on the printer;
    // progress(done) may answer false to stop. Returns the pages painted.
    int print(QPrinter *printer, int from = 0, int to = 0, const std::function<bool(int)> &progress = {});
    bool writePdf(const QString &path, int *pages = nullptr, const std::function<bool(int)> &progress = {});
};

// A report template filled page by page: its band over one data set repeats for the rows of a
// stream, the part before the band heads every page and the part after it ends the last one.
// The template's other fields read the data's values, functions and small data sets (totals,
// company). A template without a band for the set (or missing) prints a plain table.
class TemplatePagedReport : public PagedReport
{
public:
    TemplatePagedReport(const QString &templatePath, report::ReportData data, const QString &bandSet, RowStream rows);
    ~TemplatePagedReport() override;

    QString title() const override { return m_data.title; }
    bool reach(int page) override;
    int pagesKnown() const override { return int(m_pages.size()); }
    bool complete() const override { return m_complete; }
    void paintPage(QPainter &painter, int page) override;
    // Set when the template file was missing and the plain layout is used.
    QString note() const { return m_note; }
    // The rows a page holds (reach() it first).
    int rowsOnPage(int page) const { return page < m_pages.size() ? m_pages.at(page).rows : 0; }
    // A data set only the end of the report reads (totals): made when that part is first laid
    // out, so the first page does not wait for it.
    void addLateSet(std::function<report::DataSet()> make) { m_late = std::move(make); }

private:
    struct Page
    {
        qint64 firstRow = 0;
        int rows = 0;
        bool tail = false;
    };
    bool layOutNext();
    std::unique_ptr<QTextDocument> document(const QList<QVariantList> &rows, bool withTail, int pageNumber);
    int rowsOnFirstPage(QTextDocument &doc, int rowCount) const;
    void measureBlocks();
    bool fetch(int count);
    void seek(qint64 row);

    QString m_head, m_band, m_tail;
    report::ReportData m_data;
    QString m_set;
    RowStream m_rows;
    std::function<report::DataSet()> m_late;
    QString m_note;
    QSizeF m_size;
    int m_headBlocks = -1;
    int m_blocksPerRow = 1;
    // Rows fetched from the stream but not yet on a page, and the stream's position after them.
    QList<QVariantList> m_pending;
    qint64 m_pendingFirst = 0;
    bool m_exhausted = false;
    bool m_started = false;
    QList<Page> m_pages;
    bool m_complete = false;
    int m_guess = 60;
};

} // namespace tavomi
