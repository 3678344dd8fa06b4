/*
 * Builds, stores and prints counter receipts. saleReceipt reads this workstation's printer
 * settings, fills a sales::Receipt from the saved bill's header and lines, lays it out for the
 * paper width and encodes it. The two output functions turn failures into message text, where an
 * empty string means success. Settings are read again on each call, so a saved settings change
 * applies to the next receipt.
 */
#include "ui/sales/pos_receipt.h"

#include "common/error.h"
#include "common/identity.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "receipt/receipt_printer.h"
#include "sales/pos_counter.h"

namespace tavomi::pos {

QByteArray saleReceipt(const docs::Bill &saved, const QString &memberDiscount, const std::optional<sales::ReceiptTender> &tender)
{
    const receipt::PrinterSettings settings = receipt::PrinterSettings::read();
    sales::Receipt r;
    r.columns = sales::receiptColumns(settings.width);
    r.company = sales::companyName(Session::current());
    r.titles = {settings.title1, settings.title2};
    r.footers = {settings.footer1, settings.footer2};
    r.cashier = LoginIdentity::current().workNumber;
    r.number = saved.header.number;
    r.date = saved.header.date;
    r.time = saved.header.time;
    r.total = saved.header.total;
    r.discount = memberDiscount;
    r.tender = tender;
    for (const docs::BillLine &l : saved.lines)
        r.lines.append({l.name, l.unit, l.quantity, l.price, l.amount});
    return receipt::encodeReceipt(sales::receiptLines(r));
}

QString writeReceiptFile(const QByteArray &receipt)
{
    try {
        // Only Error is caught and turned into its message; anything else propagates.
        receipt::writeReceiptFile(ProgramFolder::filePath(kReceiptFile), receipt);
    } catch (const Error &e) {
        return e.message();
    }
    return QString();
}

QString printReceipt(const QByteArray &receipt)
{
    const receipt::PrinterSettings settings = receipt::PrinterSettings::read();
    const receipt::PrinterTarget target = settings.target();
    // With no target set, nothing is sent and no message results.
    if (target.kind == receipt::PrinterTarget::Kind::None)
        return QString();
    // escPosJob wraps the bytes with the cash drawer and stamp space switches from the same
    // settings.
    const QString why = receipt::sendToPrinter(target, receipt::escPosJob(receipt, settings.cashDrawer, settings.stampSpace));
    if (why.isEmpty())
        return QString();
    // The message names the target and the reason, and tells the cashier the bill is already
    // recorded, so the sale is not tendered twice.
    return QStringLiteral("小票没有打印出来：%1，%2。\n本单已经收银记账，不用重新收银。").arg(target.describe(), why);
}

} // namespace tavomi::pos
