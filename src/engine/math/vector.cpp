/*
 * Vector helpers for lengths, angles, projections and stepping towards a target. They keep no
 * state of their own; SmoothDamp carries its velocity between calls through the caller's
 * reference. Normalized, Angle and the projections test for near-zero vectors first, so that they
 * don't divide by almost nothing.
 */
#include "engine/math/vector.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace engine {
namespace {

constexpr float kTinyLength = 1e-5f;
// Compared with squared lengths, and in Angle with the product of two of them, so it is far
// smaller than kTinyLength.
constexpr float kTinySqrLength = 1e-15f;

}  // namespace

float Magnitude(const Vec3& v) { return std::sqrt(glm::dot(v, v)); }

float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }

Vec3 Normalized(const Vec3& v) {
    const float length = Magnitude(v);
    return length > kTinyLength ? v / length : Vec3(0.0f);
}

float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }

float Angle(const Vec3& from, const Vec3& to) {
    if (SqrMagnitude(from) * SqrMagnitude(to) < kTinySqrLength) return 0.0f;
    // atan2 of |cross| and dot stays accurate for tiny and near-opposite angles.
    const float sine = Magnitude(glm::cross(from, to));
    const float cosine = glm::dot(from, to);
    return std::atan2(sine, cosine) * kRad2Deg;
}

// The sign tells which side of the axis the turn goes: from x to y about z the cross product is
// +z, giving 90, and swapping the two vectors gives -90.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

// Dividing by the squared length lets the normal have a length other than 1.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    const float sqrLength = SqrMagnitude(planeNormal);
    if (sqrLength < kTinySqrLength) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / sqrLength);
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    const float sqrLength = SqrMagnitude(onNormal);
    if (sqrLength < kTinySqrLength) return Vec3(0.0f);
    return onNormal * (glm::dot(v, onNormal) / sqrLength);
}

// The normal must have unit length: (1, -1, 0) off (0, 1, 0) gives (1, 1, 0), but a normal of (0,
// 2, 0) would give (1, 7, 0).
Vec3 Reflect(const Vec3& direction, const Vec3& normal) {
    return direction - 2.0f * glm::dot(normal, direction) * normal;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float sqrLength = SqrMagnitude(v);
    if (sqrLength > maxLength * maxLength) return v * (maxLength / std::sqrt(sqrLength));
    return v;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    const Vec3 difference = target - current;
    const float distance = Magnitude(difference);
    // The zero test also guards the division below. A negative delta moves away from the target:
    // from 0 towards 10 with -2 ends at -2.
    if (distance == 0.0f || (maxDistanceDelta >= 0.0f && distance <= maxDistanceDelta)) {
        return target;
    }
    return current + difference * (maxDistanceDelta / distance);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float maxChange = maxSpeed * smoothTime;
    Vec3 change = current - target;
    const float sqrChange = SqrMagnitude(change);
    // Limits the length of the whole vector rather than each axis, so the direction of travel is
    // kept.
    if (sqrChange > maxChange * maxChange) change *= maxChange / std::sqrt(sqrChange);
    const Vec3 limitedTarget = current - change;

    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vec3 output = limitedTarget + (change + temp) * exp;

    // Never pass the original target: stop there once the step crosses it.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Vec3(0.0f);
    }
    return output;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

float Magnitude(const Vec2& v) { return std::sqrt(glm::dot(v, v)); }

float Distance(const Vec2& a, const Vec2& b) { return Magnitude(a - b); }

Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace engine
