/*
 * Builds the customer-order lookup from the lookup settings that lookupByForm finds under this
 * form's own name, and hands them to BillLookupForm.
 */
#include "ui/documents/xsdjgl_sublocate_modi_frm.h"

namespace tavomi {

Tfrm_xsdjgl_sublocate_modi::Tfrm_xsdjgl_sublocate_modi(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_xsdjgl_sublocate_modi")), parent)
{}

} // namespace tavomi
