#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavomi::sales {

// What a POS receipt prints.
struct ReceiptLine
{
    QString name;
    QString unit;
    double quantity = 0;
    double price = 0;
    double amount = 0;
};

struct Receipt
{
    QString company;   // 报表参数.公司名, or "还未填写公司信息"
    QString cashier;   // the cashier's work number
    QString number;    // the bill number
    QString date;      // yyyy-MM-dd
    QString time;      // HH:mm:ss
    QList<ReceiptLine> lines;
    double total = 0;
    QString discount;  // the member discount as shown; empty without a member
};

// The receipt's text lines, laid out for a 40-column printer in bytes of the double-byte Chinese
// encoding (a Chinese character takes two columns): the title centred on 32 columns, dashes, the
// cashier and number, date and time, one line per goods (name in 20 columns, cut on a character
// boundary), the totals and the thank-you lines.
QStringList receiptLines(const Receipt &receipt);

// The name column of a goods line: 20 columns wide.
QString receiptNameColumn(const QString &name);

} // namespace tavomi::sales
