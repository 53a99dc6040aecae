/*
 * Gives weapon code one stateless way to the kit's camera, HUD, movement, input and settings.
 * Camera, HUD and player are looked up again on each call, so they may be missing or replaced
 * between calls: reads then give a neutral value and writes do nothing.
 */
#include "game/weapons/player_view.h"

#include "platform/shooter_kit.h"

namespace game {
namespace {

// Matches the starting value of both native fields of view in FirstPersonWeaponSway.
constexpr float kNeutralFieldOfView = 60.0f;

kit::PlayerCamera* Camera() { return kit::PlayerCamera::Instance(); }

}  // namespace

engine::Transform* PlayerView::CameraTransform() { return Camera() ? &Camera()->GetTransform() : nullptr; }

float PlayerView::MainFieldOfView() { return Camera() ? Camera()->MainFieldOfView() : kNeutralFieldOfView; }
void PlayerView::SetMainFieldOfView(float degrees) {
    if (Camera()) Camera()->SetMainFieldOfView(degrees);
}
// The caller passes the value it already holds, so without a camera its last known setting
// survives instead of falling back to 60.
float PlayerView::NativeMainFieldOfView(float fallback) {
    return Camera() ? Camera()->NativeMainFieldOfView() : fallback;
}
float PlayerView::WeaponFieldOfView() { return Camera() ? Camera()->WeaponFieldOfView() : kNeutralFieldOfView; }
void PlayerView::SetWeaponFieldOfView(float degrees) {
    if (Camera()) Camera()->SetWeaponFieldOfView(degrees);
}

void PlayerView::SetCrosshairView(int view) {
    if (kit::Hud* hud = kit::Hud::Instance()) hud->SetCrosshairView(static_cast<kit::CrosshairView>(view));
}
void PlayerView::SetCrosshairSpread(float spread) {
    if (kit::Hud* hud = kit::Hud::Instance()) hud->SetCrosshairSpread(spread);
}
bool PlayerView::ShowCrosshair() { return kit::KitSettings::GetShowCrosshair(); }

bool PlayerView::Running() { return kit::FirstPersonController::IsRunning(); }
bool PlayerView::Moving() { return kit::FirstPersonController::IsMoving(); }
engine::Vec2 PlayerView::HeadBob() { return {kit::HeadBob::Horizontal(), kit::HeadBob::Vertical()}; }

engine::Vec3 PlayerView::BodyAngles() {
    const kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
    return player ? player->GetTransform().LocalEulerAngles() : engine::Vec3(0.0f);
}

// The sway calls this after every frame, so changes to moveSpeed or the aim state reach the
// controller without a separate notification.
void PlayerView::HoldPlayer(float speedFactor, bool runBlocked) {
    kit::FirstPersonController::SetSpeedFactor(speedFactor);
    kit::FirstPersonController::SetRunBlocked(runBlocked);
}

bool PlayerView::ZoomAction() { return kit::KitInput::Zoom(); }
float PlayerView::LookHorizontal() { return kit::KitInput::LookHorizontal(); }

}  // namespace game
