#include "ui/sales/pos_receipt.h"

#include "common/error.h"
#include "common/identity.h"
#include "common/program_folder.h"
#include "receipt/receipt_printer.h"
#include "sales/receipt.h"

#include <QFile>

namespace tavomi::pos {

void writeSaleReceipt(const docs::Bill &bill, const QString &memberDiscount)
{
    const LoginIdentity &who = LoginIdentity::current();
    sales::Receipt r;
    r.company = who.companyName.isEmpty() ? QStringLiteral("还未填写公司信息") : who.companyName;
    r.cashier = who.workNumber;
    r.number = bill.header.number;
    r.date = bill.header.date;
    r.time = bill.header.time;
    r.total = bill.header.total;
    r.discount = memberDiscount;
    for (const docs::BillLine &l : bill.lines)
        r.lines.append({l.name, l.unit, l.quantity, l.price, l.amount});
    receipt::writeReceiptFile(ProgramFolder::filePath(kReceiptFile), receipt::encodeReceipt(sales::receiptLines(r)));
}

bool receiptPrintingOn(bool counterDefault)
{
    const receipt::PrinterSettings settings = receipt::PrinterSettings::read();
    return settings.hasPrintReceipt ? settings.printReceipt : counterDefault;
}

QString printLastReceipt()
{
    const receipt::PrinterSettings settings = receipt::PrinterSettings::read();
    const receipt::PrinterTarget target = settings.target();
    if (target.kind == receipt::PrinterTarget::Kind::None)
        return QString();
    QFile file(ProgramFolder::filePath(kReceiptFile));
    QString why;
    if (!file.open(QIODevice::ReadOnly))
        why = QStringLiteral("找不到小票文件%1").arg(kReceiptFile);
    else
        why = receipt::sendToPrinter(target, receipt::escPosJob(file.readAll(), settings.cashDrawer, settings.stampSpace));
    if (why.isEmpty())
        return QString();
    return QStringLiteral("小票没有打印出来：%1，%2。\n本单已经收银记账，不用重新收银。").arg(target.describe(), why);
}

} // namespace tavomi::pos
