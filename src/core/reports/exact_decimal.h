#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace tavomi::reports {

// An exact decimal in billionths: the analyses add quantities, amounts and costs in integers of
// this unit, so a sum does not depend on the order of its terms or on the engine that stored them,
// and a half rounds the same way everywhere. 128 bits hold a billion times any amount a company has.
class Exact
{
public:
    static constexpr int kDecimals = 9;
    static constexpr std::int64_t kScale = 1000000000;

    constexpr Exact() = default;
    static constexpr Exact fromUnits(__int128 units) { return Exact(units); }
    static Exact fromInteger(std::int64_t v) { return Exact(__int128(v) * kScale); }
    // The decimal the double stands for (its shortest text), to 9 decimals, halves away from zero.
    static Exact fromDouble(double v);
    // "12.50", "-3", "1.5e-05"; false when the text is no number.
    static bool parse(std::string_view text, Exact &out);

    __int128 units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    bool isPositive() const { return m_units > 0; }

    Exact operator+(Exact o) const { return Exact(m_units + o.m_units); }
    Exact operator-(Exact o) const { return Exact(m_units - o.m_units); }
    Exact &operator+=(Exact o)
    {
        m_units += o.m_units;
        return *this;
    }
    bool operator==(const Exact &o) const = default;

    // this × o, and this × num ÷ den, to 9 decimals (halves away from zero).
    Exact times(Exact o) const;
    Exact timesRatio(Exact num, Exact den) const;
    // this ÷ o to 9 decimals; o must not be zero.
    Exact dividedBy(Exact o) const;
    // Rounded to the given decimals (0–9), halves away from zero.
    Exact rounded(int decimals) const;
    // this ÷ o rounded once, straight to the given decimals (0–9); o must not be zero.
    Exact ratioRounded(Exact o, int decimals) const;

    // The nearest double.
    double toDouble() const;
    // Plain decimal text without trailing zeros ("14.308", "-0.006", "5").
    QString toText() const;

private:
    constexpr explicit Exact(__int128 units)
        : m_units(units)
    {
    }
    __int128 m_units = 0;
};

// a ÷ b rounded half away from zero (b ≠ 0).
__int128 divideRounded(__int128 a, __int128 b);

} // namespace tavomi::reports
