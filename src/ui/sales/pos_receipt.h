#pragma once

#include "documents/bill.h"
#include "sales/receipt.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavomi::pos {

inline const QString kReceiptFile = QStringLiteral("output.txt");

// The receipt of a saved sale, as the printer takes it (without its control codes): laid out for
// this workstation's paper width, titles and footers (posset.ini), with the company name as it is
// saved now; once tendered, with what was paid and the change.
QByteArray saleReceipt(const docs::Bill &saved, const QString &memberDiscount,
                       const std::optional<sales::ReceiptTender> &tender = std::nullopt);
// Writes the receipt to output.txt in the program folder; empty when written, else the message.
QString writeReceiptFile(const QByteArray &receipt);
// Sends these bytes to the receipt printer set in posset.ini; empty when it printed (or no printer
// is set), else the message for the cashier, naming the printer.
QString printReceipt(const QByteArray &receipt);

} // namespace tavomi::pos
