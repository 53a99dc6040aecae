#pragma once
// Quaternion helpers in the engine's conventions. Euler angles are in degrees and
// apply z first, then x, then y: positive x pitches forward down, positive y turns
// forward to the right seen from above.

#include "engine/math/types.h"

namespace engine {

/// Rotation from Euler angles (x, y, z) in degrees.
Quat FromEuler(const Vec3& degrees);
/// Euler angles of q in degrees, each in [0, 360). FromEuler(ToEuler(q)) equals q; for
/// x in (-90, 90) ToEuler(FromEuler(e)) gives e back (wrapped into [0, 360)).
Vec3 ToEuler(const Quat& q);
/// Rotation of degrees about axis (need not be unit length); identity for a zero axis.
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward is the direction of forward and whose up is as close to up as
/// possible. Identity for a zero forward; when forward is parallel to up, the shortest
/// rotation taking kVecForward onto forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = kVecUp);
/// The shortest rotation taking direction from onto direction to.
Quat FromToRotation(const Vec3& from, const Vec3& to);

inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
inline Vec3 Forward(const Quat& q) { return q * kVecForward; }
inline Vec3 Right(const Quat& q) { return q * kVecRight; }
inline Vec3 Up(const Quat& q) { return q * kVecUp; }

/// Angle in degrees, in [0, 180], between two orientations.
float Angle(const Quat& a, const Quat& b);
/// Rotates from towards to by at most maxDegrees, not passing to.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Spherical interpolation the short way round; t is clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Inverse(const Quat& q);

}  // namespace engine
