#pragma once

#include "report/report_data.h"
#include "reports/report_def.h"
#include "ui/common/paged_report.h"

#include <memory>

namespace tavomi {

// The printed form of a report run: its rows streamed through the type's template (the data
// set "lines"), the totals of its summed columns and the row count as the set "total" (行数), the company, the dates and
// the template functions of the document reports (get_zh, get_dw, get_jj, get_Node). The
// descriptor must outlive the report.
std::unique_ptr<TemplatePagedReport> makePagedReport(Session &session, const reports::ReportDef &def,
                                                     const reports::ReportParams &params, const reports::Query &rows);

// The same data, its first rows only, for the template designer.
report::ReportData designerData(Session &session, const reports::ReportDef &def, const reports::ReportParams &params,
                                const reports::Query &rows);

// The company's name and contacts as the set "company" every template may use.
report::DataSet companyDataSet(Session &session);

} // namespace tavomi
