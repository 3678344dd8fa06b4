#pragma once

#include "documents/bill.h"

#include <QString>

namespace tavomi::pos {

inline const QString kReceiptFile = QStringLiteral("output.txt");

// Writes the receipt of a saved sale to output.txt in the program folder (the bytes the printer
// gets, without its control codes). Throws Error when the file cannot be written.
void writeSaleReceipt(const docs::Bill &bill, const QString &memberDiscount);
// Whether a tendered sale prints its receipt: this workstation's 是否打印小票 (posset.ini) once it
// has been set, else the front counter's default.
bool receiptPrintingOn(bool counterDefault);
// Sends output.txt to the receipt printer set in posset.ini; empty when it printed (or no printer
// is set), else the message for the cashier, naming the printer.
QString printLastReceipt();

} // namespace tavomi::pos
