#pragma once

#include "reports/chart_data.h"

#include <QImage>
#include <QWidget>

class QChartView;

namespace tavomi {

// The chart beside a report's grid: bars per category, the rate as a line on its own axis; it
// saves as PNG or PDF and prints.
class ReportChart : public QWidget
{
    Q_OBJECT
public:
    explicit ReportChart(QWidget *parent = nullptr);

    void setData(const reports::ChartData &data);
    const reports::ChartData &data() const { return m_data; }
    QChartView *view() const { return m_view; }

    // Writes the chart to a .png or .pdf file (by the name's ending); empty on success, else the reason.
    QString saveTo(const QString &file) const;
    // "保存图表": asks for the file, then writes it.
    void save();
    // "打印图表": the print dialog, then one page.
    void print();
    // The chart drawn at the given size.
    QImage image(const QSize &size) const;

private:
    reports::ChartData m_data;
    QChartView *m_view;
};

} // namespace tavomi
