#include "common/text_utils.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavomi {

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0 || decimals < 0 || decimals > 15)
        return value;
    const double scale = std::pow(10.0, decimals);
    const double a = std::fabs(value);
    const double scaled = a * scale;
    if (scaled >= 1e15) // no digit left below the last kept one
        return value;
    // Away from a half the nearest whole number of the scaled value is the answer: the binary
    // error of the value (at most a few units of its last place) cannot move it across.
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    const double margin = 64 * std::numeric_limits<double>::epsilon() * std::max(1.0, scaled);
    if (std::fabs(fraction - 0.5) > margin)
        return std::copysign((fraction > 0.5 ? whole + 1 : whole) / scale, value);

    // Near a half the decimal the value stands for decides: its 15 significant digits, as the
    // general conversion writes it (1.005 is stored as 1.00499999..., 3 × 1.15 as 3.4499999...).
    // Every amount the program takes fits in 15 digits with its cents.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 14);
    // "d.dddddddddddddde±XX": 15 digits and the power of ten of the first one
    qint64 digits = text[0] - '0';
    for (int i = 2; i < 16; ++i)
        digits = digits * 10 + (text[i] - '0');
    int exponent = 0;
    std::from_chars(text + 17 + (text[17] == '+' ? 1 : 0), written.ptr, exponent);
    // scaled == digits × 10^shift
    const int shift = exponent - 14 + decimals;
    qint64 rounded = digits;
    if (shift > 0) {
        for (int i = 0; i < shift; ++i)
            rounded *= 10;
    } else if (shift < 0) {
        if (-shift > 15)
            return std::copysign(0.0, value);
        qint64 unit = 1;
        for (int i = 0; i < -shift; ++i)
            unit *= 10;
        rounded = digits / unit + (2 * (digits % unit) >= unit ? 1 : 0);
    }
    return std::copysign(double(rounded) / scale, value);
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

bool IsNumberText(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && v >= -1e18 && v <= 1e18;
}

bool amountFromText(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > kMaxAmount)
        return false;
    *value = v;
    return true;
}

QuantityText readQuantity(const QString &text, double *value)
{
    const QString t = text.trimmed();
    // A sign is read only to say that a quantity cannot be below zero.
    static const QRegularExpression typed(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!typed.match(t).hasMatch())
        return QuantityText::NotANumber;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QuantityText::TooLarge;
    if (v < 0)
        return QuantityText::Negative;
    if (v > kMaxAmount)
        return QuantityText::TooLarge;
    *value = v;
    return QuantityText::Ok;
}

