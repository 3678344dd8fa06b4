#pragma once

#include "ui/documents/delivery_date.h"
#include "ui/documents/sales_form.h"

namespace tavomi {

// 客户订单管理 (customer order): what a customer ordered and when it is to be delivered. It moves
// no stock and no money; the shipment it is imported into does, and its audit completes the order.
// Prices come from the customer's last price or a price class as on a shipment, but only the
// classes 批价, 售价, 进价 and 价格一 … 价格五 are known here; the last price is read, never written.
class Tfrm_xsdjgl_modi : public SalesBillForm
{
    Q_OBJECT
public:
    explicit Tfrm_xsdjgl_modi(QWidget *parent = nullptr);

protected:
    std::optional<double> startingPrice(const Goods &goods) const override;
    void memberCleared() override;
    void memberEnabled(bool on) override;
    void memberToBill(docs::BillHeader &header) const override;
    void memberFromBill(const docs::BillHeader &header) override;

private:
    DeliveryDate m_delivery;
};

} // namespace tavomi
