/*
 * Adds a delivery-date picker to the shared bill form for purchase orders, and routes the form's
 * clear, enable, save and load hooks to it.
 */
#include "ui/documents/cggl_modi_frm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace tavomi {

Tfrm_cggl_modi::Tfrm_cggl_modi(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::PurchaseOrder), parent)
    , m_delivery(this)
{
    // The delivery date sits where a receipt has its order number.
    headerLayout()->addWidget(new QLabel(QStringLiteral("交货日期"), this), 0, 4);
    headerLayout()->addWidget(m_delivery.edit(), 0, 5);
    // The base constructor's setHeaderEnabled(false) runs before this class exists, so it reaches
    // only the base memberEnabled; the picker is disabled here instead.
    m_delivery.setEnabled(false);
}

void Tfrm_cggl_modi::memberCleared()
{
    m_delivery.clear();
}

void Tfrm_cggl_modi::memberEnabled(bool on)
{
    m_delivery.setEnabled(on);
}

void Tfrm_cggl_modi::memberToBill(docs::BillHeader &header) const
{
    m_delivery.toBill(header);
}

void Tfrm_cggl_modi::memberFromBill(const docs::BillHeader &header)
{
    m_delivery.fromBill(header);
}

} // namespace tavomi
