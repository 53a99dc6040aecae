/*
 * Derives world placement from local values on demand. World getters go through Fresh, which
 * brings the ancestors up to date before the object itself; world setters convert their argument
 * through the parent into a local value. The local values are therefore the ones that count, and
 * the world values are a cache that WorldChanged marks stale. Beside it, change stamps let a
 * reader ask whether something moved since it last looked.
 */
#include "engine/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/rotation.h"
#include "engine/scene/scene_object.h"

namespace engine {

Transform* Transform::Parent() const {
    SceneObject* parent = Owner().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

Transform::Transform(const Transform& other)
    : Component(other),
      m_localPosition(other.m_localPosition),
      m_localRotation(other.m_localRotation),
      m_localScale(other.m_localScale) {}

namespace {
// Stamps of changes made now; a reader's TakeChangeStamp moves it on. Shared by every
// engine: a stamp only ever grows.
uint64_t g_changeStamp = 1;
}  // namespace

// Returns the current stamp and moves on to the next. If it returns 7, later changes are stamped 8
// or higher, so PathChangedSince(7) reports them and not those made before.
uint64_t Transform::TakeChangeStamp() { return g_changeStamp++; }

// Stops at the first transform that already has the current stamp, because its ancestors were
// stamped along with it. If a hand has moved, a finger moved next stamps itself and stops at the
// hand.
void Transform::StampUpwards() {
    for (Transform* t = this; t && t->m_subtreeChange != g_changeStamp; t = t->Parent())
        t->m_subtreeChange = g_changeStamp;
}

void Transform::LocalChanged() {
    if (m_ownChange != g_changeStamp) {
        m_ownChange = g_changeStamp;
        StampUpwards();
    }
    // Outside the check above, because the world values may have been read, and so made fresh,
    // between two changes under the same stamp.
    WorldChanged();
}

// A new parent counts as a change of the object's own, though its local values stay the same.
// Parent() must already give the new parent when this runs.
void Transform::ParentChanged() {
    m_ownChange = g_changeStamp;
    m_subtreeChange = g_changeStamp;
    // Its new ancestors may not be stamped yet even when it is.
    if (Transform* parent = Parent()) parent->StampUpwards();
    WorldChanged();
}

// Checks this transform and its ancestors up to, but not including, `below`. With a null `below`
// the walk goes on to the root.
bool Transform::PathChangedSince(uint64_t stamp, const Transform* below) const {
    for (const Transform* t = this; t && t != below; t = t->Parent())
        if (t->m_ownChange > stamp) return true;
    return false;
}

void Transform::WorldChanged() {
    // Repeated moves with no world read in between walk the subtree once; the later ones return
    // here.
    if (m_worldStale) return;
    m_worldStale = true;
    for (const auto& child : Owner().Children()) child->GetTransform().WorldChanged();
}

const Transform& Transform::Fresh() const {
    if (!m_worldStale) return *this;
    // Read from right to left: a point is scaled, then rotated, then moved.
    const Mat4 local = glm::translate(Mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                       glm::scale(Mat4(1.0f), m_localScale);
    if (const Transform* parent = Parent()) {
        const Transform& above = parent->Fresh();
        m_world = above.m_world * local;
        m_worldPosition = Vec3(above.m_world * Vec4(m_localPosition, 1.0f));
        // Rotation is combined from quaternions instead of being taken from the matrix, which may
        // hold scale and skew. Normalizing keeps rounding errors from growing down a deep
        // hierarchy.
        m_worldRotation = glm::normalize(above.m_worldRotation * m_localRotation);
        m_worldScale = above.m_worldScale * m_localScale;
    } else {
        m_world = local;
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_worldStale = false;
    return *this;
}

void Transform::SetLocalRotation(const Quat& rotation) {
    m_localRotation = glm::normalize(rotation);
    LocalChanged();
}

Vec3 Transform::LocalEulerAngles() const { return ToEuler(m_localRotation); }

void Transform::SetLocalEulerAngles(const Vec3& degrees) {
    m_localRotation = FromEuler(degrees);
    LocalChanged();
}

Mat4 Transform::LocalToWorld() const { return Fresh().m_world; }

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::Position() const { return Fresh().m_worldPosition; }

// Goes through the inverse of the parent's matrix, so the parent's scale counts too: under an
// unrotated parent at (10,0,0) with scale 2, world (14,0,0) is stored as local (2,0,0). A parent
// scale of zero on an axis has no inverse.
void Transform::SetPosition(const Vec3& position) {
    const Transform* parent = Parent();
    m_localPosition = parent ? parent->InverseTransformPoint(position) : position;
    LocalChanged();
}

Quat Transform::Rotation() const { return Fresh().m_worldRotation; }

// World rotation is parent times local, so the parent's is undone from the left: 120 degrees under
// a parent turned 90 about the same axis leaves 30.
void Transform::SetRotation(const Quat& rotation) {
    const Transform* parent = Parent();
    m_localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
    LocalChanged();
}

Vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }

void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }

// Worked out the way Fresh does, without making the rest of the world values fresh: a
// reader of the scale alone (the physics world, every step) leaves a moving subtree stale,
// so moving it again need not walk it.
Vec3 Transform::LossyScale() const {
    if (!m_worldStale) return m_worldScale;
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * m_localScale : m_localScale;
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 Transform::Forward() const { return Rotation() * kVecForward; }
Vec3 Transform::Right() const { return Rotation() * kVecRight; }
Vec3 Transform::Up() const { return Rotation() * kVecUp; }

void Transform::SetForward(const Vec3& forward) { SetRotation(LookRotation(forward)); }

Vec3 Transform::TransformPoint(const Vec3& point) const { return Vec3(LocalToWorld() * Vec4(point, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& point) const { return Vec3(WorldToLocal() * Vec4(point, 1.0f)); }

Vec3 Transform::TransformDirection(const Vec3& direction) const { return Rotation() * direction; }

Vec3 Transform::InverseTransformDirection(const Vec3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

// A local offset is rotated but not scaled: a length of 1 moves the object 1 world unit whatever
// its scale.
void Transform::Translate(const Vec3& offset, bool inWorldSpace) {
    SetPosition(Position() + (inWorldSpace ? offset : TransformDirection(offset)));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool inWorldSpace) {
    const Quat turn = FromEuler(eulerDegrees);
    // The side of the product decides the axes: a turn on the left is about world axes, one on the
    // right about the object's own.
    if (inWorldSpace) {
        SetRotation(turn * Rotation());
    } else {
        m_localRotation = glm::normalize(m_localRotation * turn);
        LocalChanged();
    }
}

// Swings the position about the point, then turns the object by the same angle. Half a turn about
// the y axis through the origin takes (2,0,0) to (-2,0,0).
void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat turn = AngleAxis(degrees, axis);
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 direction = target - Position();
    // Compares the squared length, so a target within a millionth of a unit leaves the rotation
    // alone: so short a direction gives no usable heading.
    if (glm::dot(direction, direction) > 1e-12f) SetRotation(LookRotation(direction, worldUp));
}

}  // namespace engine
