/*
 * Gives a rigid body one interface whether or not it is in a physics world. While `m_slot.world`
 * is set, that world answers and applies velocities, forces and sleep; outside one, velocities
 * wait in the members, forces are dropped and the body counts as awake. Angular velocity is in
 * degrees per second for callers but radians in the members and the world. Activation joins the
 * current world, and disabling leaves the world held in the slot.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/state_hash.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns true when the caller must drop the value, so one NaN or infinite component leaves the
// body's state as it was.
bool Refuse(const RigidBody& body, const Vec3& value, const char* what) {
    if (Finite(value)) return false;
    Log::Warning(std::string("RigidBody on '") + body.Owner().name + "': " + what + " is not finite; ignored");
    return true;
}

}  // namespace

Vec3 RigidBody::Velocity() const { return m_slot.world ? m_slot.world->Velocity(*this) : m_velocity; }

void RigidBody::SetVelocity(Vec3 velocity) {
    if (Refuse(*this, velocity, "velocity")) return;
    if (m_slot.world) m_slot.world->SetVelocity(*this, velocity);
    else m_velocity = velocity;
}

Vec3 RigidBody::AngularVelocity() const {
    return (m_slot.world ? m_slot.world->AngularVelocity(*this) : m_angularVelocity) / kDegToRad;
}

void RigidBody::SetAngularVelocity(Vec3 degreesPerSecond) {
    if (Refuse(*this, degreesPerSecond, "angular velocity")) return;
    const Vec3 radians = degreesPerSecond * kDegToRad;
    if (m_slot.world) m_slot.world->SetAngularVelocity(*this, radians);
    else m_angularVelocity = radians;
}

Quat RigidBody::InertiaTensorRotation() const {
    return m_slot.world ? m_slot.world->InertiaTensorRotation(*this) : m_inertiaRotation;
}

void RigidBody::SetInertiaTensorRotation(Quat rotation) {
    // A quaternion near zero length cannot be normalised. Otherwise any length is accepted: (0, 0,
    // 0, 2) is stored as (0, 0, 0, 1).
    const float length = glm::length(rotation);
    if (!std::isfinite(length) || length < 1e-6f) {
        Log::Warning("RigidBody on '" + Owner().name + "': inertia tensor rotation is not a rotation; ignored");
        return;
    }
    // Kept in the member even while in a world, and set before the call, which passes only the
    // body.
    m_inertiaRotation = rotation / length;
    m_inertiaRotationSet = true;
    if (m_slot.world) m_slot.world->InertiaChanged(*this);
}

Vec3 RigidBody::WorldCenterOfMass() const {
    return m_slot.world ? m_slot.world->WorldCenterOfMass(*this) : GetTransform().Position();
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (Refuse(*this, force, "force")) return;
    if (m_slot.world) m_slot.world->AddForce(*this, force, mode);
}

void RigidBody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    // Written as a negation so that a NaN radius is rejected too.
    if (!m_slot.world || isKinematic || !(radius > 0.0f)) return;
    if (!std::isfinite(force) || !std::isfinite(upwardsModifier) || Refuse(*this, position, "explosion position"))
        return;
    const Vec3 centerOfMass = m_slot.world->WorldCenterOfMass(*this);
    // Strength depends on the distance to the body, direction on its centre of mass, so a large
    // body is pushed harder than its centre's distance suggests.
    float distance = m_slot.world->DistanceToBody(*this, position);
    if (distance < 0.0f) distance = Distance(position, centerOfMass);  // a body without colliders
    if (distance >= radius) return;
    // Linear from 1 at the explosion's position to 0 at the radius: distance 1 with radius 4 gives
    // 0.75.
    const float falloff = 1.0f - distance / radius;
    // A positive modifier lowers the apparent origin, tilting the push upwards without changing
    // the falloff.
    Vec3 direction = Normalized(centerOfMass - (position - kVecUp * upwardsModifier));
    if (direction == Vec3(0.0f)) direction = kVecUp;
    m_slot.world->AddForce(*this, direction * (force * falloff), mode);
}

bool RigidBody::IsSleeping() const { return m_slot.world && m_slot.world->IsSleeping(*this); }

void RigidBody::WakeUp() {
    if (m_slot.world) m_slot.world->WakeUp(*this);
}

void RigidBody::OnActivate() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Add(*this);
}

void RigidBody::OnDisable() {
    if (m_slot.world) m_slot.world->Remove(*this);
}

ENGINE_REGISTER(RigidBody, Component) {
    r.Field("mass", &RigidBody::mass);
    r.Field("drag", &RigidBody::drag);
    r.Field("angularDrag", &RigidBody::angularDrag);
    r.Field("isKinematic", &RigidBody::isKinematic);
    r.Field("useGravity", &RigidBody::useGravity);
}

void RigidBody::HashState(StateHash& hash) const {
    // Read through the getters, so a body in a world hashes its simulated velocities, not the
    // members.
    hash.Add(Velocity());
    hash.Add(AngularVelocity());
}

}  // namespace engine
