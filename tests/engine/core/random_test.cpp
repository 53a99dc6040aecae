#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::SetSource({});
        Random::Seed(12345);
    }
    void TearDown() override { Random::SetSource({}); }

    static std::vector<uint32_t> Draw(int n) {
        std::vector<uint32_t> values;
        for (int i = 0; i < n; ++i) values.push_back(Random::NextUInt());
        return values;
    }
};

// Chi-square statistic of `draws` values from `sample` (each in [0, bins)).
template <typename F>
double ChiSquare(int bins, int draws, F sample) {
    std::vector<int> counts(bins, 0);
    for (int i = 0; i < draws; ++i) {
        int v = sample();
        if (v < 0 || v >= bins) return 1e30;
        ++counts[v];
    }
    double expected = static_cast<double>(draws) / bins;
    double chi = 0.0;
    for (int c : counts) chi += (c - expected) * (c - expected) / expected;
    return chi;
}

TEST_F(RandomTest, BuiltInGeneratorMatchesPcg32ReferenceOutput) {
    Random::Seed(42);
    EXPECT_EQ(Draw(6), (std::vector<uint32_t>{0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u,
                                              0xbfa4784bu, 0xcbed606eu}));
}

TEST_F(RandomTest, SeedDecidesTheSequence) {
    Random::Seed(7);
    auto first = Draw(16);
    Random::Seed(7);
    EXPECT_EQ(Draw(16), first);
    Random::Seed(8);
    EXPECT_NE(Draw(16), first);
}

TEST_F(RandomTest, EmptySourceRestoresTheBuiltInGenerator) {
    Random::Seed(99);
    auto expected = Draw(4);
    Random::Seed(99);
    Random::SetSource([] { return 5u; });
    EXPECT_EQ(Random::NextUInt(), 5u);
    Random::SetSource({});
    EXPECT_EQ(Draw(4), expected);
}

TEST_F(RandomTest, ExactEndpointsWithForcedBits) {
    struct Case {
        uint32_t bits;
        int intMin, intMax, intExpected;
        float value;
    };
    const Case cases[] = {
        {0u, 0, 10, 0, 0.0f},
        {0xFFFFFFFFu, 0, 10, 9, 1.0f},
        {0u, -5, 5, -5, 0.0f},
        {0xFFFFFFFFu, -5, 5, 4, 1.0f},
        {0xFFFFFFFFu, INT_MIN, INT_MAX, INT_MAX - 1, 1.0f},
        {0x80000000u, 0, 10, 5, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Random::SetSource([&c] { return c.bits; });
        EXPECT_EQ(Random::Range(c.intMin, c.intMax), c.intExpected);
        EXPECT_FLOAT_EQ(Random::Value(), c.value);
        EXPECT_FLOAT_EQ(Random::Range(2.0f, 4.0f), 2.0f + 2.0f * c.value);
    }
}

TEST_F(RandomTest, EmptyOrInvertedIntRangeReturnsMinWithoutDrawing) {
    int draws = 0;
    Random::SetSource([&draws] {
        ++draws;
        return 0xFFFFFFFFu;
    });
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(draws, 0);
}

TEST_F(RandomTest, IntRangeStaysInBoundsAndIsRoughlyUniform) {
    // 9 degrees of freedom: 40 is far beyond the 0.1% tail, yet a stuck or badly
    // skewed generator lands in the thousands.
    double chi = ChiSquare(10, 100000, [] { return Random::Range(0, 10); });
    EXPECT_LT(chi, 40.0);
}

TEST_F(RandomTest, LargeSpanHasNoModuloBias) {
    // A span of 1.5 * 2^30 taken modulo would make the lower two thirds of the range
    // half again as likely as the top third; six bins of the range show it.
    constexpr int kSpan = 0x60000000;
    constexpr int kMin = -0x30000000;
    double chi = ChiSquare(6, 60000, [] {
        int v = Random::Range(kMin, kMin + kSpan);
        return static_cast<int>((static_cast<int64_t>(v) - kMin) / (kSpan / 6));
    });
    EXPECT_LT(chi, 30.0);
}

TEST_F(RandomTest, GeometricSamplesHaveTheirShape) {
    Vec3 sphereSum{0.0f};
    for (int i = 0; i < 2000; ++i) {
        Quat q = Random::Rotation();
        ASSERT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
        Vec3 inside = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(inside), 1.0f);
        ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.0f);
        Vec3 on = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        sphereSum += on;
    }
    // Points on the sphere centre on the origin (a skewed axis would not).
    EXPECT_LT(glm::length(sphereSum / 2000.0f), 0.1f);
}

TEST_F(RandomTest, SpherePointsFillTheVolume) {
    // Uniform in volume: a point lies within radius 0.5 with probability 1/8.
    int inner = 0;
    for (int i = 0; i < 8000; ++i) inner += glm::length(Random::InsideUnitSphere()) < 0.5f ? 1 : 0;
    EXPECT_NEAR(inner / 8000.0, 0.125, 0.02);
}

TEST_F(RandomTest, RotationsSpreadOverAllDirections) {
    // A uniform rotation sends forward to a uniform direction: its mean is near zero
    // and each hemisphere gets about half.
    Vec3 sum{0.0f};
    int up = 0;
    for (int i = 0; i < 4000; ++i) {
        Vec3 f = Random::Rotation() * kVecForward;
        sum += f;
        up += f.y > 0.0f ? 1 : 0;
    }
    EXPECT_LT(glm::length(sum / 4000.0f), 0.06f);
    EXPECT_NEAR(up / 4000.0, 0.5, 0.04);
}

}  // namespace
}  // namespace engine
