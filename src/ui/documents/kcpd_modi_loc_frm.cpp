#include "ui/documents/kcpd_modi_loc_frm.h"

namespace tavomi {

// Opens the stock take lookup, found by this form's name.
Tfrm_kcpd_modi_loc::Tfrm_kcpd_modi_loc(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_kcpd_modi_loc")), parent)
{}

} // namespace tavomi
