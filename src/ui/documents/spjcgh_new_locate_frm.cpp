/*
 * Builds the lending lookup from the descriptor registered under its own form name.
 */
#include "ui/documents/spjcgh_new_locate_frm.h"

namespace tavomi {

Tfrm_spjcgh_new_locate::Tfrm_spjcgh_new_locate(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_spjcgh_new_locate")), parent)
{}

} // namespace tavomi
