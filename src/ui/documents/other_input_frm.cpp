#include "ui/documents/other_input_frm.h"

#include <QGridLayout>
#include <QLayoutItem>
#include <QWidget>

namespace tavomi {

Tfrm_other_input::Tfrm_other_input(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::OtherInbound), parent)
{
    // Only the summary and the extra note are typed in the header.
    for (int c : {0, 1})
        if (QLayoutItem *item = headerLayout()->itemAtPosition(1, c))
            if (item->widget())
                item->widget()->hide();
}

} // namespace tavomi
