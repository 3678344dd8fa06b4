#pragma once

#include "ui/documents/document_form.h"

namespace tavomi {

class WarehousePicker;

// 库存调拨管理 (stock transfer): goods moved from one warehouse to another. Each line names the
// warehouse the goods leave (with the form's warehouse picker) and the one they enter (with a
// second picker of the same kind); the two never agree. The transfer price is the goods' cost
// price and cannot be typed. Saving checks that each source holds what leaves it; the audit moves
// the goods at cost and leaves the company totals alone.
class Tfrm_kcdb : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tfrm_kcdb(QWidget *parent = nullptr);

    // The grid column of the warehouse the goods enter.
    int inColumn() const { return m_in; }

protected:
    bool checkBeforeSave(const docs::Bill &bill) override;
    bool mayTakeWarehouse(int row, const QString &name) override;
    void lineFromGrid(int row, docs::BillLine &line) const override;
    void lineToGrid(int row, const docs::BillLine &line) override;
    void memberCleared() override;
    void memberEnabled(bool on) override;

private:
    void cellEntered(int row, int column);
    void showInPicker(int row);
    void takeIn(bool moveOn);

    int m_in = -1;
    WarehousePicker *m_inPicker = nullptr;
};

} // namespace tavomi
