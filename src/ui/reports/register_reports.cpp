/*
 * Registers one opener per report definition under the definition's form name. Each opener checks
 * the definition's permission against the current session, warns and stops when the right is
 * missing, and otherwise runs a modal ReportForm.
 */
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "reports/report_def.h"
#include "ui/app/form_registry.h"
#include "ui/reports/report_form.h"

namespace tavomi {

void registerReportForms()
{
    for (const reports::ReportDef &d : reports::allReports()) {
        // The opener captures the element's address, not a copy, so the list from allReports must
        // stay alive and unmoved for as long as the opener can be called.
        const reports::ReportDef *def = &d;
        FormRegistry::add(d.form, [def](QWidget *parent) {
            // An empty permission means no check.
            if (!def->permission.isEmpty() && !hasRight(Session::current(), def->permission)) {
                Messages::warning(kNoRightText);
                return;
            }
            ReportForm form(*def, parent);
            form.exec();
        });
    }
}

} // namespace tavomi
