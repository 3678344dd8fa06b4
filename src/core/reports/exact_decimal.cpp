#include "reports/exact_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace tavomi::reports {

namespace {

constexpr int kMaxDigits = 36; // what 128 bits hold with room for the scale

__int128 pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

__int128 absolute(__int128 v)
{
    return v < 0 ? -v : v;
}

} // namespace

__int128 divideRounded(__int128 a, __int128 b)
{
    // Most sums and steps fit 64 bits, where one machine division gives both parts; 128-bit
    // division is a library call for each.
    constexpr __int128 kNarrow = __int128(1) << 62;
    if (a > -kNarrow && a < kNarrow && b > -kNarrow && b < kNarrow) {
        std::int64_t x = std::int64_t(a), y = std::int64_t(b);
        if (y < 0) {
            x = -x;
            y = -y;
        }
        const std::int64_t q = x / y, r = x % y;
        if ((r < 0 ? -r : r) * 2 >= y)
            return x < 0 ? q - 1 : q + 1;
        return q;
    }
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const __int128 q = a / b, r = a % b;
    if (absolute(r) * 2 >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

Exact Exact::fromDouble(double v)
{
    if (!std::isfinite(v))
        return Exact();
    // Below 2^22 two decimals of 9 places are never the same double: the nearest count of
    // billionths is the decimal when it gives the double back.
    // The shortest decimal d of v lies within |v|·2⁻⁵³ of it, and v·10⁹ is computed within as
    // much again, so when v·10⁹ is further than that from a half the billionths d rounds to are
    // the integer next to v·10⁹: no text is needed. Near a half the text decides.
    if (std::fabs(v) < 4194304.0) {
        const double scaled = v * double(kScale);
        const double below = std::floor(scaled);
        const double half = below + 0.5;
        const double margin = std::fabs(v) * double(kScale) * 4.0 * std::numeric_limits<double>::epsilon();
        if (std::fabs(scaled - half) > margin)
            return Exact((long long)(scaled < half ? below : below + 1.0));
    }
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    Exact out;
    if (ec == std::errc())
        parse(std::string_view(text, std::size_t(end - text)), out);
    return out;
}

bool Exact::parse(std::string_view text, Exact &out)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    __int128 mantissa = 0;
    int digits = 0, exponent = 0;
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (digits < kMaxDigits) {
                if (mantissa != 0 || c != '0')
                    ++digits;
                mantissa = mantissa * 10 + (c - '0');
                if (point)
                    --exponent;
            } else if (!point) {
                ++exponent; // digits beyond what is kept still count for the magnitude
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        int e = 0;
        const auto [end, ec] = std::from_chars(text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '+'), text.data() + text.size(), e);
        if (ec != std::errc())
            return false;
        exponent += e;
        i = std::size_t(end - text.data());
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return false;
    // mantissa × 10^exponent in billionths.
    const int shift = exponent + kDecimals;
    __int128 units;
    if (shift >= 0) {
        if (digits + shift > 37)
            return false;
        units = mantissa * pow10(shift);
    } else if (-shift > kMaxDigits) {
        units = 0;
    } else {
        units = divideRounded(mantissa, pow10(-shift));
    }
    out = Exact(negative ? -units : units);
    return true;
}

Exact Exact::times(Exact o) const
{
    __int128 product;
    if (!__builtin_mul_overflow(m_units, o.m_units, &product))
        return Exact(divideRounded(product, kScale));
    const long double p = (long double)m_units * (long double)o.m_units / kScale;
    return Exact(__int128(std::llroundl(p)));
}

Exact Exact::timesRatio(Exact num, Exact den) const
{
    __int128 product;
    if (den.m_units == 0)
        return Exact();
    if (!__builtin_mul_overflow(m_units, num.m_units, &product))
        return Exact(divideRounded(product, den.m_units));
    const long double p = (long double)m_units * (long double)num.m_units / (long double)den.m_units;
    return Exact(__int128(std::llroundl(p)));
}

Exact Exact::dividedBy(Exact o) const
{
    __int128 scaled;
    if (!__builtin_mul_overflow(m_units, __int128(kScale), &scaled))
        return Exact(divideRounded(scaled, o.m_units));
    return Exact(__int128(std::llroundl((long double)m_units / (long double)o.m_units * kScale)));
}

Exact Exact::rounded(int decimals) const
{
    if (decimals >= kDecimals)
        return *this;
    const __int128 step = pow10(kDecimals - decimals);
    return Exact(divideRounded(m_units, step) * step);
}

Exact Exact::ratioRounded(Exact o, int decimals) const
{
    const __int128 step = pow10(kDecimals - decimals);
    __int128 scaled;
    if (!__builtin_mul_overflow(m_units, pow10(decimals), &scaled))
        return Exact(divideRounded(scaled, o.m_units) * step);
    return dividedBy(o).rounded(decimals);
}

double Exact::toDouble() const
{
    // Both exact below 2^53, so the one division rounds correctly.
    if (absolute(m_units) < (__int128(1) << 53))
        return double(std::int64_t(m_units)) / double(kScale);
    return std::strtod(toText().toLatin1().constData(), nullptr);
}

QString Exact::toText() const
{
    __int128 v = absolute(m_units);
    char buffer[64];
    int n = 0;
    int position = 0;
    bool significant = false;
    // Digits from the last: the fraction first (without trailing zeros), then the whole part.
    while (position < kDecimals) {
        const int digit = int(v % 10);
        v /= 10;
        if (digit != 0 || significant) {
            buffer[n++] = char('0' + digit);
            significant = true;
        }
        ++position;
    }
    if (significant)
        buffer[n++] = '.';
    do {
        buffer[n++] = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    if (m_units < 0)
        buffer[n++] = '-';
    QString out;
    out.reserve(n);
    for (int i = n - 1; i >= 0; --i)
        out.append(QLatin1Char(buffer[i]));
    return out;
}

} // namespace tavomi::reports
