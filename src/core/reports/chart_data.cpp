/*
 * Turns an analysis result into chart series. Rows are summed exactly per category label, or taken
 * from the result's side totals, then sorted by the first series and cut to the top categories
 * plus one 其它 bar. Each Row carries the bar sums followed, when the chart has a rate, by its
 * numerator and denominator sums, and chartData reads the rate from those last two values.
 */
#include "reports/chart_data.h"

#include <algorithm>
#include <limits>

namespace tavomi::reports {

namespace {

struct Row
{
    QString category;
    std::vector<Exact> values; // bars, then numerator and denominator
};

// The rows of the result per category: exact sums of the bars (and the rate's two columns).
std::vector<Row> grouped(const ChartDef &c, const AnalysisResult &result)
{
    std::vector<Row> out;
    // Side totals are already one per name and are taken as they stand; chartData pads or cuts
    // them to the chart's width.
    if (c.side) {
        const AnalysisResult::Side &side = result.side();
        for (std::size_t i = 0; i < side.names.size(); ++i)
            out.push_back({side.names[i], side.sums[i]});
        return out;
    }
    const int category = result.column(c.category);
    // A category field missing from the result gives no rows, so the chart is empty.
    if (category < 0)
        return out;
    std::vector<int> columns;
    for (const ChartDef::Series &s : c.bars)
        columns.push_back(result.column(s.field));
    if (!c.rateName.isEmpty()) {
        columns.push_back(result.column(c.rateNumerator));
        columns.push_back(result.column(c.rateDenominator));
    }
    const AnalysisResult::Column &labels = result.columnAt(category);
    // Per string id, the category's position in out, or -1 when not yet met; categories keep the
    // order first met, and an empty cell (id 0) groups like any other id.
    std::vector<std::int32_t> index(result.strings().size(), -1);
    for (int r = 0; r < result.rows(); ++r) {
        const std::uint32_t id = labels.ids[std::size_t(r)];
        if (index[id] < 0) {
            index[id] = std::int32_t(out.size());
            out.push_back({result.strings()[id], std::vector<Exact>(columns.size())});
        }
        Row &row = out[std::size_t(index[id])];
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] >= 0 && !result.isNull(r, columns[i]))
                row.values[i] += Exact::fromDouble(result.number(r, columns[i]));
    }
    return out;
}

} // namespace

ChartData chartData(const ReportDef &def, const AnalysisResult &result)
{
    const ChartDef &c = def.chart;
    ChartData out;
    out.title = c.title;
    out.rateName = c.rateName;
    for (const ChartDef::Series &s : c.bars)
        out.barNames << s.name;
    const bool rate = !c.rateName.isEmpty();
    const std::size_t width = std::size_t(c.bars.size()) + (rate ? 2 : 0);

    std::vector<Row> all = grouped(c, result);
    for (Row &r : all)
        r.values.resize(width);
    // Largest first value first, ties by category text; front() needs at least one bar series.
    std::stable_sort(all.begin(), all.end(), [](const Row &a, const Row &b) {
        if (a.values.front() != b.values.front())
            return a.values.front().units() > b.values.front().units();
        return a.category < b.category;
    });
    // For example top 5 of 8 categories: the last 3 are summed value by value into 其它, numerator
    // and denominator too, so its rate is the rate of their totals.
    if (c.top > 0 && all.size() > std::size_t(c.top)) {
        Row rest{kOtherCategory, std::vector<Exact>(width)};
        for (std::size_t i = std::size_t(c.top); i < all.size(); ++i)
            for (std::size_t v = 0; v < width; ++v)
                rest.values[v] += all[i].values[v];
        all.resize(std::size_t(c.top));
        all.push_back(rest);
    }
    out.bars = QList<QList<double>>(c.bars.size());
    for (const Row &r : all) {
        out.categories << (r.category.isEmpty() ? QStringLiteral("(空)") : r.category);
        for (int i = 0; i < c.bars.size(); ++i)
            out.bars[i] << r.values[std::size_t(i)].toDouble();
        if (rate) {
            const Exact num = r.values[std::size_t(c.bars.size())], den = r.values[std::size_t(c.bars.size()) + 1];
            // Percent from the exact sums: 30 over 120 gives 25; a zero denominator gives NaN.
            out.rates << (den.isZero() ? std::numeric_limits<double>::quiet_NaN() : num.toDouble() / den.toDouble() * 100);
        }
    }
    return out;
}

} // namespace tavomi::reports
