/*
 * The lookup of other inbound bills, built from the descriptor registered under its own form name.
 */
#include "ui/documents/other_input_loca_frm.h"

namespace tavomi {

Tfrm_other_input_loca::Tfrm_other_input_loca(QWidget *parent)
    : BillLookupForm(*lookupByForm(QStringLiteral("Tfrm_other_input_loca")), parent)
{}

} // namespace tavomi
