#pragma once

#include "documents/bill.h"

#include <QString>

class QDateEdit;
class QWidget;

namespace tavomi {

// What an order carries besides a bill's header: its delivery date (the picker dt1, today on a new
// order) and its completion flag, which editing keeps as it was stored.
class DeliveryDate
{
public:
    explicit DeliveryDate(QWidget *parent);

    QDateEdit *edit() const { return m_edit; }
    void clear();
    void setEnabled(bool on);
    void toBill(docs::BillHeader &header) const;
    void fromBill(const docs::BillHeader &header);

private:
    QDateEdit *m_edit;
    QString m_doneFlag;
};

} // namespace tavomi
