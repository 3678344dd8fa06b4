/*
 * Chart widget shown beside a report grid. setData keeps the ChartData and rebuilds a QChart from
 * it: one bar set per bar name over the categories and, when a rate name is set, a line on a
 * right-hand percent axis. image renders the current chart off screen at any size. saveTo uses
 * that image for a PNG file or an A4 landscape PDF page, and print uses it for one landscape
 * printed page. The kept data's title names the saved file, the PDF and the print job.
 */
#include "ui/reports/report_chart.h"

#include "common/messages.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace tavomi {

namespace {

// A goods name with its size ("康师傅冰红茶 500ml") reads whole under its bar; only names longer
// than that are cut, so that twenty labels still fit.
constexpr int kLabelChars = 14;
QString shortLabel(const QString &text)
{
    // A 20-character name becomes its first 13 characters plus "…", 14 in all; names of 14 or
    // fewer stay unchanged.
    return text.size() > kLabelChars ? text.left(kLabelChars - 1) + QStringLiteral("…") : text;
}

// The chart laid out on a page of the given area (landscape), as an image to draw there.
QImage pageImage(const ReportChart &chart, const QRect &area)
{
    // Always 1400 pixels wide, with the height following the area's shape; an area of 3300×2300
    // gives 1400×975. max(1, …) avoids dividing by zero for an empty area.
    return chart.image(QSize(1400, 1400 * area.height() / std::max(1, area.width())));
}

} // namespace

ReportChart::ReportChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A blank chart fills the view until setData replaces it.
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumWidth(360);
    layout->addWidget(m_view, 1);
    auto *bar = new QHBoxLayout;
    auto *saveButton = new QPushButton(QStringLiteral("保存图表"), this);
    saveButton->setObjectName(QStringLiteral("saveChart"));
    saveButton->setAutoDefault(false);
    auto *printButton = new QPushButton(QStringLiteral("打印图表"), this);
    printButton->setObjectName(QStringLiteral("printChart"));
    printButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &ReportChart::save);
    connect(printButton, &QPushButton::clicked, this, &ReportChart::print);
    bar->addStretch(1);
    bar->addWidget(saveButton);
    bar->addWidget(printButton);
    layout->addLayout(bar);
}

void ReportChart::setData(const reports::ChartData &data)
{
    m_data = data;
    auto *chart = new QChart;
    chart->setTitle(data.title);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(9);
    QFont title = font;
    title.setPointSizeF(11);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *bars = new QBarSeries;
    // data.bars is read in parallel with barNames, so it needs a value list for every bar name.
    for (int i = 0; i < data.barNames.size(); ++i) {
        auto *set = new QBarSet(data.barNames.at(i));
        for (double v : data.bars.at(i))
            *set << v;
        bars->append(set);
    }
    chart->addSeries(bars);
    QStringList labels;
    for (const QString &c : data.categories)
        labels << shortLabel(c);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    // Upright: a slanted name reaches under its neighbours (and the first one off the left edge),
    // and the axis then hides it; upright each takes only a line's height of the category's width.
    x->setLabelsAngle(-90);
    // The names are short already; cut further to fit a category's width they would all read "…".
    x->setTruncateLabels(false);
    x->setLabelsFont(font);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis;
    // Axis labels are whole numbers.
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(font);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    // Round steps from zero (or below it, for negative values).
    double low = 0, high = 0;
    for (const QList<double> &series : data.bars)
        for (double v : series) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // Starting both bounds at zero keeps zero on the axis. All-zero or empty data gives 0..0,
    // which is widened to 0..1 so the range is not empty. Values -5 and 20 give -5..20 before the
    // nice-number rounding.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    if (!data.rateName.isEmpty()) {
        auto *line = new QLineSeries;
        line->setName(data.rateName);
        // The x value is the category index, so each point sits over bar i on the shared category
        // axis. NaN rates add no point.
        for (int i = 0; i < data.rates.size(); ++i)
            if (!std::isnan(data.rates.at(i)))
                line->append(i, data.rates.at(i));
        chart->addSeries(line);
        auto *percent = new QValueAxis;
        double top = 0, bottom = 0;
        for (double r : data.rates)
            if (!std::isnan(r)) {
                top = std::max(top, r);
                bottom = std::min(bottom, r);
            }
        // The same zero-anchored range as the bars; with the "%%" format a rate of 12 reads "12%".
        percent->setRange(bottom, top > bottom ? top : bottom + 1);
        percent->applyNiceNumbers();
        percent->setLabelFormat(QStringLiteral("%.0f%%"));
        percent->setLabelsFont(font);
        chart->addAxis(percent, Qt::AlignRight);
        line->attachAxis(x);
        line->attachAxis(percent);
    }
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    // setChart gives up ownership of the previous chart, so it is deleted here once it has been
    // swapped out.
    delete old;
}

QImage ReportChart::image(const QSize &size) const
{
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    // Lay the chart out at the image's size, paint it, and give the view its own size back.
    QChart *chart = m_view->chart();
    // The chart is resized to the image for rendering and then given its old geometry back, so the
    // on-screen view keeps its layout.
    const QRectF before = chart->geometry();
    chart->resize(size);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    chart->scene()->render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    p.end();
    chart->setGeometry(before);
    return out;
}

QString ReportChart::saveTo(const QString &file) const
{
    // The ending decides the format, in any case; every other name is written as a 1400×900 PNG.
    if (file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(m_data.title);
        QPainter p(&pdf);
        // The painter is inactive when the writer cannot open the file, so the failure comes back
        // as the message.
        if (!p.isActive())
            return QStringLiteral("无法写入文件 %1").arg(file);
        // The paint area is in device pixels at the writer's resolution, and the image is scaled
        // to fill it.
        const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
        p.drawImage(QRect(QPoint(0, 0), area.size()), pageImage(*this, area));
        return QString();
    }
    if (!image(QSize(1400, 900)).save(file, "PNG"))
        return QStringLiteral("无法写入文件 %1").arg(file);
    return QString();
}

void ReportChart::save()
{
    // The chart title is offered as the file name.
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("保存图表"), m_data.title,
                                                QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    // A name with neither ending gets ".png" added, so "销售" becomes "销售.png" and "a.jpg" becomes
    // "a.jpg.png".
    if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && !file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".png");
    const QString error = saveTo(file);
    if (error.isEmpty())
        Messages::info(QStringLiteral("图表已保存：") + file);
    else
        Messages::warning(error);
}

void ReportChart::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_data.title);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p(&printer);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // The page is finished when the painter goes out of scope at the end of the method.
    p.drawImage(QRect(QPoint(0, 0), area.size()), pageImage(*this, area));
}

} // namespace tavomi
