/*
 * Checks the text made from numbers, time spans, percentages and two-digit fields against exact
 * strings. Each test runs a table of inputs that gathers the edges of one format: rounding, sign,
 * very large and very small values, and values that are not numbers.
 */
#include "engine/format/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(FormatTest, FloatGeneralFormat) {
    struct Case {
        float value;
        const char* expected;
    };
    // 0.1f is slightly more than a tenth, but the product rounds to exactly 10 as a float, so no
    // stray digits may appear.
    const float tenth = 0.1f;
    // The text has the fewest digits that read back as the same float, so a third needs eight.
    // Exponents are used below 0.0001 and from 1E+15 up, with at least two digits.
    const Case cases[] = {
        {tenth * 100.0f, "10"},
        {12.5f, "12.5"},
        {0.1f, "0.1"},
        {-3.25f, "-3.25"},
        {100.0f, "100"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {0.000015f, "1.5E-05"},
        {0.0000015f, "1.5E-06"},
        {1e14f, "100000000000000"},
        {1e15f, "1E+15"},
        {2.5e20f, "2.5E+20"},
        {123456789.0f, "123456790"},  // the nearest float is 123456792
        {16777217.0f, "16777216"},    // 2^24 + 1 is not a float
        {1.0f / 3.0f, "0.33333334"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.value), c.expected);
}

TEST(FormatTest, TimeSpans) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Days appear only when there are some, and seven decimals only when the fraction is not zero.
    // 90061 s is 86400 + 3600 + 60 + 1, hence 1.01:01:01.
    const Case cases[] = {
        {0.0, "00:00:00"},
        {3725.0, "01:02:05"},
        {1.5, "00:00:01.5000000"},
        {-90.0, "-00:01:30"},
        {-1.25, "-00:00:01.2500000"},
        {90061.0, "1.01:01:01"},
        {86400.0, "1.00:00:00"},
        {86399.0, "23:59:59"},
        {864000.5, "10.00:00:00.5000000"},
        {1.23456789, "00:00:01.2345679"},  // rounded to the nearest tick
        {0.0000001, "00:00:00.0000001"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatTimeSpanSeconds(c.seconds), c.expected) << c.seconds;

    // One tick is 100 ns, so 36,000,000,000 ticks make one hour.
    EXPECT_EQ(FormatTimeSpan(1), "00:00:00.0000001");
    EXPECT_EQ(FormatTimeSpan(-36'000'000'000), "-01:00:00");
    EXPECT_EQ(FormatTimeSpan(std::numeric_limits<std::int64_t>::max()),
              "10675199.02:48:05.4775807");
    // The smallest value has no positive counterpart in 64 bits, so simply negating it would
    // overflow. Its last digit is 8 where the largest value has 7.
    EXPECT_EQ(FormatTimeSpan(std::numeric_limits<std::int64_t>::min()),
              "-10675199.02:48:05.4775808");
    // Seconds beyond the range of ticks give the largest span instead of overflowing.
    EXPECT_EQ(FormatTimeSpanSeconds(1e300), "10675199.02:48:05.4775807");
}

TEST(FormatTest, Percentages) {
    struct Case {
        float fraction;
        const char* expected;
    };
    // Exact halves go to the even number: 12.5 gives 12 and 37.5 gives 38. A small negative that
    // rounds to zero loses its minus sign.
    const Case cases[] = {
        {0.55f, "55 %"},  {0.125f, "12 %"},  {0.375f, "38 %"}, {0.135f, "14 %"},
        {0.9f, "90 %"},   {1.0f, "100 %"},   {0.0f, "0 %"},    {2.5f, "250 %"},
        {-0.25f, "-25 %"}, {-0.001f, "0 %"}, {0.004f, "0 %"},  {0.006f, "1 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPercent(c.fraction), c.expected) << c.fraction;
}

TEST(FormatTest, TwoDigits) {
    struct Case {
        int value;
        const char* expected;
    };
    // Two is the least number of digits and not a limit, and the minus sign is not counted, so -5
    // becomes -05.
    const Case cases[] = {{0, "00"}, {5, "05"}, {42, "42"}, {123, "123"}, {-5, "-05"}};
    for (const Case& c : cases) EXPECT_EQ(FormatTwoDigits(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace engine
