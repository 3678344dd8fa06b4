#pragma once

#include <QString>

namespace tavomi {

// Member discounts are typed in 折, as on a price tag: 8.5 折 is 85 % of the price, and 0 or 10
// mean no discount. 会员活动.折扣 keeps the share of the price the member pays (0.85), which is
// what the counter multiplies by.

// The share of the price for a stored 折扣: a share (0 < v <= 1) as it is; a row that holds the
// 折 as typed (1 < v <= 10) is read as 折; 0, a missing number and anything that would raise the
// price mean no discount (1).
double memberPriceShare(double stored);
// The share for a typed 折 from 0 to 10; false for anything else (empty, text, below 0, above 10).
bool memberShareFromZhe(const QString &text, double *share);
// The 折 of a share, as the counter shows it: 8.5 for 0.85, 10 for no discount.
double memberZheOfShare(double share);
// A share as the grid's discount column shows it: two decimals, or up to four where the share
// needs them (8.75 折 is 0.875, not 0.88).
QString memberShareText(double share);

} // namespace tavomi
