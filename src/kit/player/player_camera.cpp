/*
 * Turns the view from look input and keeps track of what lies under the crosshair. Each frame
 * OnFrame follows the chosen field of view, casts the aim ray, tells KitInput whether an enemy is
 * hit, settles who owns the pointer, and then applies the look. Yaw and pitch are kept as numbers
 * and written to the transforms, so code that turns the transforms directly must call
 * SyncLookFromTransforms afterwards.
 */
#include "kit/player/player_camera.h"

#include <algorithm>
#include <cmath>

#include "kit/input/kit_input.h"
#include "kit/settings/kit_settings.h"

namespace kit {

namespace {
engine::Ref<PlayerCamera> g_instance;

/// Degrees in (-180, 180].
float Signed(float degrees) {
    // std::fmod keeps the sign of its input, so both ends need a check: 270 becomes -90 and -190
    // becomes 170.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180.0f) wrapped -= 360.0f;
    if (wrapped <= -180.0f) wrapped += 360.0f;
    return wrapped;
}
}  // namespace

PlayerCamera* PlayerCamera::Instance() { return g_instance.Get(); }

void PlayerCamera::OnCreate() {
    g_instance = this;
    if (!mainCamera) mainCamera = Owner().GetComponent<engine::Camera>();
    ReadNativeFieldsOfView();
    SyncLookFromTransforms();
}

// Runs from both OnCreate and OnStart. Without m_sceneFovRead the second run would take the
// player's chosen width for the scene's own.
void PlayerCamera::ReadNativeFieldsOfView() {
    // The scene's width is read once: later the camera holds the player's choice.
    if (mainCamera && !m_sceneFovRead) {
        m_sceneMainFov = m_nativeMainFov = mainCamera->fieldOfView;
        m_sceneFovRead = true;
    }
    if (weaponCamera) m_nativeWeaponFov = weaponCamera->fieldOfView;
    FollowFieldOfViewChoice();
}

// Shifts the current width by the change instead of setting it: going from 60 to 75 while aiming
// at 40 gives 55.
void PlayerCamera::FollowFieldOfViewChoice() {
    const float chosen = KitSettings::GetFieldOfView(m_sceneMainFov);
    if (chosen == m_nativeMainFov) return;
    // A view narrowed for aiming keeps its narrowing from the new width.
    if (mainCamera) mainCamera->fieldOfView += chosen - m_nativeMainFov;
    m_nativeMainFov = chosen;
}

void PlayerCamera::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Reset();
}

void PlayerCamera::OnDisable() { CapturePointer(false); }

void PlayerCamera::CapturePointer(bool capture) { engine::Input::SetPointerCaptured(capture); }

void PlayerCamera::OnStart() {
    ReadNativeFieldsOfView();
    // Read again, since the transforms may have been turned after OnCreate.
    SyncLookFromTransforms();
}

// Without a camera this gives the native width, so Look does not take the view for a zoomed one.
float PlayerCamera::MainFieldOfView() const { return mainCamera ? mainCamera->fieldOfView : m_nativeMainFov; }
void PlayerCamera::SetMainFieldOfView(float degrees) {
    if (mainCamera) mainCamera->fieldOfView = degrees;
}
float PlayerCamera::WeaponFieldOfView() const { return weaponCamera ? weaponCamera->fieldOfView : m_nativeWeaponFov; }
void PlayerCamera::SetWeaponFieldOfView(float degrees) {
    if (weaponCamera) weaponCamera->fieldOfView = degrees;
}

