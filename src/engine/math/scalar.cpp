#include "engine/math/scalar.h"

#include <algorithm>
#include <climits>

namespace engine {

float RoundHalfEven(float value) {
    if (!std::isfinite(value)) return value;
    const float floor = std::floor(value);
    // The fractional part of a float is exactly representable, so this compare is exact.
    const float fraction = value - floor;
    float result = floor;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(floor, 2.0f) != 0.0f)) {
        result = floor + 1.0f;
    }
    // Keep the sign of values that round to zero (-0.4 -> -0).
    return result == 0.0f ? std::copysign(0.0f, value) : result;
}

int RoundToIntHalfEven(float value) {
    if (std::isnan(value)) return 0;
    const float rounded = RoundHalfEven(value);
    // INT_MAX is not a float; 2^31 is the first float above the range.
    if (rounded >= 2147483648.0f) return INT_MAX;
    if (rounded <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(rounded);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Pade-style approximation of exp(-x), accurate enough for a damped spring.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Never pass the original target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime,
                      maxSpeed, deltaTime);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime) {
    return SmoothDampAngle(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

}  // namespace engine
