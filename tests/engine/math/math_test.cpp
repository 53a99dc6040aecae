/*
 * Checks the scalar, vector, rotation and noise functions against values worked out by hand and
 * against properties such as ranges, round trips and smoothness. Many tests walk a table of cases,
 * some with the results already computed while the table is built, and pass a label or the inputs
 * along so that a failure can be traced to its case. Angles are in degrees, and since 0 and 360
 * mean the same direction, Euler results are compared through a helper that wraps the difference.
 * The tests share no changing state and may run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/math/noise.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace engine {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// exp(-omega dt) approximation of the damped spring for omega = 2 / smoothTime.
float SpringDecay(float smoothTime, float dt) {
    // For a smoothTime of 1 and a step of 0.1, x is 0.2 and the result 1 / 1.22108 = 0.81895,
    // against exp(-0.2) = 0.81873. The expected values need these same factors, as the true
    // exponential would miss the float comparisons.
    const float x = 2.0f / smoothTime * dt;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

// Compares axis by axis, so the tolerance holds for each component and not for the distance. A
// tolerance of 0 asks for equal values.
void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Same angle in degrees, modulo 360.
void ExpectAngleNear(float actual, float expected, float tolerance, const char* what) {
    // The difference is wrapped into half a turn either way, so 359.9999 and 0 count as close.
    // Both angles are printed because the check itself shows just their difference. This leans on
    // DeltaAngle, which the scalar tests check on its own.
    EXPECT_NEAR(DeltaAngle(actual, expected), 0.0f, tolerance)
        << what << ": " << actual << " vs " << expected;
}

TEST(ScalarTest, KnownValues) {
    struct Case {
        const char* what;
        float actual;
        float expected;
    };
    // Angle results are not wrapped back into 0..360: halfway from 350 to 10 is 360, and the
    // clamped end is 370. MoveTowardsAngle, however, returns the target as given, 10, once it
    // arrives. DeltaAngle lies above -180 and up to 180, so 190 becomes -170. PingPong repeats
    // after twice its length: 7 with length 3 is 1 into the second cycle. InverseLerp with equal
    // ends gives 0 instead of dividing by zero.
    const Case cases[] = {
        {"Clamp below", Clamp(-2.0f, -1.0f, 1.0f), -1.0f},
        {"Clamp01 above", Clamp01(1.5f), 1.0f},
        {"Lerp clamps t", Lerp(0.0f, 10.0f, 1.5f), 10.0f},
        {"Lerp negative t", Lerp(2.0f, 10.0f, -1.0f), 2.0f},
        {"LerpUnclamped", LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f},
        {"InverseLerp", InverseLerp(2.0f, 6.0f, 5.0f), 0.75f},
        {"InverseLerp reversed", InverseLerp(6.0f, 2.0f, 5.0f), 0.25f},
        {"InverseLerp equal ends", InverseLerp(2.0f, 2.0f, 5.0f), 0.0f},
        {"Repeat negative", Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat past length", Repeat(7.5f, 3.0f), 1.5f},
        {"PingPong rising", PingPong(1.0f, 3.0f), 1.0f},
        {"PingPong falling", PingPong(4.0f, 3.0f), 2.0f},
        {"PingPong second cycle", PingPong(7.0f, 3.0f), 1.0f},
        {"DeltaAngle across 0", DeltaAngle(350.0f, 10.0f), 20.0f},
        {"DeltaAngle backwards across 0", DeltaAngle(10.0f, 350.0f), -20.0f},
        {"DeltaAngle half turn", DeltaAngle(0.0f, 180.0f), 180.0f},
        {"DeltaAngle past half turn", DeltaAngle(0.0f, 190.0f), -170.0f},
        {"DeltaAngle several turns", DeltaAngle(720.0f, 30.0f), 30.0f},
        {"DeltaAngle negative", DeltaAngle(-30.0f, 30.0f), 60.0f},
        {"LerpAngle across 0", LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
        {"LerpAngle back across 0", LerpAngle(10.0f, 350.0f, 0.5f), 0.0f},
        {"LerpAngle clamps t", LerpAngle(350.0f, 10.0f, 2.0f), 370.0f},
        {"MoveTowards step", MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {"MoveTowards down", MoveTowards(10.0f, 0.0f, 3.0f), 7.0f},
        {"MoveTowards arrives", MoveTowards(0.0f, 2.0f, 3.0f), 2.0f},
        {"MoveTowardsAngle across 0", MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
        {"MoveTowardsAngle arrives", MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
        {"MoveTowardsAngle backwards", MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f},
        {"Sign zero", Sign(0.0f), 1.0f},
        {"Sign negative", Sign(-0.1f), -1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.what;
}

TEST(ScalarTest, Approximately) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // The tolerance grows with the values: a difference of 0.5 passes at a million, while 0.00001
    // fails at 1. Near zero hardly anything is left of it, so 0 and 1e-10 count as different.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true},     {1.0f, 1.00001f, false}, {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false},     {0.0f, 0.0f, true},      {0.0f, 1e-10f, false},
        {-1.0f, -1.0f - 1e-7f, true},   {1.0f, -1.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Approximately(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
    }
}

TEST(ScalarTest, RoundHalfEven) {
    struct Case {
        float value;
        float expected;
    };
    // The last two values catch rounding done by adding 0.5 and cutting off. For the largest float
    // below 0.5 the sum rounds up to 1, and for 8388609 it rounds to 8388610, since floats of that
    // size lie a whole unit apart.
    const Case cases[] = {
        {0.5f, 0.0f},   {1.5f, 2.0f},    {2.5f, 2.0f},   {3.5f, 4.0f},     {-0.5f, -0.0f},
        {-1.5f, -2.0f}, {-2.5f, -2.0f},  {2.4f, 2.0f},   {2.6f, 3.0f},     {-2.6f, -3.0f},
        {7.0f, 7.0f},   {0.49999997f, 0.0f}, {8388609.0f, 8388609.0f},  // 2^23 + 1, odd
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
        EXPECT_EQ(RoundToIntHalfEven(c.value), static_cast<int>(c.expected)) << c.value;
    }
    // The comparison above treats -0 and 0 as equal, so the kept sign of a negative value rounded
    // to zero needs its own check.
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.4f)));
    // Converting a float outside the range of int, or NaN, with a plain cast is undefined. The
    // function stops at the limits of int and turns NaN into 0.
    EXPECT_EQ(RoundToIntHalfEven(1e10f), INT_MAX);
    EXPECT_EQ(RoundToIntHalfEven(-1e10f), INT_MIN);
    EXPECT_EQ(RoundToIntHalfEven(kNan), 0);
}

TEST(SmoothDampTest, OneStepMatchesSpring) {
    // From 0 towards 10, smoothTime 1, dt 0.1, at rest: omega = 2, change = -10,
    // temp = (0 + 2 * -10) * 0.1 = -2.
    const float decay = SpringDecay(1.0f, 0.1f);
    float velocity = 0.0f;
    // The new position is target + (change + temp) * decay = 10 - 12 * decay, about 0.17. The new
    // velocity is (0 - omega * temp) * decay = 4 * decay.
    EXPECT_FLOAT_EQ(SmoothDamp(0.0f, 10.0f, velocity, 1.0f, 0.1f), 10.0f - 12.0f * decay);
    EXPECT_FLOAT_EQ(velocity, 4.0f * decay);

    // A max speed of 2 limits the change to 2 * smoothTime: as if the target were 2.
    velocity = 0.0f;
    // With the change limited to -2, temp is 2 * -2 * 0.1 = -0.4, which gives 2 - 2.4 * decay and
    // a velocity of 0.8 * decay.
    EXPECT_FLOAT_EQ(SmoothDamp(0.0f, 10.0f, velocity, 1.0f, 2.0f, 0.1f), 2.0f - 2.4f * decay);
    EXPECT_FLOAT_EQ(velocity, 0.8f * decay);

    // The angle version goes the short way from 350 through 360 to 10 (20 degrees).
    velocity = 0.0f;
    // The change is -20 and temp is -4, hence the 24. The velocity must be positive because the
    // angle grows on the short way.
    EXPECT_FLOAT_EQ(SmoothDampAngle(350.0f, 10.0f, velocity, 1.0f, 0.1f),
                    350.0f + 20.0f - 24.0f * decay);
    EXPECT_GT(velocity, 0.0f);
}

TEST(SmoothDampTest, ConvergesWithoutOvershoot) {
    struct Case {
        float from;
        float to;
        float initialVelocity;
    };
    // The third case starts with a velocity that would carry it past the target in the first step.
    // The fourth starts by moving away from the target.
    const Case cases[] = {{0.0f, 10.0f, 0.0f}, {10.0f, -5.0f, 0.0f}, {0.0f, 1.0f, 100.0f},
                          {0.0f, 1.0f, -20.0f}};
    for (const Case& c : cases) {
        float current = c.from;
        float velocity = c.initialVelocity;
        // Turns the distance past the target into a positive number whichever way the motion goes,
        // so one check serves rising and falling cases.
        const float direction = Sign(c.to - c.from);
        float farthest = -kInfinity;
        // Ten seconds at 60 frames a second, more than 33 times the smoothTime of 0.3, which
        // leaves ample time to settle.
        for (int frame = 0; frame < 600; ++frame) {
            current = SmoothDamp(current, c.to, velocity, 0.3f, 1.0f / 60.0f);
            farthest = std::fmax(farthest, (current - c.to) * direction);
        }
        EXPECT_LE(farthest, 0.0f) << c.from << " -> " << c.to;
        EXPECT_NEAR(current, c.to, 1e-3f) << c.from << " -> " << c.to;
    }
}

TEST(SmoothDampTest, StopsAtTargetWhenStepWouldPassIt) {
    float velocity = 100.0f;
    // Here temp is (100 - 2) * 0.1 = 9.8, so the spring alone would land near 8.2, well past 1.
    // The step is then put on the target itself and the velocity cleared, which is why the checks
    // ask for exact values.
    EXPECT_EQ(SmoothDamp(0.0f, 1.0f, velocity, 1.0f, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    Vec3 vectorVelocity(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(SmoothDamp(Vec3(0.0f), kVecRight, vectorVelocity, 1.0f, 0.1f), kVecRight);
    EXPECT_EQ(vectorVelocity, Vec3(0.0f));
}

TEST(SmoothDampTest, DegenerateTimes) {
    // A zero smoothTime is raised to a tiny one: finite and practically at the target.
    float velocity = 0.0f;
    // The spring's rate is 2 / smoothTime, so a zero used as it is would divide by zero and spoil
    // the velocity, which the caller keeps for the next frame.
    const float snapped = SmoothDamp(0.0f, 10.0f, velocity, 0.0f, 0.1f);
    EXPECT_NEAR(snapped, 10.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(velocity));
    // No time passed: nothing moves.
    velocity = 3.0f;
    // A velocity worked out by dividing by the elapsed time would become NaN here, so the old
    // value of 3 has to survive a step of zero length.
    EXPECT_EQ(SmoothDamp(20.0f, 10.0f, velocity, 1.0f, 0.0f), 20.0f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(SmoothDampTest, VectorFollowsOneSpring) {
    const float decay = SpringDecay(1.0f, 0.1f);
    Vec3 velocity(0.0f);
    ExpectVecNear(SmoothDamp(Vec3(0.0f), Vec3(10.0f, 0.0f, 0.0f), velocity, 1.0f, 0.1f),
                  Vec3(10.0f - 12.0f * decay, 0.0f, 0.0f), 1e-5f, "unlimited");
    ExpectVecNear(velocity, Vec3(4.0f * decay, 0.0f, 0.0f), 1e-5f, "unlimited velocity");

    // Target 50 away along (0.6, 0.8, 0); max speed 5 limits the change to length 5.
    velocity = Vec3(0.0f);
    const Vec3 direction(0.6f, 0.8f, 0.0f);
    // The change of length 5 gives a temp of length 2 * 5 * 0.1 = 1, hence 5 - 6 * decay along the
    // direction and a velocity of 2 * decay. Limiting each axis on its own would turn (30, 40)
    // into (5, 5) and bend the path.
    ExpectVecNear(SmoothDamp(Vec3(0.0f), Vec3(30.0f, 40.0f, 0.0f), velocity, 1.0f, 5.0f, 0.1f),
                  direction * (5.0f - 6.0f * decay), 1e-5f, "limited");
    ExpectVecNear(velocity, direction * (2.0f * decay), 1e-5f, "limited velocity");
}

TEST(VectorTest, Angles) {
    struct Case {
        Vec3 from;
        Vec3 to;
        float angle;
        float signedAboutUp;
    };
    // The sign tells on which side of the given axis the turn goes: forward to right is +90 about
    // up, right to forward is -90. A turn with no share about up, such as right to up, or an exact
    // half turn counts as positive. A zero vector gives 0. The last case is 0.0001 radians, which
    // an arc cosine in floats would lose, as the cosine rounds to 1.
    const Case cases[] = {
        {kVecRight, kVecUp, 90.0f, 90.0f},
        {kVecForward, kVecRight, 90.0f, 90.0f},
        {kVecRight, kVecForward, 90.0f, -90.0f},
        {kVecForward, -kVecForward, 180.0f, 180.0f},
        {kVecForward, kVecForward * 5.0f, 0.0f, 0.0f},
        {kVecRight, Vec3(1.0f, 1.0f, 0.0f), 45.0f, 45.0f},
        {Vec3(1.0f, 0.0f, 1.0f), Vec3(-1.0f, 0.0f, 1.0f), 90.0f, -90.0f},
        {Vec3(0.0f), kVecRight, 0.0f, 0.0f},
        {kVecRight, Vec3(1.0f, 1e-4f, 0.0f), 0.0057295779f, 0.0057295779f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Angle(c.from, c.to), c.angle, 1e-4f) << c.angle;
        EXPECT_NEAR(SignedAngle(c.from, c.to, kVecUp), c.signedAboutUp, 1e-4f) << c.angle;
    }
}

TEST(VectorTest, KnownResults) {
    struct Case {
        const char* what;
        Vec3 actual;
        Vec3 expected;
    };
    // Normals and axes need not have unit length. For the plane normal (0, 2, 0) the dot product 4
    // is divided by the squared length 4, which removes (0, 2, 0) and leaves (1, 0, 3). A zero
    // normal leaves the vector unchanged, while projecting onto a zero vector gives zero. A vector
    // as short as 1e-6 normalizes to zero, so callers can't count on unit length for tiny input.
    const Case cases[] = {
        {"Normalized", Normalized(Vec3(3.0f, 4.0f, 0.0f)), Vec3(0.6f, 0.8f, 0.0f)},
        {"Normalized tiny", Normalized(Vec3(1e-6f, 0.0f, 0.0f)), Vec3(0.0f)},
        {"ProjectOnPlane", ProjectOnPlane(Vec3(1, 2, 3), Vec3(0, 2, 0)), Vec3(1, 0, 3)},
        {"ProjectOnPlane zero normal", ProjectOnPlane(Vec3(1, 2, 3), Vec3(0.0f)), Vec3(1, 2, 3)},
        {"Project", Project(Vec3(1, 2, 3), Vec3(0, 0, 2)), Vec3(0, 0, 3)},
        {"Project zero", Project(Vec3(1, 2, 3), Vec3(0.0f)), Vec3(0.0f)},
        {"Reflect", Reflect(Vec3(1, -1, 0), kVecUp), Vec3(1, 1, 0)},
        {"ClampMagnitude long", ClampMagnitude(Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2.0f, 0.0f)},
        {"ClampMagnitude short", ClampMagnitude(Vec3(3, 4, 0), 6.0f), Vec3(3, 4, 0)},
        {"MoveTowards step", MoveTowards(Vec3(0.0f), Vec3(0, 0, 10), 3.0f), Vec3(0, 0, 3)},
        {"MoveTowards arrives", MoveTowards(Vec3(1, 1, 1), Vec3(1, 2, 1), 3.0f), Vec3(1, 2, 1)},
        {"Lerp", Lerp(Vec3(0.0f), Vec3(2, 4, 6), 0.25f), Vec3(0.5f, 1.0f, 1.5f)},
        {"Lerp clamps t", Lerp(Vec3(0.0f), Vec3(2, 4, 6), 2.0f), Vec3(2, 4, 6)},
        {"LerpUnclamped", LerpUnclamped(Vec3(0.0f), Vec3(2, 4, 6), 2.0f), Vec3(4, 8, 12)},
    };
    for (const Case& c : cases) ExpectVecNear(c.actual, c.expected, 1e-6f, c.what);

    EXPECT_FLOAT_EQ(Magnitude(Vec3(2, 3, 6)), 7.0f);
    EXPECT_FLOAT_EQ(SqrMagnitude(Vec3(2, 3, 6)), 49.0f);
    EXPECT_FLOAT_EQ(Distance(Vec3(1, 1, 1), Vec3(3, 4, 7)), 7.0f);
    EXPECT_FLOAT_EQ(Distance(Vec2(1, 1), Vec2(4, 5)), 5.0f);
    // The Vec2 versions are separate overloads and must clamp t as well.
    EXPECT_EQ(Lerp(Vec2(0, 0), Vec2(4, 8), 0.75f), Vec2(3, 6));
    EXPECT_EQ(Lerp(Vec2(0, 0), Vec2(4, 8), -1.0f), Vec2(0, 0));
}

TEST(RotationTest, EulerConvention) {
    const float s32 = std::sin(32.0f * kDeg2Rad);
    const float c32 = std::cos(32.0f * kDeg2Rad);
    struct Case {
        const char* what;
        Vec3 euler;
        Vec3 local;
        Vec3 world;
    };
    // The last three cases fix the order z, then x, then y. With {0, 90, 90}, z takes right to up
    // and y leaves up alone; with y first, right would end up pointing back. With {90, 90, 0}, x
    // takes up to forward and y turns that to right.
    const Case cases[] = {
        {"positive x pitches forward down", {32, 0, 0}, kVecForward, {0, -s32, c32}},
        {"positive y turns forward right", {0, 90, 0}, kVecForward, {1, 0, 0}},
        {"positive z rolls right to up", {0, 0, 90}, kVecRight, {0, 1, 0}},
        {"z applies before y", {0, 90, 90}, kVecRight, {0, 1, 0}},
        {"x applies before y", {90, 90, 0}, kVecUp, {1, 0, 0}},
        {"z applies before x", {90, 0, 90}, kVecRight, {0, 0, 1}},
    };
    for (const Case& c : cases) ExpectVecNear(FromEuler(c.euler) * c.local, c.world, 1e-6f, c.what);
}

TEST(RotationTest, ToEulerRoundTrip) {
    // The pitch of each case lies strictly between -90 and 90. Beyond that the same orientation
    // comes back as a different triple, which the next test covers.
    const Vec3 cases[] = {
        {0, 0, 0},      {10, 20, 30},   {-45, 350, 5}, {89, 180, 270},
        {-89.5f, 45, 123}, {30, -60, -170}, {0, 359.5f, 0}, {60, 0, 359},
    };
    for (const Vec3& euler : cases) {
        const Vec3 back = ToEuler(FromEuler(euler));
        for (int axis = 0; axis < 3; ++axis) {
            // Results lie from 0 up to but not including 360, so -45 comes back as 315 and the
            // comparison with the input has to ignore full turns.
            EXPECT_GE(back[axis], 0.0f);
            EXPECT_LT(back[axis], 360.0f);
            ExpectAngleNear(back[axis], euler[axis], 1e-3f, "round trip");
        }
    }
}

TEST(RotationTest, ToEulerOutsidePitchRange) {
    struct Case {
        Vec3 euler;
        Vec3 expected;
    };
    // At a pitch of 90 or -90 yaw and roll turn about the same axis, so just one combined angle
    // can be recovered. Looking down they subtract, 30 - 20 = 10; looking up they add, 30 + 20 =
    // 50. The roll is reported as 0.
    const Case cases[] = {
        {{90, 30, 0}, {90, 30, 0}},     // straight down: all turning goes into yaw
        {{-90, 30, 0}, {270, 30, 0}},   // straight up
        {{90, 30, 20}, {90, 10, 0}},    // looking down, yaw and roll about one axis
        {{-90, 30, 20}, {270, 50, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // past vertical: same orientation, flipped
    };
    for (const Case& c : cases) {
        const Quat q = FromEuler(c.euler);
        const Vec3 e = ToEuler(q);
        for (int axis = 0; axis < 3; ++axis) {
            ExpectAngleNear(e[axis], c.expected[axis], 1e-3f, "euler");
        }
        // Whatever triple was chosen, it has to describe the same orientation as the one it was
        // taken from.
        EXPECT_LT(Angle(FromEuler(e), q), 1e-3f);
    }
}

TEST(RotationTest, LookRotation) {
    struct Case {
        const char* what;
        Vec3 forward;
        Vec3 up;
        Vec3 euler;
    };
    // The up vector is a hint that settles the roll: one slanted in the plane of up and forward
    // changes nothing, while right as up rolls by 270. A zero forward gives no rotation.
    const Case cases[] = {
        {"right", kVecRight, kVecUp, {0, 90, 0}},
        {"back", -kVecForward, kVecUp, {0, 180, 0}},
        {"left and down", Vec3(-1, -1, 0), kVecUp, {45, 270, 0}},
        {"forward rolled", kVecForward, kVecRight, {0, 0, 270}},
        {"forward, slanted up hint", kVecForward, Vec3(0, 1, -1), {0, 0, 0}},
        {"zero forward", Vec3(0.0f), kVecUp, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 e = ToEuler(LookRotation(c.forward, c.up));
        for (int axis = 0; axis < 3; ++axis) ExpectAngleNear(e[axis], c.euler[axis], 1e-3f, c.what);
    }

    const Vec3 direction(1, 2, 3);
    ExpectVecNear(Forward(LookRotation(direction)), Normalized(direction), 1e-6f, "forward");
    // Up is the world up tilted just enough to be square to forward; right stays level.
    ExpectVecNear(Up(LookRotation(direction)),
                  Normalized(ProjectOnPlane(kVecUp, direction)), 1e-6f, "up");
    EXPECT_NEAR(Right(LookRotation(direction)).y, 0.0f, 1e-6f);

    // Forward parallel to up still gives a valid rotation onto forward.
    for (const Vec3& vertical : {kVecUp, -kVecUp, Vec3(0, 5, 0)}) {
        // Here the hint is parallel to forward and their cross product is zero, so another side
        // direction has to be found. The length check catches a rotation built from that zero
        // vector.
        const Quat q = LookRotation(vertical);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        ExpectVecNear(Forward(q), Normalized(vertical), 1e-6f, "vertical forward");
    }
}

TEST(RotationTest, FromToAndAngleAxis) {
    struct Case {
        const char* what;
        Vec3 from;
        Vec3 to;
    };
    const Case cases[] = {
        {"quarter turn", kVecForward, kVecRight},
        {"opposite", kVecForward, -kVecForward},
        {"opposite vertical", kVecUp, -kVecUp},
        {"scaled", Vec3(2, 0, 0), Vec3(3, 3, 0)},
        {"same", kVecRight, kVecRight * 4.0f},
    };
    for (const Case& c : cases) {
        const Quat q = FromToRotation(c.from, c.to);
        ExpectVecNear(q * Normalized(c.from), Normalized(c.to), 1e-6f, c.what);
        // Many rotations carry one direction onto another. Matching the angle between the two
        // directions proves that this is the shortest, without extra twist.
        EXPECT_NEAR(Angle(kQuatIdentity, q), Angle(c.from, c.to), 1e-3f) << c.what;
    }
    // Turning a level direction round keeps up where it was.
    ExpectVecNear(FromToRotation(kVecForward, -kVecForward) * kVecUp, kVecUp, 1e-6f, "level");

    ExpectVecNear(AngleAxis(90.0f, Vec3(0, 2, 0)) * kVecForward, kVecRight, 1e-6f, "axis");
    // A zero axis must give exactly no rotation, hence the tolerance of 0.
    ExpectVecNear(Rotate(AngleAxis(90.0f, Vec3(0.0f)), kVecForward), kVecForward, 0.0f, "zero");
}

TEST(RotationTest, AnglesBetweenRotations) {
    const Quat turned = FromEuler({0, 90, 0});
    struct Case {
        const char* what;
        float actual;
        float expected;
        float tolerance;
    };
    // A quaternion and its negative are the same rotation, so their angle must be 0 and not 360.
    // The hundredth of a degree guards small angles, whose cosine rounds to 1 in floats.
    // RotateTowards stops at the target, 90, even when allowed 120. Slerp towards 270 takes the
    // short way through -90, so half of it is -45, or 315.
    const Case cases[] = {
        {"quarter turn", Angle(kQuatIdentity, turned), 90.0f, 1e-4f},
        {"same rotation negated", Angle(turned, -turned), 0.0f, 1e-4f},
        {"one degree", Angle(kQuatIdentity, AngleAxis(1.0f, kVecRight)), 1.0f, 1e-4f},
        {"hundredth of a degree", Angle(kQuatIdentity, AngleAxis(0.01f, kVecRight)), 0.01f, 1e-4f},
        {"half turn", Angle(kQuatIdentity, AngleAxis(180.0f, kVecUp)), 180.0f, 1e-4f},
        {"RotateTowards steps", ToEuler(RotateTowards(kQuatIdentity, turned, 30.0f)).y, 30.0f,
         1e-3f},
        {"RotateTowards arrives", ToEuler(RotateTowards(kQuatIdentity, turned, 120.0f)).y, 90.0f,
         1e-3f},
        {"Slerp half", ToEuler(Slerp(kQuatIdentity, turned, 0.5f)).y, 45.0f, 1e-3f},
        {"Slerp clamps t", ToEuler(Slerp(kQuatIdentity, turned, 2.0f)).y, 90.0f, 1e-3f},
        {"Slerp short way", ToEuler(Slerp(kQuatIdentity, FromEuler({0, 270, 0}), 0.5f)).y, 315.0f,
         1e-3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.what;

    // The rotation takes forward to right, so its inverse must take right back to forward.
    ExpectVecNear(Inverse(turned) * kVecRight, kVecForward, 1e-6f, "inverse");
    ExpectVecNear(Inverse(FromEuler({10, 20, 30})) * (FromEuler({10, 20, 30}) * Vec3(1, 2, 3)),
                  Vec3(1, 2, 3), 1e-5f, "inverse undoes");
}

TEST(NoiseTest, HalfAtLatticePoints) {
    // Gradient noise is zero at whole coordinates, which the mapping to 0..1 turns into 0.5.
    // Negative and large coordinates check that this holds across the plane.
    const float points[][2] = {{0, 0}, {1, 0}, {0, 1}, {3, 7}, {-1, -1}, {-12, 5}, {255, 256},
                               {1000, -1000}};
    for (const auto& p : points) EXPECT_FLOAT_EQ(PerlinNoise(p[0], p[1]), 0.5f) << p[0] << "," << p[1];
}

TEST(NoiseTest, RangeAndSmoothness) {
    // The running minimum starts at the top of the range and the maximum at the bottom, so the
    // first sample replaces or equals both.
    float lowest = 1.0f;
    float highest = 0.0f;
    float largestStep = 0.0f;
    // Neither step divides 1 evenly, so the roughly 48,700 samples fall at varied places within
    // the cells instead of hitting the same spots, such as the corners where the value is 0.5.
    for (float x = -20.0f; x < 20.0f; x += 0.173f) {
        for (float y = -20.0f; y < 20.0f; y += 0.191f) {
            const float value = PerlinNoise(x, y);
            // A value outside the range ends the test at once, which avoids thousands of repeated
            // failures.
            ASSERT_GE(value, 0.0f);
            ASSERT_LE(value, 1.0f);
            lowest = std::fmin(lowest, value);
            highest = std::fmax(highest, value);
            largestStep = std::fmax(largestStep, std::fabs(PerlinNoise(x + 0.001f, y) - value));
            largestStep = std::fmax(largestStep, std::fabs(PerlinNoise(x, y + 0.001f) - value));
        }
    }
    // Uses most of [0, 1] and changes little between nearby points.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
    // A change below 0.005 over a distance of 0.001 means a slope below 5 along either axis, which
    // a jump at a cell border would break.
    EXPECT_LT(largestStep, 0.005f);
    // Different cells give different values.
    EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(1.5f, 0.5f));
}

}  // namespace
}  // namespace engine
