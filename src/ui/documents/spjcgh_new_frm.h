#pragma once

#include "ui/documents/document_form.h"

class QCheckBox;
class QPushButton;

namespace tavomi {

// 商品借出归还管理 (lending and return): goods lent to a borrower. A bill stays unaudited while
// its goods are out (管理性质 借出) and is audited once they are back (归还). Nothing moves in stock
// or money. Choosing a borrower tells whether goods lent to them are still out, and offers to
// show those bills.
class Tfrm_spjcgh_new : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tfrm_spjcgh_new(QWidget *parent = nullptr);

protected:
    std::optional<double> startingPrice(const Goods &goods) const override;
    void partnerTaken() override;
    void partnerNotFound() override;
    bool mayPrint() override;
    bool mayAudit() override;
    void memberCleared() override;
    void memberEnabled(bool on) override;
    void memberFromBill(const docs::BillHeader &header) override;

private:
    // 欠货提示: whether the borrower still has goods out, and on request those bills.
    void checkOutstanding();
    void addBorrower();

    QCheckBox *m_outstandingHint = nullptr; // 欠货提示
    QPushButton *m_addBorrower = nullptr;   // 增加借货人
};

} // namespace tavomi