QString MoneyToCapitals(double amount)
{
    if (amount < 0)
        return QStringLiteral("负") + MoneyToCapitals(-amount);
    if (amount == 0)
        return QStringLiteral("零");

    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QStringList units = {QStringLiteral("圆"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
                                      QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
                                      QStringLiteral("亿"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
                                      QStringLiteral("万")};

    const QString s = QString::number(roundHalfAway(amount, 2), 'f', 2);
    const int len = int(s.size());
    const bool small = amount < 1;
    auto digitAt = [&s](int i) {
        const QChar c = s.at(i);
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.digitValue() : 0;
    };

    QString integer;
    bool prevZero = small;
    const int intDigits = len - 3;
    for (int p = 1; p <= intDigits; ++p) {
        const int d = digitAt(intDigits - p);
        QString part;
        const bool skipDigit = d == 0 && (prevZero || p == 1 || p == 5 || p == 9);
        if (!skipDigit)
            part += digits.at(d);
        if (p <= units.size()) {
            if (d != 0 || p == 5 || p == 9 || (p == 1 && !small))
                part += units.at(p - 1);
        }
        integer.prepend(part);
        prevZero = d == 0;
    }

    const int hundredths = digitAt(len - 1);
    const int tenths = digitAt(len - 2);
    QString fraction;
    if (hundredths != 0)
        fraction = QString(digits.at(hundredths)) + QStringLiteral("分");
    else
        fraction = QStringLiteral("整");
    QString tenthPart;
    if (!(tenths == 0 && (hundredths == 0 || small)))
        tenthPart += digits.at(tenths);
    if (tenths > 0)
        tenthPart += QStringLiteral("角");
    fraction.prepend(tenthPart);

    integer.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
    return integer + fraction;
}

namespace {

// The value rounded to `digits` significant digits in the general form ("%.*g"), as Qt writes
// it: a value exactly halfway rounds away from zero, where std::to_chars rounds to even. Returns
// the end of the text.
char *generalText(char *text, char *end, double v, int digits)
{
    // A tie shows as a 5 in the next digit, followed by nothing but zeros in the exact expansion
    // (a double has at most 767 significant digits).
    char probe[800];
    const auto next = std::to_chars(probe, probe + sizeof probe, v, std::chars_format::scientific, digits);
    const char *exponent = std::find(probe, next.ptr, 'e');
    if (next.ec == std::errc() && exponent != next.ptr && exponent[-1] == '5') {
        const auto exact = std::to_chars(probe, probe + sizeof probe, v, std::chars_format::scientific, 780);
        const char *e = std::find(probe, exact.ptr, 'e');
        // probe: [-]d.ddd…; the digit after the kept ones and everything past it
        const char *after = probe + (probe[0] == '-' ? 1 : 0) + 1 + digits;
        if (std::all_of(after + 1, e, [](char c) { return c == '0'; }))
            v = std::nextafter(v, v < 0 ? -HUGE_VAL : HUGE_VAL);
    }
    return std::to_chars(text, end, v, std::chars_format::general, digits).ptr;
}

// A value that is a whole number within 12 significant digits: a quantity in big units comes as
// text of 15 digits (7 bottles of 24 are "0.291666666666667"), so its product is whole only
// to about 13 digits. Whole: its 12-digit text is an integer ("1e+12" is not).
bool wholeNumber(double v, qint64 *out)
{
    if (!std::isfinite(v))
        return false;
    char text[32];
    char *end = generalText(text, text + sizeof text, v, 12);
    qint64 n = 0;
    const auto read = std::from_chars(text, end, n);
    if (read.ec != std::errc() || read.ptr != end)
        return false;
    *out = n;
    return true;
}

// The quantity as numberText writes it, read back: rounded to 15 significant digits.
double fifteenDigits(double v)
{
    if (v == 0)
        return 0; // numberText writes "0", also for −0
    char text[32];
    char *end = generalText(text, text + sizeof text, v, 15);
    double out = 0;
    std::from_chars(text, end, out);
    return out;
}

// A package text before it is written: whole counts, largest unit first, each followed by its
// unit name (by index); or one number in one unit, as Qt writes it, where the quantity does not
// break down; neither: no text (null).
struct Breakdown
{
    int parts = 0;
    qint64 count[3] = {};
    int unit[3] = {};
    bool single = false;
    double number = 0;
    char format = 'g';
    int precision = 15;
    int numberUnit = 0;

    void add(qint64 n, int name)
    {
        if (n == 0)
            return;
        count[parts] = n;
        unit[parts++] = name;
    }
    void one(double n, char f, int p, int name)
    {
        single = true;
        number = n;
        format = f;
        precision = p;
        numberUnit = name;
    }
};

// The breakdown of t smallest units over two or three names (their ratios not 0).
Breakdown breakDownSmallest(qint64 t, const PackingRatios &ratios, int names)
{
    const qint64 n1 = ratios.second, n2 = ratios.third;
    Breakdown out;
    if (names == 2) {
        out.add(t / n1, 0);
        out.add(t % n1, 1);
        return out;
    }
    const qint64 b = (t / n2) / n1;
    const qint64 m = (t / n2) % n1;
    out.add(b, 0);
    out.add(m, 1);
    out.add(t - n2 * n1 * b - n2 * m, 2);
    return out;
}

// The breakdown of a quantity in largest units (as read from its text) over unitNames names.
Breakdown breakDown(double q, const PackingRatios &ratios, qsizetype unitNames)
{
    const qint64 n0 = ratios.first, n1 = ratios.second, n2 = ratios.third;
    Breakdown out;
    switch (unitNames) {
    case 3: {
        qint64 t = 0;
        if (n1 == 0 || n2 == 0 || !wholeNumber(double(n2) * (double(n1) * q), &t))
            return out;
        return breakDownSmallest(t, ratios, 3);
    }
    case 2: {
        if (n1 == 0)
            return out;
        const double tv = double(n1) * q;
        qint64 t = 0;
        if (wholeNumber(tv, &t))
            return breakDownSmallest(t, ratios, 2);
        out.one(tv, 'g', 15, 1);
        return out;
    }
    case 1:
        out.one(double(n0) * q, 'f', 6, 0);
        return out;
    default:
        return out;
    }
}

QString packageTextOfNumber(double q, const PackingRatios &ratios, const QString &unitNames)
{
    const Breakdown b = breakDown(q, ratios, unitNames.size());
    if (b.single)
        return QString::number(b.number, b.format, b.precision) + unitNames.at(b.numberUnit);
    QString out;
    for (int i = 0; i < b.parts; ++i)
        out += QString::number(b.count[i]) + unitNames.at(b.unit[i]);
    return out;
}

// The names as UTF-8 slices, one per UTF-16 unit as QString counts them; false when that is not
// plain (a character beyond the basic plane, or bytes that are no UTF-8).
bool splitNames(const char *names, int bytes, int (&start)[4], int (&length)[4], int *count)
{
    *count = 0;
    for (int i = 0; i < bytes;) {
        const auto c = static_cast<unsigned char>(names[i]);
        auto continuation = [&](int k) { return i + k < bytes && (static_cast<unsigned char>(names[i + k]) & 0xC0) == 0x80; };
        int n = 0;
        if (c < 0x80)
            n = 1;
        else if (c >= 0xC2 && c <= 0xDF && continuation(1))
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
            const auto c1 = static_cast<unsigned char>(names[i + 1]);
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) // overlong, or a surrogate
                return false;
            n = 3;
        } else
            return false;
        if (*count == 4)
            return false; // four or more names make no text; the long way says so
        start[*count] = i;
        length[(*count)++] = n;
        i += n;
    }
    return true;
}

} // namespace

