/*
 * Keeps an order's delivery date in a calendar date edit and its completion flag as text, and
 * copies both between the editor and a bill header in kDateFormat.
 */
#include "ui/documents/delivery_date.h"

#include "common/clock.h"
#include "common/helpers.h"

#include <QDateEdit>

namespace tavomi {

DeliveryDate::DeliveryDate(QWidget *parent)
    : m_edit(new QDateEdit(Clock::now().date(), parent))
{
    m_edit->setObjectName(QStringLiteral("dt1"));
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
}

void DeliveryDate::clear()
{
    m_edit->setDate(Clock::now().date());
    // The flag is emptied so a new order does not inherit the last shown order's flag.
    m_doneFlag.clear();
}

void DeliveryDate::setEnabled(bool on)
{
    m_edit->setEnabled(on);
}

void DeliveryDate::toBill(docs::BillHeader &header) const
{
    header.deliveryDate = m_edit->date().toString(QString::fromLatin1(kDateFormat));
    header.doneFlag = m_doneFlag;
}

void DeliveryDate::fromBill(const docs::BillHeader &header)
{
    // Only the first ten characters are parsed, so a stored value with a time after the date still
    // reads; an empty or unparseable value falls back to today.
    const QDate date = QDate::fromString(header.deliveryDate.left(10), QString::fromLatin1(kDateFormat));
    m_edit->setDate(date.isValid() ? date : Clock::now().date());
    m_doneFlag = header.doneFlag;
}

} // namespace tavomi
