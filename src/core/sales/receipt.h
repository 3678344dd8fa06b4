#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

// The cash handed over and the change, once the sale is tendered.
struct ReceiptTender
{
    double paid = 0;
    double change = 0;
};

struct Receipt
{
    int columns = 40;  // 40 on 76 mm paper, 32 on 58 mm
    QString company;   // 报表参数.公司名, or "还未填写公司信息"
    QStringList titles;  // printed under the heading; empty ones are left out
    QStringList footers; // printed under the thank-you line
    QString cashier;   // the cashier's work number
    QString number;    // the bill number
    QString date;      // yyyy-MM-dd
    QString time;      // HH:mm:ss
    QList<ReceiptLine> lines;
    double total = 0;
    QString discount;  // the member discount as shown; empty without a member
    std::optional<ReceiptTender> tender;
};

// The paper widths of 小票宽度, in columns of the printer.
int receiptColumns(const QString &paperWidth);

// The receipt's text lines, laid out for the paper's columns in bytes of the double-byte Chinese
// encoding (a Chinese character takes two columns): the heading centred on 32 columns, the titles,
// dashes, the cashier and number, date and time, one line per goods (the name cut on a character
// boundary), the totals, what was paid and the change, the thank-you lines and the footers. No
// line is wider than the paper.
QStringList receiptLines(const Receipt &receipt);

// The name column of a goods line: 20 columns wide on 40-column paper, 12 on 32.
QString receiptNameColumn(const QString &name, int columns = 40);

} // namespace tavomi::sales
