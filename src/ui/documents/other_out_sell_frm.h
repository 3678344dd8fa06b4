#pragma once

#include "ui/documents/document_form.h"

class QCheckBox;

namespace tavomi {

// 其它出库管理 (other outbound): goods that leave without a sale (breakage, expiry, returns to the
// maker). A customer may be named; the audit takes the goods out at cost whatever their price.
// Lines are priced at the goods' 售价, or at its 批价 once "使用售价" is cleared.
class Tfrm_other_out_sell : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tfrm_other_out_sell(QWidget *parent = nullptr);

protected:
    std::optional<double> startingPrice(const Goods &goods) const override;
    QString defaultDiscount() const override;
    void memberCleared() override;
    void memberEnabled(bool on) override;

private:
    QCheckBox *m_retailPrice = nullptr; // 使用售价
};

} // namespace tavomi
