/*
 * Specialises the sales bill form for customer orders. The order kind stays visible, a delivery
 * date takes the place of the extra note, the customer history price is always used with its
 * checkbox hidden, and new lines fall back to the first warehouse when no default was selected.
 * Each member hook calls the SalesBillForm version first and then handles the delivery date.
 */
#include "ui/documents/xsdjgl_modi_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "documents/sales_rules.h"
#include "ui/documents/warehouse_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tavomi {

Tfrm_xsdjgl_modi::Tfrm_xsdjgl_modi(QWidget *parent)
    : SalesBillForm(docs::bill(docs::BillKind::CustomerOrder), parent)
    , m_delivery(this)
{
    QGridLayout *header = headerLayout();
    // The order kind (摘要) is typed here, unlike on a shipment; the delivery date takes the place
    // of the extra note.
    for (int c : {2, 3})
        if (QLayoutItem *item = header->itemAtPosition(1, c))
            if (item->widget())
                item->widget()->show();
    header->addWidget(new QLabel(QStringLiteral("交货时间"), this), 1, 4);
    header->addWidget(m_delivery.edit(), 1, 5);
    // The memberEnabled(false) call in the SalesBillForm constructor runs before this class is
    // built, so it cannot reach the delivery date; that is disabled here instead.
    m_delivery.setEnabled(false);
    // The customer's last price is always used.
    useMemoryBox()->setChecked(true);
    useMemoryBox()->hide();
    // New lines start in the first warehouse.
    if (warehousePicker()->currentRow() < 0 && warehousePicker()->count() > 0)
        warehousePicker()->setCurrentRow(0);
}

std::optional<double> Tfrm_xsdjgl_modi::startingPrice(const Goods &goods) const
{
    static const QStringList known = {QStringLiteral("批价"),   QStringLiteral("售价"),   QStringLiteral("进价"),
                                      QStringLiteral("价格一"), QStringLiteral("价格二"), QStringLiteral("价格三"),
                                      QStringLiteral("价格四"), QStringLiteral("价格五")};
    // A customer price class outside this list is passed on as empty; the history flag is always
    // true on orders.
    const QString priceClass = known.contains(this->priceClass()) ? this->priceClass() : QString();
    try {
        return docs::salesPrice(Session::current(), goods.code, partnerCodeEdit()->text(), priceClass, true);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return std::nullopt;
    }
}

void Tfrm_xsdjgl_modi::memberCleared()
{
    SalesBillForm::memberCleared();
    m_delivery.clear();
}

void Tfrm_xsdjgl_modi::memberEnabled(bool on)
{
    SalesBillForm::memberEnabled(on);
    m_delivery.setEnabled(on);
}

void Tfrm_xsdjgl_modi::memberToBill(docs::BillHeader &header) const
{
    SalesBillForm::memberToBill(header);
    m_delivery.toBill(header);
}

void Tfrm_xsdjgl_modi::memberFromBill(const docs::BillHeader &header)
{
    SalesBillForm::memberFromBill(header);
    m_delivery.fromBill(header);
}

} // namespace tavomi
