#include "reports/chart_data.h"

#include "common/session.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavomi::reports {

ChartData chartData(Session &session, const ReportDef &def, const ReportParams &params, const Query &result)
{
    const ChartDef &c = def.chart;
    ChartData out;
    out.title = c.title;
    out.rateName = c.rateName;
    for (const ChartDef::Series &s : c.bars)
        out.barNames << s.name;
    const bool rate = !c.rateName.isEmpty();

    Query rows;
    if (c.build) {
        rows = c.build(session, params);
    } else {
        QStringList sums;
        for (const ChartDef::Series &s : c.bars)
            sums << QStringLiteral("sum(%1)").arg(s.field);
        if (rate)
            sums << QStringLiteral("sum(%1)").arg(c.rateNumerator) << QStringLiteral("sum(%1)").arg(c.rateDenominator);
        rows = {QStringLiteral("select %1,%2 from (%3) r group by %1").arg(c.category, sums.join(QLatin1Char(',')), result.sql),
                result.values};
    }

    struct Row
    {
        QString category;
        QList<double> values; // bars, then numerator and denominator
    };
    QList<Row> all;
    QSqlQuery q = session.run(rows.sql, rows.values);
    const int width = int(c.bars.size()) + (rate ? 2 : 0);
    while (q.next()) {
        Row r{q.value(0).toString(), {}};
        for (int i = 0; i < width; ++i)
            r.values << q.value(i + 1).toDouble();
        all << r;
    }
    std::stable_sort(all.begin(), all.end(), [](const Row &a, const Row &b) {
        if (a.values.value(0) != b.values.value(0))
            return a.values.value(0) > b.values.value(0);
        return a.category < b.category;
    });
    if (c.top > 0 && all.size() > c.top) {
        Row rest{kOtherCategory, QList<double>(width, 0.0)};
        for (int i = c.top; i < all.size(); ++i)
            for (int v = 0; v < width; ++v)
                rest.values[v] += all.at(i).values.at(v);
        all = all.mid(0, c.top);
        all << rest;
    }
    out.bars = QList<QList<double>>(c.bars.size());
    for (const Row &r : all) {
        out.categories << (r.category.isEmpty() ? QStringLiteral("(空)") : r.category);
        for (int i = 0; i < c.bars.size(); ++i)
            out.bars[i] << r.values.at(i);
        if (rate) {
            const double num = r.values.at(c.bars.size()), den = r.values.at(c.bars.size() + 1);
            out.rates << (den == 0 ? std::numeric_limits<double>::quiet_NaN() : num / den * 100);
        }
    }
    return out;
}

} // namespace tavomi::reports
