#pragma once
// Vector helpers in the engine's conventions: angles in degrees, tolerant of zero
// vectors (they give zero results, never NaN).

#include "engine/math/types.h"

namespace engine {

float Magnitude(const Vec3& v);
float SqrMagnitude(const Vec3& v);
/// v scaled to length 1, or the zero vector when v is shorter than 1e-5.
Vec3 Normalized(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);

/// Unsigned angle between two directions in degrees, in [0, 180]; 0 when either is ~zero.
float Angle(const Vec3& from, const Vec3& to);
/// Angle(from, to) with the sign of the turn about axis by the left-hand rule: about +Y,
/// turning forward to the right is positive.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// v with its component along planeNormal removed; v itself when the normal is ~zero.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
/// Component of v along onNormal; zero when onNormal is ~zero.
Vec3 Project(const Vec3& v, const Vec3& onNormal);
/// Mirrors direction off the plane with the given (unit) normal.
Vec3 Reflect(const Vec3& direction, const Vec3& normal);
/// v shortened to at most maxLength.
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
/// Moves current towards target by at most maxDistanceDelta without passing it.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
/// Interpolates from a to b; t is clamped to [0, 1].
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);

/// SmoothDamp on a vector: the whole vector follows one critically damped spring, the
/// change per call is limited in length by maxSpeed, and the result never passes target.
/// A deltaTime <= 0 leaves current and velocity as they are.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime);
/// Vector SmoothDamp without a speed limit.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime);

float Magnitude(const Vec2& v);
float Distance(const Vec2& a, const Vec2& b);
/// Interpolates from a to b; t is clamped to [0, 1].
Vec2 Lerp(const Vec2& a, const Vec2& b, float t);

}  // namespace engine
