#pragma once

#include "common/session.h"
#include "common/text_utils.h"
#include "reports/report_def.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace tavomi::test {

// A value as the golden files write it: numbers in the general form to 4 decimals (both
// engines alike), NULL as "NULL", text as it is.
inline QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    const QString text = v.toString();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok && !text.trimmed().isEmpty())
        return numberText(roundHalfAway(d, 4));
    return text;
}

// The rows of an analysis's result: the column names, then one tab-separated line per row.
inline QStringList resultRows(const reports::AnalysisResult &r)
{
    QStringList out;
    QStringList names;
    for (int c = 0; c < r.columnCount(); ++c)
        names << r.columnAt(c).field;
    out << names.join(QLatin1Char('\t'));
    for (int row = 0; row < r.rows(); ++row) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << cellText(r.value(row, c));
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

// The rows of a report: the column names, then one tab-separated line per row.
inline QStringList reportRows(Session &s, const reports::ReportDef &d, const reports::ReportParams &p)
{
    const reports::ReportRun run = reports::runReport(s, d, p);
    if (run.isAnalysis())
        return resultRows(*run.result);
    const reports::Query &q = run.rows;
    QSqlQuery rows = s.run(q.sql, q.values);
    QStringList out;
    QStringList names;
    for (int i = 0; i < rows.record().count(); ++i)
        names << rows.record().fieldName(i);
    out << names.join(QLatin1Char('\t'));
    while (rows.next()) {
        QStringList cells;
        for (int i = 0; i < names.size(); ++i)
            cells << cellText(rows.value(i));
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

// The rows of a report as name → value maps, for checks of single cells.
inline QList<QVariantMap> reportMaps(Session &s, const reports::ReportDef &d, const reports::ReportParams &p)
{
    const reports::ReportRun run = reports::runReport(s, d, p);
    QList<QVariantMap> out;
    if (run.isAnalysis()) {
        const reports::AnalysisResult &r = *run.result;
        for (int row = 0; row < r.rows(); ++row) {
            QVariantMap m;
            for (int c = 0; c < r.columnCount(); ++c)
                m.insert(r.columnAt(c).field, r.value(row, c));
            out << m;
        }
        return out;
    }
    const reports::Query &q = run.rows;
    QSqlQuery rows = s.run(q.sql, q.values);
    while (rows.next()) {
        QVariantMap m;
        for (int i = 0; i < rows.record().count(); ++i)
            m.insert(rows.record().fieldName(i), rows.value(i));
        out << m;
    }
    return out;
}

} // namespace tavomi::test
