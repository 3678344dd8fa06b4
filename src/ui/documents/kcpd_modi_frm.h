#pragma once

#include "ui/documents/document_form.h"

namespace tavomi {

// 库存盘点管理 (stock take): the quantities counted in one warehouse. The warehouse is chosen
// first and stays for the whole bill; each line shows the warehouse's book quantity and value
// beside the count, and saving works out each line's gain or loss. A bill holds at most 32 lines.
// The audit makes the counted quantities the warehouse's stock and rebuilds the company total; the
// un-audit gives back what the warehouse held before.
class Tfrm_kcpd_modi : public DocumentForm
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 32;

    explicit Tfrm_kcpd_modi(QWidget *parent = nullptr);

    // The grid columns of the book quantity and the book amount.
    int bookColumn() const { return m_book; }
    int bookAmountColumn() const { return m_bookAmount; }

protected:
    bool mayAppendLine(int rows) override;
    void billStarted() override;
    void billSaved(const docs::Bill &bill) override;
    void memberEnabled(bool on) override;
    void lineToGrid(int row, const docs::BillLine &line) override;
    void lineFilled(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes the warehouse typed or chosen in the 盘点仓库 field, or says there is none such.
    bool takeWarehouse();
    void showBook(int row, const QString &code, double quantity, double amount);

    int m_book = -1;
    int m_bookAmount = -1;
    bool m_warehouseChosen = false;
};

} // namespace tavomi
