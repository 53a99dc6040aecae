#include "engine/math/rotation.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace engine {
namespace {

constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// Wraps degrees into [0, 360) as a float; values that round up to 360 become 0.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

// Unit quaternion of half-turn about an axis perpendicular to direction, preferring one
// in the plane of kVecUp so that turning a level direction round stays level.
Quat HalfTurnAbout(const Vec3& direction) {
    Vec3 axis = ProjectOnPlane(kVecUp, direction);
    if (SqrMagnitude(axis) < 1e-6f) axis = ProjectOnPlane(kVecRight, direction);
    axis = Normalized(axis);
    return Quat(0.0f, axis.x, axis.y, axis.z);
}

}  // namespace

Quat FromEuler(const Vec3& degrees) {
    return glm::angleAxis(degrees.y * kDeg2Rad, kVecUp) *
           glm::angleAxis(degrees.x * kDeg2Rad, kVecRight) *
           glm::angleAxis(degrees.z * kDeg2Rad, kVecForward);
}

Vec3 ToEuler(const Quat& q) {
    // Work in double on the rotation matrix M = Ry * Rx * Rz of the normalized quaternion.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm == 0.0) return Vec3(0.0f);
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    // M's third column is the rotated forward (sin y cos x, -sin x, cos y cos x).
    const double cosX = std::hypot(m02, m22);
    const double pitch = std::atan2(-m12, cosX);
    double yaw;
    double roll;
    if (cosX > 1e-5) {
        yaw = std::atan2(m02, m22);
        // M's second row is (cos x sin z, cos x cos z, -sin x).
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all
        // in yaw. With z = 0 the first column is (cos y, 0, -sin y).
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    return Vec3(WrapDegrees(pitch * kRadToDegD), WrapDegrees(yaw * kRadToDegD),
                WrapDegrees(roll * kRadToDegD));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 unit = Normalized(axis);
    if (unit == Vec3(0.0f)) return kQuatIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, unit);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = Normalized(forward);
    if (f == Vec3(0.0f)) return kQuatIdentity;
    const Vec3 side = glm::cross(up, f);
    if (SqrMagnitude(side) < 1e-12f) return FromToRotation(kVecForward, f);
    const Vec3 right = Normalized(side);
    const Vec3 trueUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Normalized(from);
    const Vec3 b = Normalized(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return kQuatIdentity;
    const float cosine = glm::dot(a, b);
    if (cosine < -1.0f + 1e-6f) return HalfTurnAbout(a);
    // Half-way quaternion: (1 + cos, a x b) normalized has half the angle between them.
    const Vec3 axis = glm::cross(a, b);
    return glm::normalize(Quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation; compare against the nearer one. For unit
    // quaternions |a - b| = 2 sin(angle / 4) and |a + b| = 2 cos(angle / 4); atan2 of
    // the two stays accurate for small angles where acos of the dot product does not.
    const Quat nearB = glm::dot(a, b) < 0.0f ? -b : b;
    const float apart = glm::length(a - nearB);
    const float together = glm::length(a + nearB);
    return 4.0f * std::atan2(apart, together) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    const float t = std::min(1.0f, maxDegrees / angle);
    return glm::normalize(glm::slerp(from, to, t));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }

}  // namespace engine
