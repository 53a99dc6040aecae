#pragma once
// Placement of a scene object: local position, rotation and scale relative to its
// parent, and the world values derived from them. Every object has exactly one,
// always its first component. World values are cached and worked out again only after
// a local value of the object or of an ancestor changed (or its parent did).

#include "engine/math/types.h"
#include "engine/scene/component.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;
    /// The copy belongs to no object yet: its world values are worked out afresh.
    Transform(const Transform& other);

    Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vec3& position) {
        m_localPosition = position;
        WorldChanged();
    }
    Quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quat& rotation);
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vec3& scale) {
        m_localScale = scale;
        WorldChanged();
    }
    /// Local rotation as Euler angles in degrees, each in [0, 360).
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    Vec3 Position() const;
    void SetPosition(const Vec3& position);
    Quat Rotation() const;
    void SetRotation(const Quat& rotation);
    Vec3 EulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);
    /// World scale, ignoring the skew that rotated non-uniform parents would add.
    Vec3 LossyScale() const;
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);

    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Up() const;
    /// Turns the object so its forward axis points along `forward`.
    void SetForward(const Vec3& forward);

    Vec3 TransformPoint(const Vec3& point) const;
    Vec3 InverseTransformPoint(const Vec3& point) const;
    /// Rotation only: directions are not scaled.
    Vec3 TransformDirection(const Vec3& direction) const;
    Vec3 InverseTransformDirection(const Vec3& direction) const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;

    void Translate(const Vec3& offset, bool inWorldSpace = false);
    /// Rotates by Euler angles, about local axes unless `inWorldSpace`.
    void Rotate(const Vec3& eulerDegrees, bool inWorldSpace = false);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& target, const Vec3& worldUp = kVecUp);

    /// The parent's transform, or nullptr at a scene root.
    Transform* Parent() const;

    /// Engine side: marks the world values of this object and its descendants stale
    /// (its parent changed).
    void WorldChanged();

private:
    // Fresh world values of an ancestor go with fresh ones of every object above it; a
    // stale object has only stale descendants, so marking stops at a stale one.
    const Transform& Fresh() const;

    Vec3 m_localPosition{0.0f};
    Quat m_localRotation = kQuatIdentity;
    Vec3 m_localScale{1.0f};

    mutable Mat4 m_world{1.0f};
    mutable Vec3 m_worldPosition{0.0f};
    mutable Quat m_worldRotation = kQuatIdentity;
    mutable Vec3 m_worldScale{1.0f};
    mutable bool m_worldStale = true;
};

}  // namespace engine
