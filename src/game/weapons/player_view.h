#pragma once
// What the weapon sway reads and drives of the player through the shooter kit: the
// camera rig and its fields of view, the crosshair, the controller's flags, the head
// bob and the aim controls. Each answers a neutral value when the scene has no player
// (a weapon on a test bench, a menu).

#include "platform/engine.h"

namespace game {

class PlayerView {
public:
    static engine::Transform* CameraTransform();
    static float MainFieldOfView();
    static void SetMainFieldOfView(float degrees);
    /// The main camera's width before aiming narrows it (the player's chosen field of
    /// view), or `fallback` without a player.
    static float NativeMainFieldOfView(float fallback);
    static float WeaponFieldOfView();
    static void SetWeaponFieldOfView(float degrees);
    /// 0 none, 1 point only, 2 cross only, 3 all.
    static void SetCrosshairView(int view);
    static void SetCrosshairSpread(float spread);
    static bool ShowCrosshair();
    static bool Running();
    static bool Moving();
    /// Head-bob offsets (x horizontal, y vertical).
    static engine::Vec2 HeadBob();
    /// Local Euler angles of the player's body.
    static engine::Vec3 BodyAngles();
    /// The controller moves at `speedFactor` times its speed and may not run while
    /// `runBlocked`.
    static void HoldPlayer(float speedFactor, bool runBlocked);
    static bool ZoomAction();
    static float LookHorizontal();
};

}  // namespace game
