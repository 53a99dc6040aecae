#pragma once
// Placement of a scene object: local position, rotation and scale relative to its
// parent, and the world values derived from them. Every object has exactly one,
// always its first component. World values are cached and worked out again only after
// a local value of the object or of an ancestor changed (or its parent did).
//
// Changes are also stamped, for readers that look again only at what changed (the
// physics world before a step): a change of an object's local values or parent stamps
// the object and every ancestor with the current change stamp. A reader takes a stamp
// with TakeChangeStamp and later asks whether an object, its ancestors or its subtree
// changed after it.

#include <cstdint>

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
        LocalChanged();
    }
    Quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quat& rotation);
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vec3& scale) {
        m_localScale = scale;
        LocalChanged();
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

    /// Engine side: its parent changed (or is about to): stamps it and its ancestors and
    /// marks the world values of it and its descendants stale.
    void ParentChanged();

    /// A stamp for a reader: every change after this call is stamped larger.
    static uint64_t TakeChangeStamp();
    /// True when this object's or an ancestor's local values or parent changed after
    /// `stamp`; with `below`, only the objects under that ancestor count.
    bool PathChangedSince(uint64_t stamp, const Transform* below = nullptr) const;
    /// True when anything in this object's subtree (itself included) changed after
    /// `stamp`: an unchanged subtree need not be looked at again.
    bool SubtreeChangedSince(uint64_t stamp) const { return m_subtreeChange > stamp; }

private:
    void LocalChanged();
    // Stamps this object's subtree stamp and its ancestors', up to the first one already
    // stamped since the last TakeChangeStamp (whose ancestors then are too).
    void StampUpwards();
    void WorldChanged();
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
    uint64_t m_ownChange = 0;      // last change of the local values or parent
    uint64_t m_subtreeChange = 0;  // last change anywhere in the subtree
};

}  // namespace engine
