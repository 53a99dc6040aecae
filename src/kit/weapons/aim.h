#pragma once
// What lies under the crosshair, for aiming a player's muzzle: the player camera's
// aim ray, or the main camera's forward ray when the scene has no player rig.

#include "platform/engine.h"

namespace kit {

struct AimRay {
    bool valid = false;  // false without a main camera
    engine::Vec3 origin{0.0f};
    engine::Vec3 forward{0.0f, 0.0f, 1.0f};
    bool hit = false;
    engine::Vec3 point{0.0f};
    float distance = 0.0f;
};

/// Casts the ray now (transforms synced first).
AimRay RefreshAimRay();

}  // namespace kit
