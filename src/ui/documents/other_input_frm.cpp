#include "ui/documents/other_input_frm.h"

namespace tavomi {

Tfrm_other_input::Tfrm_other_input(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::OtherInbound), parent)
{
    // Only the summary and the extra note are typed in the header.
    hideHeaderCells(1, {0, 1});
}

} // namespace tavomi
