/*
 * Turns numbers into display text: floats as their shortest round-trip digits, time spans as
 * `[-][d.]hh:mm:ss[.fffffff]`, and fractions as whole percentages. FormatTimeSpanSeconds converts
 * to ticks and hands over to FormatTimeSpan, while FormatPercent leaves non-finite input to
 * FormatFloat. Padded integers go through AppendPadded. The functions share no mutable state, and
 * std::to_chars ignores the locale, so the decimal separator is a point everywhere.
 */
#include "engine/format/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr std::uint64_t kTicksPerHour = kTicksPerMinute * 60;
constexpr std::uint64_t kTicksPerDay = kTicksPerHour * 24;

// `width` is a minimum, so nothing is cut: at width 2, 7 gives "07" and 123 stays "123". The
// buffer exceeds the 20 digits of the largest uint64.
void AppendPadded(std::string& out, std::uint64_t value, int width) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(result.ptr - buffer);
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(buffer, result.ptr);
}

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    // fmod keeps the sign of its dividend, so an odd negative floor gives -1; hence the test
    // against 0. For -2.5 the floor is -3, which is odd, and the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) return floor + 1.0;
    return floor;
}

}  // namespace

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";

    std::string out;
    // signbit also catches negative zero, which becomes "-0"; the digits below come from the
    // absolute value.
    if (std::signbit(value)) out.push_back('-');
    // Scientific form of the shortest round-trip digits: "d[.ddd]e[+-]XX".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponentText = text.substr(ePos + 1);
    // from_chars accepts a minus sign but no plus, so the plus is skipped.
    std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    const auto digitCount = static_cast<int>(digits.size());
    if (value == 0.0f) {
        out.push_back('0');
    } else if (exponent > -5 && exponent < 15) {
        // 0.00125 has digits "125" and exponent -3: two zeros follow "0.".
        if (exponent < 0) {
            out.append("0.");
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits);
        } else if (digitCount <= exponent + 1) {
            out.append(digits);
            // 1200 has digits "12" and exponent 3, so two zeros fill the integer part.
            out.append(static_cast<std::size_t>(exponent + 1 - digitCount), '0');
        } else {
            const auto integerDigits = static_cast<std::size_t>(exponent + 1);
            out.append(digits, 0, integerDigits);
            out.push_back('.');
            out.append(digits, integerDigits);
        }
    } else {
        // Exponents outside -4 to 14 take this form: 1.5e-5 gives "1.5E-05".
        out.push_back(digits[0]);
        if (digitCount > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        AppendPadded(out, static_cast<std::uint64_t>(std::abs(exponent)), 2);
    }
    return out;
}

std::string FormatTimeSpan(std::int64_t ticks) {
    std::string out;
    // Unsigned magnitude so that the most negative span does not overflow.
    std::uint64_t magnitude = static_cast<std::uint64_t>(ticks);
    if (ticks < 0) {
        out.push_back('-');
        magnitude = 0 - magnitude;
    }
    const std::uint64_t days = magnitude / kTicksPerDay;
    if (days > 0) {
        AppendPadded(out, days, 1);
        out.push_back('.');
    }
    // Whole days are already written, so 25 hours gives "1.01:00:00".
    AppendPadded(out, magnitude / kTicksPerHour % 24, 2);
    out.push_back(':');
    AppendPadded(out, magnitude / kTicksPerMinute % 60, 2);
    out.push_back(':');
    AppendPadded(out, magnitude / kTicksPerSecond % 60, 2);
    const std::uint64_t fraction = magnitude % kTicksPerSecond;
    if (fraction != 0) {
        out.push_back('.');
        // Seven digits keep the leading zeros of a fraction: one tick is ".0000001".
        AppendPadded(out, fraction, 7);
    }
    return out;
}

std::string FormatTimeSpanSeconds(double seconds) {
    // NaN would fail both limit comparisons below and reach the integer cast, which is undefined
    // for it.
    if (std::isnan(seconds)) return FormatTimeSpan(0);
    const double ticks = std::round(seconds * static_cast<double>(kTicksPerSecond));
    // 2^63 is the first double above the int64 range.
    constexpr double kLimit = 9223372036854775808.0;
    // Infinities are clamped here too.
    if (ticks >= kLimit) return FormatTimeSpan(std::numeric_limits<std::int64_t>::max());
    if (ticks <= -kLimit) return FormatTimeSpan(std::numeric_limits<std::int64_t>::min());
    return FormatTimeSpan(static_cast<std::int64_t>(ticks));
}

std::string FormatPercent(float fraction) {
    if (!std::isfinite(fraction)) return FormatFloat(fraction) + " %";
    // fraction * 100 is exact in double (24 + 7 significant bits), so the ties are
    // exactly the floats whose percentage ends in .5 (0.125 -> 12.5). Adding 0 turns a
    // rounded -0 into 0.
    const double percent = RoundHalfEven(static_cast<double>(fraction) * 100.0) + 0.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, percent,
                                      std::chars_format::fixed, 0);
    std::string out(buffer, result.ptr);
    out.append(" %");
    return out;
}

std::string FormatTwoDigits(int value) {
    std::string out;
    if (value < 0) out.push_back('-');
    // Widened before abs, since the smallest int has no positive counterpart in int.
    AppendPadded(out, static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(value))), 2);
    return out;
}

}  // namespace engine
