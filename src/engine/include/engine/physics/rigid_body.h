#pragma once
// A rigid body makes its object move under physics: the colliders on its object and
// its descendants (those without a nearer body) form its shape. A dynamic body drives
// its transform (written after every step); game code that sets the transform
// teleports it. A kinematic body follows its transform, pushes dynamic bodies and
// ignores forces. Angles are in degrees: angular velocities in degrees per second.

#include "engine/math/types.h"
#include "engine/physics/physics_slot.h"
#include "engine/scene/component.h"

namespace engine {

enum class ForceMode : int32_t {
    Force,           // newtons, spread over the next step
    Impulse,         // newton-seconds, at once
    Acceleration,    // like Force, ignoring mass
    VelocityChange,  // like Impulse, ignoring mass
};

class RigidBody : public Component {
public:
    /// Kilograms; values below 1e-7 count as 1e-7.
    float mass = 1.0f;
    /// Linear and angular damping per second (0: none).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    /// The velocities, which no field shows.
    void HashState(StateHash& hash) const override;
    /// Degrees per second about the vector's axis.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 degreesPerSecond);
    /// Orientation of the principal axes of inertia in the object's frame: derived from
    /// the colliders unless set.
    Quat InertiaTensorRotation() const;
    void SetInertiaTensorRotation(Quat rotation);
    /// The centre of mass in world space.
    Vec3 WorldCenterOfMass() const;

    /// Applied at the centre of mass; ignored by kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddImpulse(Vec3 impulse) { AddForce(impulse, ForceMode::Impulse); }
    /// Pushes the body away from `position` with `force` scaled down linearly by the
    /// distance from `position` to the nearest point of its colliders (nothing at
    /// `radius` and beyond). The direction is taken from a point `upwardsModifier`
    /// below `position`, which lifts what it pushes.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

protected:
    void OnActivate() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsSlot m_slot;
    // Kept while the body is outside a world, and given to it when it joins.
    Vec3 m_velocity{0.0f};
    Vec3 m_angularVelocity{0.0f};  // radians per second, as the world keeps it
    Quat m_inertiaRotation = kQuatIdentity;
    bool m_inertiaRotationSet = false;
};

}  // namespace engine
