#pragma once

#include "ui/documents/delivery_date.h"
#include "ui/documents/document_form.h"

namespace tavomi {

// 采购订单管理 (purchase order): goods ordered from a supplier with their delivery date. Saving and
// auditing touch no stock and no money; the receipt that names the order completes it.
class Tfrm_cggl_modi : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tfrm_cggl_modi(QWidget *parent = nullptr);

protected:
    void memberCleared() override;
    void memberEnabled(bool on) override;
    void memberToBill(docs::BillHeader &header) const override;
    void memberFromBill(const docs::BillHeader &header) override;

private:
    DeliveryDate m_delivery;
};

} // namespace tavomi
