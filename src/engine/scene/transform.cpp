#include "engine/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/rotation.h"
#include "engine/scene/scene_object.h"

namespace engine {

Transform* Transform::Parent() const {
    SceneObject* parent = Owner().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetLocalRotation(const Quat& rotation) { m_localRotation = glm::normalize(rotation); }

Vec3 Transform::LocalEulerAngles() const { return ToEuler(m_localRotation); }

void Transform::SetLocalEulerAngles(const Vec3& degrees) { m_localRotation = FromEuler(degrees); }

Mat4 Transform::LocalToWorld() const {
    Mat4 local = glm::translate(Mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                 glm::scale(Mat4(1.0f), m_localScale);
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorld() * local : local;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const Vec3& position) {
    const Transform* parent = Parent();
    m_localPosition = parent ? parent->InverseTransformPoint(position) : position;
}

Quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? glm::normalize(parent->Rotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const Quat& rotation) {
    const Transform* parent = Parent();
    m_localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

Vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }

void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }

Vec3 Transform::LossyScale() const {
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

void Transform::Translate(const Vec3& offset, bool inWorldSpace) {
    SetPosition(Position() + (inWorldSpace ? offset : TransformDirection(offset)));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool inWorldSpace) {
    const Quat turn = FromEuler(eulerDegrees);
    if (inWorldSpace) SetRotation(turn * Rotation());
    else m_localRotation = glm::normalize(m_localRotation * turn);
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat turn = AngleAxis(degrees, axis);
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 direction = target - Position();
    if (glm::dot(direction, direction) > 1e-12f) SetRotation(LookRotation(direction, worldUp));
}

}  // namespace engine
