#pragma once
// Easing curves of the tween service: each maps a pass's elapsed fraction t in [0, 1]
// to the fraction of the way from the start to the end value (0 at t = 0, 1 at t = 1;
// back, elastic, spring and punch curves leave [0, 1] in between).

#include <cstdint>

namespace tween {

/// Curves by number: scene data selects them by name or by these values.
enum class EaseType : int32_t {
    easeInQuad = 0,
    easeOutQuad = 1,
    easeInOutQuad = 2,
    easeInCubic = 3,
    easeOutCubic = 4,
    easeInOutCubic = 5,
    easeInQuart = 6,
    easeOutQuart = 7,
    easeInOutQuart = 8,
    easeInQuint = 9,
    easeOutQuint = 10,
    easeInOutQuint = 11,
    easeInSine = 12,
    easeOutSine = 13,
    easeInOutSine = 14,
    easeInExpo = 15,
    easeOutExpo = 16,
    easeInOutExpo = 17,
    easeInCirc = 18,
    easeOutCirc = 19,
    easeInOutCirc = 20,
    linear = 21,
    spring = 22,
    easeInBounce = 23,
    easeOutBounce = 24,
    easeInOutBounce = 25,
    easeInBack = 26,
    easeOutBack = 27,
    easeInOutBack = 28,
    easeInElastic = 29,
    easeOutElastic = 30,
    easeInOutElastic = 31,
    punch = 32,
};

/// What happens when a pass ends: none ends the tween, loop restarts from the start
/// value, pingPong runs the next pass backwards.
enum class LoopType : int32_t {
    none = 0,
    loop = 1,
    pingPong = 2,
};

/// The eased fraction for t (clamped to [0, 1]; exactly 0 at 0 and 1 at 1). A value
/// that is not a member eases linearly.
float Ease(EaseType type, float t);

/// a at fraction 0, b at 1; fractions outside [0, 1] extrapolate (overshooting curves).
template <typename T>
T Lerp(const T& a, const T& b, float fraction) {
    return a + (b - a) * fraction;
}

}  // namespace tween
