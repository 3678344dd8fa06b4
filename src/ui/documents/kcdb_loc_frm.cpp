/*
 * Opens the stock transfer lookup, found by this form's name.
 */
#include "ui/documents/kcdb_loc_frm.h"

namespace tavomi {

Tfrm_kcdb_loc::Tfrm_kcdb_loc(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_kcdb_loc")), parent)
{}

} // namespace tavomi
