/*
 * Builds the data that report templates print and design from, given one row query. columnsOf
 * learns the query's column names without reading rows, frame fills the title, the company set,
 * the dates and the template functions, and totalSet has the database count the rows and sum the
 * summed columns over the whole result. makePagedReport streams the rows through a query the
 * report restarts and leaves the totals to a late set. designerData reads the totals at once and
 * copies at most kDesignerRows rows into the set "lines".
 */
#include "ui/reports/report_print.h"

#include "common/held_result.h"
#include "common/session.h"
#include "masterdata/basic_lists.h"
#include "reports/report_functions.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tavomi {

using namespace reports;

namespace {

// The designer only needs sample rows, so designerData stops copying after this many.
constexpr int kDesignerRows = 200;

// A missing argument gives an empty string and so 0, so a template call with too few arguments
// still yields a number.
double number(const QStringList &args, int i)
{
    return args.value(i).toDouble();
}

// The totals of the summed columns (the document reports sum 数量 and 金额) and the row count
// (行数), counted by the database over the whole result: the set "total".
report::DataSet totalSet(Session &session, const ReportDef &def, const ReportParams &params, const Query &rows,
                         const QStringList &columns)
{
    // count(*) always comes first, so the set has 行数 even when no summed column is returned.
    QStringList sums = {QStringLiteral("count(*)")};
    QStringList names = {QStringLiteral("行数")};
    QStringList summed = {QStringLiteral("数量"), QStringLiteral("金额")};
    // For grid reports the summed columns come from the descriptor's columns for the chosen detail
    // or summary type, replacing 数量 and 金额.
    if (def.output == ReportDef::Output::Grid) {
        summed.clear();
        for (const ReportColumn &c : def.columnsFor(params.detail))
            if (c.sum)
                summed << c.field;
    }
    // Only fields the query really returns are summed, which keeps sums and names matched by
    // index; e.g. columns without 金额 give "count(*),sum(数量)" and names 行数,数量.
    for (const QString &c : summed)
        if (columns.contains(c)) {
            sums << QStringLiteral("sum(%1)").arg(c);
            names << c;
        }
    report::DataSet total{QStringLiteral("total"), names, {}};
    // Wrapping the row query as a subquery totals exactly its result, with the same bound values.
    QSqlQuery t = session.run(QStringLiteral("select %1 from (%2) t").arg(sums.join(QLatin1Char(',')), rows.sql), rows.values);
    // Every value is read as a double, so a null sum, as over no rows, becomes 0; with no row back
    // the set stays empty.
    if (t.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i)
            row << t.value(i).toDouble();
        total.rows.append(row);
    }
    return total;
}

// Everything but the streamed rows and the totals: title, dates, company and functions.
report::ReportData frame(Session &session, const ReportDef &def, const ReportParams &params)
{
    report::ReportData data;
    // A type without choice text uses the descriptor's caption as the title, otherwise the type's
    // heading.
    data.title = def.type(params.detail).choice.isEmpty() ? def.caption : def.type(params.detail).heading;
    data.sets.append(companyDataSet(session));
    // The dates and warehouse text are copied into the lambdas so the functions do not depend on
    // params once frame returns.
    const QString from = params.from, to = params.to, warehouse = ReportFunctions::warehouseText(params.warehouse);
    data.values.insert(QStringLiteral("getqsrq"), from);
    data.values.insert(QStringLiteral("getzzrq"), to);
    data.functions.insert(QStringLiteral("getqsrq"), [from](const QStringList &) { return from; });
    data.functions.insert(QStringLiteral("getzzrq"), [to](const QStringList &) { return to; });
    data.functions.insert(QStringLiteral("get_Node"), [warehouse](const QStringList &) { return warehouse; });
    // One ReportFunctions serves all three goods functions; the shared_ptr keeps it alive as long
    // as any of them is held.
    auto goods = std::make_shared<ReportFunctions>(session);
    data.functions.insert(QStringLiteral("get_zh"), [goods](const QStringList &a) { return goods->packageText(number(a, 0), a.value(1)); });
    data.functions.insert(QStringLiteral("get_dw"),
                          [goods](const QStringList &a) { return goods->perUnitText(number(a, 0), number(a, 1), a.value(2)); });
    data.functions.insert(QStringLiteral("get_jj"),
                          [goods](const QStringList &a) { return goods->packagePriceText(number(a, 0), a.value(1)); });
    return data;
}

QStringList columnsOf(Session &session, const Query &rows)
{
    // "where 1=0" returns no rows, but the record still carries the column names, so they are
    // known before any row is read.
    QSqlQuery q = session.run(QStringLiteral("select * from (%1) t where 1=0").arg(rows.sql), rows.values);
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i)
        out << q.record().fieldName(i);
    return out;
}

} // namespace

// A one-row set whose four fields line up with the four names given.
report::DataSet companyDataSet(Session &session)
{
    const CompanyData company = readCompanyData(session);
    return {QStringLiteral("company"),
            {QStringLiteral("公司名"), QStringLiteral("销售电话"), QStringLiteral("传真"), QStringLiteral("地址")},
            {{company.name, company.phone, company.fax, company.address}}};
}

std::unique_ptr<TemplatePagedReport> makePagedReport(Session &session, const ReportDef &def, const ReportParams &params,
                                                     const Query &rows)
{
    const QStringList columns = columnsOf(session, rows);
    report::ReportData data = frame(session, def, params);
    // The query is shared by restart and next so the report can rerun the stream; until restart
    // has run it is not active and next returns false.
    auto query = std::make_shared<QSqlQuery>();
    Session *s = &session;
    RowStream stream;
    stream.columns = columns;
    // The session is captured by pointer and the query by value, so the session must outlive the
    // report.
    stream.restart = [query, s, rows] { *query = runHeld(*s, rows.sql, rows.values); };
    const int width = int(columns.size());
    // width is fixed from the columns read once, so every streamed row has the same length as the
    // column list.
    stream.next = [query, width](QVariantList &row) {
        if (!query->isActive() || !query->next())
            return false;
        row.clear();
        for (int i = 0; i < width; ++i)
            row << query->value(i);
        return true;
    };
    auto report = std::make_unique<TemplatePagedReport>(def.type(params.detail).templatePath, std::move(data),
                                                        QStringLiteral("lines"), std::move(stream));
    // The totals only the last page prints: counted when it is laid out.
    report->addLateSet([s, &def, params, rows, columns] { return totalSet(*s, def, params, rows, columns); });
    return report;
}

report::ReportData designerData(Session &session, const ReportDef &def, const ReportParams &params, const Query &rows)
{
    const QStringList columns = columnsOf(session, rows);
    report::ReportData data = frame(session, def, params);
    data.sets.append(totalSet(session, def, params, rows, columns));
    report::DataSet lines{QStringLiteral("lines"), columns, {}};
    // Rows are read straight from the session; the loop ends at kDesignerRows rows or at the end
    // of the result.
    QSqlQuery q = session.run(rows.sql, rows.values);
    while (lines.rows.size() < kDesignerRows && q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        lines.rows.append(row);
    }
    data.sets.append(lines);
    return data;
}

} // namespace tavomi
