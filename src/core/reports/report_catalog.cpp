/*
 * Gathers every report definition into one list in menu order, finds a definition by its form
 * name, and runs a report. A run first refuses a goods filter that holds a bracket. An analysis
 * then takes its plan from the definition's analysis function, gets the descriptor's columns
 * appended, and is added up in memory. Any other report returns the statement made by build.
 */
#include "reports/report_def.h"

#include "common/error.h"
#include "common/session.h"

namespace tavomi::reports {

const QList<ReportDef> &allReports()
{
    // Built once on the first call; the list never changes afterwards, so pointers from
    // reportByForm stay valid.
    static const QList<ReportDef> all = [] {
        QList<ReportDef> out = lineReports();
        out << orderReports() << salesAnalyses() << purchaseAnalyses() << stockAnalyses();
        return out;
    }();
    return all;
}

const ReportDef *reportByForm(const QString &form)
{
    for (const ReportDef &d : allReports())
        if (d.form == form)
            return &d;
    return nullptr;
}

void chooseSort(ReportParams &p, int choice)
{
    switch (choice) {
    case 0: // 品名
        p.detailSort = p.summarySort = QStringLiteral("品名");
        break;
    case 1: // 商品编码
        p.detailSort = p.summarySort = QStringLiteral("编码");
        break;
    // Choices 2 and 3 leave summarySort as it was; any other number changes nothing.
    case 2: // the date
        p.detailSort = QStringLiteral("日期");
        break;
    case 3: // the bill number
        p.detailSort = QStringLiteral("单号");
        break;
    default:
        break;
    }
}

AnalysisPlan analysisPlan(Session &session, const ReportDef &def, const ReportParams &params)
{
    AnalysisPlan plan = def.analysis(session, params);
    for (const ReportColumn &c : def.columns) {
        plan.fields << c.field;
        // Field c pairs with rule c of the plan, so the descriptor's columns must match the plan's
        // rules in count and order.
        plan.textColumns << (c.kind == ValueKind::Text);
    }
    return plan;
}

ReportRun runReport(Session &session, const ReportDef &def, const ReportParams &params)
{
    // Checked before any statement runs, so a refused filter costs no query.
    if (def.has(GoodsFilter) && !def.bracketText.isEmpty() && hasBracket(params.goods))
        throw Error(def.bracketText);
    if (def.analysis)
        return {{}, aggregate(session, analysisPlan(session, def, params))};
    return {def.build(session, params), nullptr};
}

} // namespace tavomi::reports
