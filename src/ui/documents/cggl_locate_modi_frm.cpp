/*
 * Builds the purchase order lookup from the lookup found under this form's own class name.
 */
#include "ui/documents/cggl_locate_modi_frm.h"

namespace tavomi {

Tfrm_cggl_locate_modi::Tfrm_cggl_locate_modi(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_cggl_locate_modi")), parent)
{}

} // namespace tavomi
