#pragma once
// A capsule moved by game code rather than by forces: Move collides and slides against
// the colliders of the world, climbs slopes up to slopeLimit, steps up onto ledges up
// to stepOffset high, and never passes through walls. The capsule stands upright at the
// transform's position (plus `center`), scaled with the transform. Dynamic bodies bump
// into it; it is not a Collider, so raycasts and trigger volumes do not see it (give the
// object a collider too if they should; Move ignores colliders on its own object).

#include "engine/math/types.h"
#include "engine/physics/physics_slot.h"
#include "engine/scene/component.h"

namespace engine {

class CharacterController : public Component {
public:
    float radius = 0.5f;
    /// End to end, caps included.
    float height = 2.0f;
    /// Steepest walkable slope, degrees.
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;
    /// Gap kept between the capsule and what it touches.
    float skinWidth = 0.02f;
    Vec3 center{0.0f};

    void Move(Vec3 motion);
    /// True when the last Move ended standing on walkable ground.
    bool IsGrounded() const { return m_grounded; }
    /// Distance actually travelled by the last Move over the frame's time.
    Vec3 Velocity() const { return m_velocity; }

    /// The capsule at the transform's scale: radius, and half the distance between the
    /// centres of its caps.
    float ScaledRadius() const;
    float ScaledHalfLength() const;
    Vec3 WorldCenter() const;

protected:
    void OnActivate() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsSlot m_slot;
    bool m_grounded = false;
    Vec3 m_velocity{0.0f};
};

}  // namespace engine
