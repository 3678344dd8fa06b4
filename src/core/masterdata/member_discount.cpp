/*
 * Converts member discounts between the 折 that users type and the share of the price that is
 * stored. Shares are rounded to six decimals and 折 to four.
 */
#include "masterdata/member_discount.h"

#include <cmath>

namespace tavomi {

namespace {

double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

} // namespace

double memberPriceShare(double stored)
{
    // The negated comparison also sends NaN to 1; 8.5 read as 折 becomes 0.85.
    if (!(stored > 0) || stored > 10)
        return 1;
    return stored <= 1 ? stored : roundTo(stored / 10, 6);
}

bool memberShareFromZhe(const QString &text, double *share)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v >= 0) || v > 10)
        return false;
    *share = v == 0 ? 1.0 : roundTo(v / 10, 6);
    return true;
}

double memberZheOfShare(double share)
{
    return roundTo(memberPriceShare(share) * 10, 4);
}

QString memberShareText(double share)
{
    const QString two = QString::number(share, 'f', 2);
    // 0.875: "0.88" differs, so "0.8750" is trimmed to "0.875".
    if (std::abs(two.toDouble() - share) < 1e-9)
        return two;
    QString four = QString::number(share, 'f', 4);
    while (four.endsWith(QLatin1Char('0')))
        four.chop(1);
    return four;
}

} // namespace tavomi