engine::Transform* PlayerCamera::Body() const {
    engine::SceneObject* parent = Owner().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

engine::Ray PlayerCamera::AimRay() const {
    const engine::Transform& t = GetTransform();
    return engine::Ray{t.Position(), t.Forward()};
}

// Without refresh the result of the last cast is returned as it is. The reference leads to m_aim,
// which the next refresh overwrites, so copy it to keep it.
const AimHit& PlayerCamera::GetAimHit(bool refresh) {
    if (!refresh) return m_aim;
    const engine::Ray ray = AimRay();
    engine::RaycastHit hit;
    m_aim = AimHit{};
    m_aim.origin = ray.origin;
    m_aim.direction = ray.direction;
    // Brings moved objects up to date in the physics before the ray is cast.
    engine::Physics::SyncTransforms();
    if (engine::Physics::Raycast(ray.origin, ray.direction, hit, aimDistance, aimMask.bits)) {
        m_aim.hit = true;
        m_aim.point = hit.point;
        m_aim.normal = hit.normal;
        m_aim.distance = hit.distance;
        m_aim.collider = hit.collider;
        m_aim.object = hit.object;
    } else {
        // A miss still yields a point, at the far end of the ray, so callers have something to aim
        // at.
        m_aim.point = ray.origin + ray.direction * aimDistance;
        m_aim.distance = aimDistance;
    }
    return m_aim;
}

// Judges the stored hit without casting, so GetAimHit(true) must come first. An object gone since
// then counts as no enemy.
bool PlayerCamera::EnemyUnderCrosshair() const {
    engine::SceneObject* object = m_aim.object.Get();
    if (!object) return false;
    const IDamageHandler* handler = FindDamageHandler(*object);
    return handler && handler->IsNPC() && handler->IsAlive();
}

// A yaw that is not finite keeps the old heading, while such a pitch levels the view. Yaw wraps,
// so 170 plus 20 becomes -170; pitch stops at maxPitch on either side.
void PlayerCamera::SetLook(float yaw, float pitch) {
    if (std::isfinite(yaw)) m_yaw = Signed(yaw);
    m_pitch = std::isfinite(pitch) ? std::clamp(pitch, -maxPitch, maxPitch) : 0.0f;
    ApplyAngles();
}

void PlayerCamera::SyncLookFromTransforms() {
    engine::Transform* body = Body();
    m_yaw = Signed(body ? body->LocalEulerAngles().y : GetTransform().LocalEulerAngles().y);
    // Wrapped before clamping: an angle of 350 means -10, and clamping it directly would throw the
    // view to maxPitch.
    m_pitch = std::clamp(Signed(GetTransform().LocalEulerAngles().x), -maxPitch, maxPitch);
}

// With a body, yaw turns the body and pitch tilts the camera alone, so walking follows the view
// without tilting the capsule. Without a parent the camera takes both.
void PlayerCamera::ApplyAngles() {
    if (engine::Transform* body = Body()) {
        body->SetLocalRotation(engine::FromEuler({0.0f, m_yaw, 0.0f}));
        GetTransform().SetLocalRotation(engine::FromEuler({m_pitch, 0.0f, 0.0f}));
    } else {
        GetTransform().SetLocalRotation(engine::FromEuler({m_pitch, m_yaw, 0.0f}));
    }
}

void PlayerCamera::Look(engine::Vec2 degrees) {
    float factor = KitSettings::LookSensitivityFor(KitInput::LastDevice());
    // The factors multiply: 10 degrees at sensitivity 1.5 with zoomLookFactor 0.5 turn the view by
    // 7.5. The margin of 0.01 keeps rounding from passing for zoom.
    if (MainFieldOfView() < m_nativeMainFov - 0.01f) factor *= zoomLookFactor;
    if (m_assistActive) factor *= aimAssistFactor;
    const float vertical = KitSettings::GetInvertLook() ? -degrees.y : degrees.y;
    // Looking up (positive y) pitches the view up, which is a negative x angle.
    SetLook(m_yaw + degrees.x * factor, m_pitch - vertical * factor);
}

void PlayerCamera::OnFrame() {
    FollowFieldOfViewChoice();
    // Cast before this frame's look is applied, so aim assist and auto fire go by the view as it
    // stood.
    GetAimHit(true);
    const bool onEnemy = EnemyUnderCrosshair();
    KitInput::SetCrosshairOnEnemy(onEnemy);
    m_assistActive = onEnemy && KitSettings::GetAimAssist(KitInput::LastDevice());
    // The mouse looks while play goes on; a frozen game or a dead player gives the
    // pointer back to the screens, and so does the pause control until the next click.
    const bool mouse = KitInput::LastDevice() == InputDevice::KeyboardMouse;
    if (KitInput::GetActionDown(InputAction::Pause)) m_pointerFreed = true;
    if (m_pointerFreed && engine::Input::GetMouseButtonDown(engine::MouseButton::Left)) m_pointerFreed = false;
    const bool playing = lookEnabled && engine::Time::TimeScale() > 0.0f;
    CapturePointer(playing && mouse && !m_pointerFreed);
    // A freed pointer holds back only mouse look; gamepad and touch go on turning the view.
    if (!playing || (mouse && m_pointerFreed)) return;
    const engine::Vec2 look = KitInput::LookAxis();
    if (look.x != 0.0f || look.y != 0.0f) Look(look);
}

ENGINE_REGISTER(PlayerCamera, engine::Behaviour) {
    r.Field("mainCamera", &PlayerCamera::mainCamera);
    r.Field("weaponCamera", &PlayerCamera::weaponCamera);
    r.Field("maxPitch", &PlayerCamera::maxPitch);
    r.Field("zoomLookFactor", &PlayerCamera::zoomLookFactor);
    r.Field("aimAssistFactor", &PlayerCamera::aimAssistFactor);
    r.Field("aimMask", &PlayerCamera::aimMask);
    r.Field("aimDistance", &PlayerCamera::aimDistance);
}

}  // namespace kit
