/*
 * Moves the player's body on foot: walking, running, crouching, jumping and falling. OnFrame turns
 * KitInput's move and actions into a velocity, moves the capsule by it, and then publishes what
 * came of it in Shared. The static getters read Shared, and HeadBob uses them to work out the
 * offsets that PlaceCamera adds to the eye position. OnCreate finds the components and OnStart
 * places the body, both before the first step.
 */
#include "kit/player/first_person_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "kit/input/kit_input.h"
#include "kit/player/head_bob.h"
#include "kit/player/player_camera.h"

namespace kit {

namespace {

// One copy for the whole program, so the getters answer even when no controller exists. It
// outlives each controller, which is why OnCreate resets it; the placement hook is kept.
struct Shared {
    engine::Ref<FirstPersonController> instance;
    FirstPersonController::PlacementHook placement;
    bool running = false, grounded = false, crouched = false, moving = false, runBlocked = false;
    float speed = 0.0f;
    float speedFactor = 1.0f;
};

Shared& S() {
    static Shared shared;
    return shared;
}

/// Downward speed kept while standing, so the capsule stays pressed onto slopes and steps down.
constexpr float kGroundStick = 2.0f;
/// Slowest horizontal speed that counts as moving, m/s.
constexpr float kMovingSpeed = 0.1f;

}  // namespace

// Must be set before OnStart, the one place that calls it. An empty hook is skipped.
void FirstPersonController::SetPlacementHook(PlacementHook hook) { S().placement = std::move(hook); }
bool FirstPersonController::IsRunning() { return S().running; }
bool FirstPersonController::IsGrounded() { return S().grounded; }
bool FirstPersonController::IsCrouched() { return S().crouched; }
bool FirstPersonController::IsMoving() { return S().moving; }
float FirstPersonController::Speed() { return S().speed; }
// A negative factor becomes 0, which stops walking, and a factor that is not finite becomes 1.
void FirstPersonController::SetSpeedFactor(float factor) {
    S().speedFactor = std::isfinite(factor) ? std::max(0.0f, factor) : 1.0f;
}
float FirstPersonController::SpeedFactor() { return S().speedFactor; }
void FirstPersonController::SetRunBlocked(bool blocked) { S().runBlocked = blocked; }
FirstPersonController* FirstPersonController::Instance() { return S().instance.Get(); }

void FirstPersonController::OnCreate() {
    Shared& s = S();
    s.instance = this;
    s.running = s.crouched = s.moving = s.runBlocked = false;
    s.grounded = false;
    s.speed = 0.0f;
    s.speedFactor = 1.0f;
    m_capsule = Owner().GetComponent<engine::CharacterController>();
    m_collider = Owner().GetComponent<engine::CapsuleCollider>();
    // Logged without stopping the set-up; OnFrame then returns early, so the body stays where it
    // is.
    if (!m_capsule) engine::Log::Error("FirstPersonController on " + Owner().name + " has no CharacterController");
    if (!playerCamera) playerCamera = Owner().GetComponentInChildren<PlayerCamera>();
    m_eyeHeight = standEyeHeight;
    SetCapsuleHeight(standHeight);
}

void FirstPersonController::OnDisable() {
    // A body that no longer moves is neither running nor moving.
    Shared& s = S();
    // A newer controller may have taken over Shared, and its state must not be cleared here.
    if (s.instance.Get() != this) return;
    s.running = s.moving = false;
    s.speed = 0.0f;
}

void FirstPersonController::OnDestroy() {
    if (S().instance.Get() == this) S().instance.Reset();
}

// The order matters: the hook may turn the body and camera, so the look angles are read after it,
// or the next look would turn them back. A time step of 0 then puts the eye at its height without
// easing.
void FirstPersonController::OnStart() {
    PlayerCamera* camera = playerCamera.Get();
    if (S().placement) S().placement(GetTransform(), camera ? &camera->GetTransform() : nullptr, referenceRotation);
    if (camera) camera->SyncLookFromTransforms();
    engine::Physics::SyncTransforms();
    PlaceCamera(0.0f);
}

// Keeps both shapes the same size. The centre at half the height leaves the feet at the owner's
// origin: a height of 1.2 spans 0 to 1.2, so crouching lowers the head and does not lift the feet.
void FirstPersonController::SetCapsuleHeight(float height) {
    if (engine::CharacterController* capsule = m_capsule.Get()) {
        capsule->height = height;
        capsule->center = {0.0f, height * 0.5f, 0.0f};
    }
    if (engine::CapsuleCollider* collider = m_collider.Get()) {
        collider->height = height;
        collider->center = {0.0f, height * 0.5f, 0.0f};
    }
}

bool FirstPersonController::RoomToStand() const {
    const engine::CharacterController* capsule = m_capsule.Get();
    if (!capsule) return true;
    const float radius = capsule->ScaledRadius();
    // Rays up from the centre of the crouched capsule's top sphere (inside the body's own
    // collider, which they therefore do not see) to the standing top, through its middle
    // and near its rim; checked every frame while waiting, so nothing is allocated.
    const engine::Vec3 from = GetTransform().Position() + engine::Vec3{0.0f, crouchHeight - radius, 0.0f};
    // With standHeight 1.8, crouchHeight 1.0, radius 0.3 and skin 0.05, the rays start at 0.7 and
    // run 0.85 + 0.3 = 1.15, ending at 1.85: the standing top plus the skin.
    const float length = standHeight - crouchHeight + capsule->skinWidth;
    const float rim = radius * 0.8f;
    const engine::Vec3 offsets[] = {{0, 0, 0}, {rim, 0, 0}, {-rim, 0, 0}, {0, 0, rim}, {0, 0, -rim}};
    for (const engine::Vec3& offset : offsets)
        if (engine::Physics::Raycast(from + offset, engine::kVecUp, length + radius)) return false;
    return true;
}

// The wish is kept apart from the state, so standing up under a low ceiling is tried again each
// frame until there is room. Pressing Crouch meanwhile does not cancel it, because the wish is set
// from m_crouched, which is still true. Freezing ignores new presses but lets a waiting wish
// finish.
void FirstPersonController::UpdateCrouch() {
    if (!m_frozen && KitInput::GetActionDown(InputAction::Crouch)) m_wantCrouch = !m_crouched;
    if (m_wantCrouch == m_crouched) return;
    if (!m_wantCrouch && !RoomToStand()) return;
    m_crouched = m_wantCrouch;
    SetCapsuleHeight(m_crouched ? crouchHeight : standHeight);
}

// Crouching speed goes before running speed. MoveAxis is at most 1 long, so diagonals are no
// faster, and a half-pushed stick gives half the speed.
engine::Vec3 FirstPersonController::WishedVelocity(engine::Vec2 input, bool running) const {
    const float base = m_crouched ? crouchSpeed : running ? runSpeed : walkSpeed;
    const engine::Quat yaw = GetTransform().Rotation();
    engine::Vec3 forward = engine::Forward(yaw), right = engine::Right(yaw);
    // Flattened and brought back to length 1, so a tilted body does not walk slower. A direction
    // that is nearly vertical is left as it is, since normalizing a zero vector divides by zero.
    forward.y = right.y = 0.0f;
    if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
    if (glm::length(right) > 1e-4f) right = glm::normalize(right);
    return (right * input.x + forward * input.y) * base * S().speedFactor;
}

void FirstPersonController::PlaceCamera(float dt) {
    const float target = m_crouched ? crouchEyeHeight : standEyeHeight;
    // The share is capped at 1, so a long frame lands on the target instead of passing it. With
    // eyeSpeed 10 and a frame of 0.02 s the eye covers 0.2 of the remaining way.
    m_eyeHeight = dt <= 0.0f ? target : m_eyeHeight + (target - m_eyeHeight) * std::min(1.0f, eyeSpeed * dt);
    if (PlayerCamera* camera = playerCamera.Get())
        camera->GetTransform().SetLocalPosition({HeadBob::Horizontal(), m_eyeHeight + HeadBob::Vertical(), 0.0f});
}

void FirstPersonController::OnFrame() {
    const float dt = engine::Time::DeltaTime();
    engine::CharacterController* capsule = m_capsule.Get();
    // While time stands still the published state keeps the values of the last step.
    if (dt <= 0.0f || !capsule) return;
    Shared& s = S();
    // Comes first, so the speed, run and jump checks below see this frame's crouch state.
    UpdateCrouch();

    const engine::Vec2 input = m_frozen ? engine::Vec2{0.0f} : KitInput::MoveAxis();
    // Read before Move, so it tells how the last step ended and whether a jump may start now.
    const bool wasGrounded = capsule->IsGrounded();
    // Aiming blocks running through runBlocked, which the weapon in hand sets.
    const bool running = !m_frozen && !m_crouched && wasGrounded && input.y > 0.1f && !s.runBlocked &&
                         KitInput::GetAction(InputAction::Run);
    const engine::Vec3 wished = WishedVelocity(input, running);

    // On the ground the wished speed applies at once, for immediate starts and stops. In the air
    // the old speed is blended towards it: with airControl 2 and a frame of 0.02 s, 0.04 of the
    // difference per frame.
    if (wasGrounded) {
        m_velocity.x = wished.x;
        m_velocity.z = wished.z;
        m_velocity.y = -kGroundStick;
        if (!m_frozen && !m_crouched && KitInput::GetActionDown(InputAction::Jump)) m_velocity.y = jumpSpeed;
    } else {
        const float blend = std::min(1.0f, airControl * dt);
        m_velocity.x += (wished.x - m_velocity.x) * blend;
        m_velocity.z += (wished.z - m_velocity.z) * blend;
        m_velocity.y += engine::Physics::Gravity().y * dt;
    }

    capsule->Move(m_velocity * dt);
    const engine::Vec3 moved = capsule->Velocity();
    const bool grounded = capsule->IsGrounded();
    // A ceiling stops a jump; landing ends the fall.
    if (m_velocity.y > 0.0f && moved.y < m_velocity.y * 0.5f) m_velocity.y = 0.0f;
    if (grounded && m_velocity.y < 0.0f) m_velocity.y = -kGroundStick;

    s.grounded = grounded;
    s.crouched = m_crouched;
    // Taken from the capsule after the move, not from the wish, so running against a wall counts
    // as neither moving nor running.
    s.speed = std::hypot(moved.x, moved.z);
    s.moving = s.speed > kMovingSpeed;
    s.running = running && s.moving;
    PlaceCamera(dt);
}

ENGINE_REGISTER(FirstPersonController, engine::Behaviour) {
    r.Field("walkSpeed", &FirstPersonController::walkSpeed);
    r.Field("runSpeed", &FirstPersonController::runSpeed);
    r.Field("crouchSpeed", &FirstPersonController::crouchSpeed);
    r.Field("jumpSpeed", &FirstPersonController::jumpSpeed);
    r.Field("airControl", &FirstPersonController::airControl);
    r.Field("standHeight", &FirstPersonController::standHeight);
    r.Field("crouchHeight", &FirstPersonController::crouchHeight);
    r.Field("standEyeHeight", &FirstPersonController::standEyeHeight);
    r.Field("crouchEyeHeight", &FirstPersonController::crouchEyeHeight);
    r.Field("eyeSpeed", &FirstPersonController::eyeSpeed);
    r.Field("playerCamera", &FirstPersonController::playerCamera);
}

}  // namespace kit
