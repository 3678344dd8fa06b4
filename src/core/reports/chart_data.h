#pragma once

#include "reports/report_def.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavomi::reports {

// What a report's chart draws: one label per category, one value per bar series and category,
// and the rate line when the chart has one (NaN where the denominator is 0).
struct ChartData
{
    QString title;
    QStringList categories;
    QStringList barNames;
    QList<QList<double>> bars; // per series, per category
    QString rateName;
    QList<double> rates;       // per category
};

// The label of the bar that sums the categories beyond the top ones.
inline const QString kOtherCategory = QStringLiteral("其它");

// The chart of an analysis: its rows grouped by the chart's category (or the result's side
// totals), largest first by the first series; beyond the top ones, one "其它" bar.
ChartData chartData(const ReportDef &def, const AnalysisResult &result);

} // namespace tavomi::reports
