/*
 * Opens the other outbound lookup, found by this form's name.
 */
#include "ui/documents/khth_loc_frm.h"

namespace tavomi {

Tfrm_khth_loc::Tfrm_khth_loc(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_khth_loc")), parent)
{}

} // namespace tavomi
