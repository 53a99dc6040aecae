#pragma once
// The text formats the game shows: numbers in the general single-precision format,
// time spans and percentages. Culture-independent ('.' as the decimal separator).

#include <cstdint>
#include <string>

namespace engine {

/// Shortest digits that read back as the same float; fixed notation for decimal
/// exponents -4..14 ("12.5", "0.0001", "123456790"), otherwise scientific with a capital E,
/// a sign and at least two exponent digits ("1E+15", "1E-05"). Also "NaN", "Infinity",
/// "-Infinity" and "-0".
std::string FormatFloat(float value);

/// A span of ticks (1 tick = 100 ns) as "[-][d.]hh:mm:ss[.fffffff]": the day count only
/// when there is a whole day, the seven-digit fraction only when it is non-zero.
std::string FormatTimeSpan(std::int64_t ticks);
/// FormatTimeSpan of seconds rounded to the nearest tick (saturating; NaN gives zero).
std::string FormatTimeSpanSeconds(double seconds);

/// fraction as a whole percentage, halves to even, followed by " %": 0.55 -> "55 %",
/// 0.125 -> "12 %", 0.375 -> "38 %".
std::string FormatPercent(float fraction);

/// value with at least two digits, zero-padded: 5 -> "05", 42 -> "42", -5 -> "-05".
std::string FormatTwoDigits(int value);

}  // namespace engine
