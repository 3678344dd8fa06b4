#pragma once

#include <QString>

namespace tavomi {

// Amount in Chinese capital numerals, as printed on bills ("壹拾贰圆叁角肆分").
// Negative amounts read "负" followed by the capitals of the absolute value.
QString MoneyToCapitals(double amount);

// Package breakdown of a quantity given in largest units, e.g. 2.5 with 1件*12盒*10支 and 件盒支 -> "2件6盒".
// Empty when the scheme cannot express it (including a ratio of 0).
QString PackageText(const QString &quantityInLargestUnits, const QString &packing, const QString &unitNames);
// The same with the numbers of the packing read beforehand (a posting writes one text per stock
// row of a goods, so its packing is read once).
struct PackingRatios
{
    qint64 first = 0, second = 0, third = 0; // "1件*12盒*10支": 1, 12, 10
};
PackingRatios packingRatios(const QString &packing);
QString PackageText(const QString &quantityInLargestUnits, const PackingRatios &ratios, const QString &unitNames);
// PackageText(numberText(quantity), …) without making and reading the text: a stock row's
// package text from its quantity in largest units.
QString packageTextOf(double quantityInLargestUnits, const PackingRatios &ratios, const QString &unitNames);
QString packageTextOf(double quantityInLargestUnits, const QString &packing, const QString &unitNames);
// packageTextOf(baseQuantity / perBig, …) as UTF-8, names given as UTF-8, for the SQL function that
// writes it: the length written to out (room for kPackageTextUtf8Bytes), -1 for no text (null), or
// kPackageTextElsewhere where only packageTextOf makes it (a number that does not break down into
// whole units, a quantity that is not finite, names beyond plain text). perBig is not 0.
inline constexpr int kPackageTextUtf8Bytes = 3 * (20 + 3);
inline constexpr int kPackageTextElsewhere = -2;
int packageTextUtf8(double baseQuantity, double perBig, const PackingRatios &ratios, const char *unitNames, int bytes, char *out);

// True when the trimmed text is a number within ±1e18.
bool IsNumberText(const QString &text);

// The largest amount of money the program takes: its cents stay exact in a double and in a
// 64-bit integer.
inline constexpr double kMaxAmount = 1e13;
// The trimmed text as an amount: a finite number within ±kMaxAmount; false for anything else
// ("1.2.3", "NaN", "1e400", an empty text).
bool amountFromText(const QString &text, double *value);

// A quantity as it is typed: digits with at most one decimal point, within kMaxAmount. The
// answer says what is wrong with any other text, so each fault gets its own message.
enum class QuantityText { Ok, NotANumber, Negative, TooLarge };
QuantityText readQuantity(const QString &text, double *value);

// The general float-to-text conversion: up to 15 significant digits, "." as decimal point.
QString numberText(double value);

// Rounds half away from zero to the given number of decimals (amounts: 2).
double roundHalfAway(double value, int decimals = 2);
inline double roundMoney(double value) { return roundHalfAway(value, 2); }

// Width of the text in bytes of the double-byte Chinese encoding (GBK/GB18030):
// ASCII counts 1, every other character counts 2 (4 for the rare four-byte ones).
int gbkByteWidth(const QString &text);
// The longest prefix of the text that fits in the given number of encoded bytes.
QString gbkLeft(const QString &text, int bytes);

} // namespace tavomi
