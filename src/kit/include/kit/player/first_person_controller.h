#pragma once
// Moves the player's body on the engine's character capsule: walk, run (forward only,
// never crouched or while aiming), crouch (capsule and eyes lowered; standing up is
// refused under a low ceiling), jump, gravity; the capsule itself climbs steps and
// slopes and slides off slopes too steep. Sits on the body next to the capsule; the
// player camera is a child of the body. In its start step it asks the game to place
// the player, through the placement hook.

#include "engine/core/state_hash.h"
#include <functional>

#include "platform/engine.h"

namespace kit {

class PlayerCamera;

class FirstPersonController : public engine::Behaviour {
public:
    float walkSpeed = 4.0f;
    float runSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    /// Upward speed at take-off, m/s.
    float jumpSpeed = 5.0f;
    /// Share of the wished horizontal speed reached per second while airborne.
    float airControl = 2.0f;
    float standHeight = 1.8f;
    float crouchHeight = 1.1f;
    float standEyeHeight = 1.6f;
    float crouchEyeHeight = 0.95f;
    /// How fast the eyes follow a crouch or a stand, per second.
    float eyeSpeed = 8.0f;
    /// The camera whose height this controller sets; found among the children when unset.
    engine::Ref<PlayerCamera> playerCamera;

    /// The point's local rotation, recorded by the placement.
    engine::Quat referenceRotation = engine::kQuatIdentity;

    /// Places the body (and camera) at start; receives the body's transform, the
    /// camera's (or nullptr) and the reference orientation to record. Returns false
    /// when it placed nothing.
    using PlacementHook = std::function<bool(engine::Transform& body, engine::Transform* camera,
                                             engine::Quat& reference)>;
    static void SetPlacementHook(PlacementHook hook);

    // The state of the scene's player, class-wide.
    static bool IsRunning();
    static bool IsGrounded();
    static bool IsCrouched();
    static bool IsMoving();
    /// Horizontal speed of the last frame, m/s.
    static float Speed();
    /// Multiplies every movement speed (aiming slows the player); 1 by default.
    static void SetSpeedFactor(float factor);
    static float SpeedFactor();
    /// Running is refused while set (aiming).
    static void SetRunBlocked(bool blocked);
    /// The controller of the scene's player, or nullptr.
    static FirstPersonController* Instance();

    /// Input no longer moves the body (death); gravity still does.
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool Frozen() const { return m_frozen; }
    /// Asks to crouch or to stand; standing waits until there is room.
    void SetCrouch(bool crouch) { m_wantCrouch = crouch; }
    float EyeHeight() const { return m_eyeHeight; }
    engine::Vec3 Velocity() const { return m_velocity; }

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnStart() override;
    void OnFrame() override;

public:
    void HashState(engine::StateHash& hash) const override {
        hash.Add(m_velocity);
        hash.Add(m_eyeHeight);
        hash.Add(m_frozen);
        hash.Add(m_crouched);
    }

private:
    void UpdateCrouch();
    bool RoomToStand() const;
    void SetCapsuleHeight(float height);
    engine::Vec3 WishedVelocity(engine::Vec2 input, bool running) const;
    void PlaceCamera(float dt);

    engine::Ref<engine::CharacterController> m_capsule;
    engine::Ref<engine::CapsuleCollider> m_collider;
    engine::Vec3 m_velocity{0.0f};
    float m_eyeHeight = 1.6f;
    bool m_frozen = false;
    bool m_wantCrouch = false;
    bool m_crouched = false;
};

}  // namespace kit