PackingRatios packingRatios(const QString &packing)
{
    // "1件*12盒*10支" -> 1, 12, 10: the runs of digits, the packing's last character left out (it
    // names the smallest unit); a run too long for a 64-bit number reads 0.
    qint64 numbers[3] = {};
    int found = 0;
    bool inRun = false, overflow = false;
    qint64 n = 0;
    auto endRun = [&] {
        if (inRun && found < 3)
            numbers[found++] = overflow ? 0 : n;
        inRun = overflow = false;
        n = 0;
    };
    for (qsizetype i = 0; i + 1 < packing.size(); ++i) {
        const char16_t c = packing.at(i).unicode();
        if (c < u'0' || c > u'9') {
            endRun();
            continue;
        }
        inRun = true;
        overflow = overflow || __builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, qint64(c - u'0'), &n);
    }
    endRun();
    return {numbers[0], numbers[1], numbers[2]};
}

QString PackageText(const QString &quantityInLargestUnits, const QString &packing, const QString &unitNames)
{
    return PackageText(quantityInLargestUnits, packingRatios(packing), unitNames);
}

QString PackageText(const QString &quantityInLargestUnits, const PackingRatios &ratios, const QString &unitNames)
{
    bool ok = false;
    const double q = quantityInLargestUnits.trimmed().toDouble(&ok);
    if (!ok)
        return QString();
    return packageTextOfNumber(q, ratios, unitNames);
}

QString packageTextOf(double quantityInLargestUnits, const PackingRatios &ratios, const QString &unitNames)
{
    // What PackageText(numberText(q)) reads, without the text in between; an infinity or NaN
    // takes the long way (its text is what decides).
    if (!std::isfinite(quantityInLargestUnits))
        return PackageText(numberText(quantityInLargestUnits), ratios, unitNames);
    return packageTextOfNumber(fifteenDigits(quantityInLargestUnits), ratios, unitNames);
}

QString packageTextOf(double quantityInLargestUnits, const QString &packing, const QString &unitNames)
{
    return packageTextOf(quantityInLargestUnits, packingRatios(packing), unitNames);
}

int packageTextUtf8(double baseQuantity, double perBig, const PackingRatios &ratios, const char *unitNames, int bytes, char *out)
{
    int start[4], length[4], names = 0;
    const double q = baseQuantity / perBig;
    if (!std::isfinite(q) || !splitNames(unitNames, bytes, start, length, &names))
        return kPackageTextElsewhere;
    Breakdown b;
    // The usual case, a whole number of base units under 1e11 in a packing whose ratios make
    // perBig: the smallest units counted through q's 15-digit text come back as that number (its
    // relative error, under 1e-14, stays far below the 12th digit), so it is taken as it is.
    const double smallest = names == 3 ? double(ratios.second) * double(ratios.third) : double(ratios.second);
    if ((names == 2 || names == 3) && smallest == perBig && std::fabs(baseQuantity) < 1e11 && baseQuantity == std::trunc(baseQuantity))
        b = breakDownSmallest(qint64(baseQuantity), ratios, names);
    else
        b = breakDown(fifteenDigits(q), ratios, names);
    if (b.single)
        return kPackageTextElsewhere;
    if (b.parts == 0)
        return -1;
    char *p = out;
    for (int i = 0; i < b.parts; ++i) {
        p = std::to_chars(p, out + kPackageTextUtf8Bytes, b.count[i]).ptr;
        p = std::copy_n(unitNames + start[b.unit[i]], length[b.unit[i]], p);
    }
    return int(p - out);
}

namespace {

int encodedWidth(const QString &text)
{
    QStringEncoder enc("GB18030");
    if (!enc.isValid()) {
        int n = 0;
        for (const QChar c : text)
            n += c.unicode() < 0x80 ? 1 : 2;
        return n;
    }
    const QByteArray bytes = enc.encode(text);
    return int(bytes.size());
}

} // namespace

int gbkByteWidth(const QString &text)
{
    // ASCII and the common ideographs (U+4E00–U+9FA5, all in GBK) are counted without the
    // encoder: unit names are measured once per bill line.
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            n += 1;
        else if (u >= 0x4E00 && u <= 0x9FA5)
            n += 2;
        else
            return encodedWidth(text);
    }
    return n;
}

QString gbkLeft(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            len = 2;
        const QString ch = text.mid(i, len);
        const int w = gbkByteWidth(ch);
        if (used + w > bytes)
            break;
        out += ch;
        used += w;
        i += len - 1;
    }
    return out;
}

} // namespace tavomi
