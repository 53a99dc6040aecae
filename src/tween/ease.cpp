/*
 * Turns a curve type and an elapsed fraction into an eased fraction. Ease is the way in: it
 * settles both ends itself and passes only fractions strictly between 0 and 1 to Curve, whose
 * switch picks the formula. Most in-out curves are built by InOut from their in curve, and the
 * bounce curves all derive from OutBounce. The functions keep no state. Two constants register the
 * curve and loop names with the engine during static initialization.
 */
#include "tween/ease.h"

#include <cmath>
#include <numbers>

#include "engine/scene/field_codec.h"

namespace tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Overshoot of the back curves (about 10% past the end).
constexpr float kBack = 1.70158f;
// InOut halves the height of its in curve, so the overshoot has to be larger beforehand: about
// 2.595 dips 20% below the start, which halves to the same 10% that kBack gives.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas, each shifted so that its lowest point is a bounce. Because n equals d squared,
// every piece reaches 1 where it meets the next: at t = 2/d the second gives 7.5625 * (0.5/2.75)^2
// + 0.75 = 0.25 + 0.75. Changing n or d alone opens gaps between the pieces.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Symmetric in-out from an in curve: the first half eases in, the second mirrors it.
template <typename In>
float InOut(float t, In in) {
    // With a squared curve, t = 0.25 gives 0.5^2 * 0.5 = 0.125 and t = 0.75 gives 1 - 0.125 =
    // 0.875. Both halves meet at 0.5 as long as the in curve returns 1 at 1.
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

// Repeated multiplication; a power of 0 or less returns 1.
float Power(float t, int power) {
    float result = 1.0f;
    for (int i = 0; i < power; ++i) result *= t;
    return result;
}

float InPower(float t, int power) { return Power(t, power); }
// The in curve turned by half a turn: t = 0.5 with power 2 gives 1 - 0.25 = 0.75.
float OutPower(float t, int power) { return 1.0f - Power(1.0f - t, power); }
float InOutPower(float t, int power) {
    return InOut(t, [power](float u) { return Power(u, power); });
}

// t is in (0, 1) from here on: the ends are handled by Ease, so the expo and elastic
// curves (whose formulas miss the ends by 2^-10) still hit 0 and 1 exactly.
float Curve(EaseType type, float t) {
    switch (type) {
        case EaseType::easeInQuad: return InPower(t, 2);
        case EaseType::easeOutQuad: return OutPower(t, 2);
        case EaseType::easeInOutQuad: return InOutPower(t, 2);
        case EaseType::easeInCubic: return InPower(t, 3);
        case EaseType::easeOutCubic: return OutPower(t, 3);
        case EaseType::easeInOutCubic: return InOutPower(t, 3);
        case EaseType::easeInQuart: return InPower(t, 4);
        case EaseType::easeOutQuart: return OutPower(t, 4);
        case EaseType::easeInOutQuart: return InOutPower(t, 4);
        case EaseType::easeInQuint: return InPower(t, 5);
        case EaseType::easeOutQuint: return OutPower(t, 5);
        case EaseType::easeInOutQuint: return InOutPower(t, 5);
        case EaseType::easeInSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case EaseType::easeOutSine: return std::sin(t * kPi * 0.5f);
        case EaseType::easeInOutSine: return 0.5f - 0.5f * std::cos(t * kPi);
        // Doubles with every tenth of the pass: 2^-5 = 0.03125 at the halfway point.
        case EaseType::easeInExpo: return std::exp2(10.0f * t - 10.0f);
        case EaseType::easeOutExpo: return 1.0f - std::exp2(-10.0f * t);
        case EaseType::easeInOutExpo:
            return InOut(t, [](float u) { return u <= 0.0f ? 0.0f : std::exp2(10.0f * u - 10.0f); });
        // A quarter circle. The fmax keeps rounding from handing the square root a negative
        // number, which would yield NaN.
        case EaseType::easeInCirc: return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
        case EaseType::easeOutCirc: return std::sqrt(std::fmax(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
        case EaseType::easeInOutCirc:
            return InOut(t, [](float u) { return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - u * u)); });
        case EaseType::linear: return t;
        case EaseType::spring:
            // Rushes past 1 (about 1.36 at t = 0.35), swings back under it, settles at 1.
            return 1.0f - std::pow(1.0f - t, 2.2f) * std::cos(2.5f * kPi * t);
        // An in bounce is the out bounce played backwards and upside down.
        case EaseType::easeInBounce: return 1.0f - OutBounce(1.0f - t);
        case EaseType::easeOutBounce: return OutBounce(t);
        case EaseType::easeInOutBounce: return InOut(t, [](float u) { return 1.0f - OutBounce(1.0f - u); });
        // Negative until t = kBack / (kBack + 1), about 0.63, so the value first moves away from
        // its target.
        case EaseType::easeInBack: return t * t * ((kBack + 1.0f) * t - kBack);
        // The in curve mirrored through u = t - 1, which runs from -1 to 0; the overshoot
        // therefore falls near the end.
        case EaseType::easeOutBack: {
            const float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case EaseType::easeInOutBack:
            return InOut(t, [](float u) { return u * u * ((kBackInOut + 1.0f) * u - kBackInOut); });
        // The sine repeats every 0.3 of the pass, and the -10.75 shift puts it at -1 for t = 1, so
        // the growing swing finishes on the end value.
        case EaseType::easeInElastic:
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
        // At t = 0.1 this is 0.5 * sin(30 degrees) + 1 = 1.25: the curve overshoots early and then
        // settles.
        case EaseType::easeOutElastic:
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
        case EaseType::easeInOutElastic:
            return InOut(t, [](float u) {
                return u <= 0.0f ? 0.0f
                                 : -std::exp2(10.0f * u - 10.0f) * std::sin((10.0f * u - 10.75f) * (2.0f * kPi / 3.0f));
            });
        case EaseType::punch:
            // A decaying sine on top of the straight line, zero at both ends: jumps past 1
            // early (about 1.11 at t = 0.1), then wobbles in.
            return t + 1.6f * (1.0f - t) * (1.0f - t) * std::sin(4.0f * kPi * t) * std::exp(-2.0f * t);
    }
    // Reached only by a number without a case above, since every case returns.
    return t;
}

// The initializer exists for its side effect of registering the names. A curve added to EaseType
// needs an entry here as well as a case in Curve, or its name stays unregistered.
[[maybe_unused]] const bool kEaseNamesRegistered = engine::RegisterEnum<EaseType>({
    {"easeInQuad", EaseType::easeInQuad},
    {"easeOutQuad", EaseType::easeOutQuad},
    {"easeInOutQuad", EaseType::easeInOutQuad},
    {"easeInCubic", EaseType::easeInCubic},
    {"easeOutCubic", EaseType::easeOutCubic},
    {"easeInOutCubic", EaseType::easeInOutCubic},
    {"easeInQuart", EaseType::easeInQuart},
    {"easeOutQuart", EaseType::easeOutQuart},
    {"easeInOutQuart", EaseType::easeInOutQuart},
    {"easeInQuint", EaseType::easeInQuint},
    {"easeOutQuint", EaseType::easeOutQuint},
    {"easeInOutQuint", EaseType::easeInOutQuint},
    {"easeInSine", EaseType::easeInSine},
    {"easeOutSine", EaseType::easeOutSine},
    {"easeInOutSine", EaseType::easeInOutSine},
    {"easeInExpo", EaseType::easeInExpo},
    {"easeOutExpo", EaseType::easeOutExpo},
    {"easeInOutExpo", EaseType::easeInOutExpo},
    {"easeInCirc", EaseType::easeInCirc},
    {"easeOutCirc", EaseType::easeOutCirc},
    {"easeInOutCirc", EaseType::easeInOutCirc},
    {"linear", EaseType::linear},
    {"spring", EaseType::spring},
    {"easeInBounce", EaseType::easeInBounce},
    {"easeOutBounce", EaseType::easeOutBounce},
    {"easeInOutBounce", EaseType::easeInOutBounce},
    {"easeInBack", EaseType::easeInBack},
    {"easeOutBack", EaseType::easeOutBack},
    {"easeInOutBack", EaseType::easeInOutBack},
    {"easeInElastic", EaseType::easeInElastic},
    {"easeOutElastic", EaseType::easeOutElastic},
    {"easeInOutElastic", EaseType::easeInOutElastic},
    {"punch", EaseType::punch},
});

// Same registration for the loop modes; keep it in step with LoopType.
[[maybe_unused]] const bool kLoopNamesRegistered = engine::RegisterEnum<LoopType>({
    {"none", LoopType::none},
    {"loop", LoopType::loop},
    {"pingPong", LoopType::pingPong},
});

}  // namespace

float Ease(EaseType type, float t) {
    // Written so that NaN lands on the start too.
    if (!(t > 0.0f)) return 0.0f;
    // Positive infinity ends here too, so Curve sees only finite fractions.
    if (t >= 1.0f) return 1.0f;
    return Curve(type, t);
}

}  // namespace tween
