/*
 * Takes the aim from the player's camera rig when there is one and otherwise casts its own ray
 * from the main camera. Both branches fill the same AimRay, so callers need not know which one
 * ran.
 */
#include "kit/weapons/aim.h"

#include "kit/player/player_camera.h"

namespace kit {
namespace {

constexpr float kAimRange = 500.0f;

}  // namespace

AimRay RefreshAimRay() {
    AimRay aim;
    if (PlayerCamera* camera = PlayerCamera::Instance()) {
        const AimHit& hit = camera->GetAimHit(true);
        aim.valid = true;
        aim.origin = hit.origin;
        aim.forward = hit.direction;
        aim.hit = hit.hit;
        aim.point = hit.point;
        aim.distance = hit.distance;
        return aim;
    }
    // Without the player's camera rig (a weapon on a bench): the main camera, every layer.
    engine::Camera* camera = engine::Camera::Main();
    // With no camera at all the default AimRay goes back, valid still false.
    if (!camera) return aim;
    const engine::Transform& view = camera->GetTransform();
    aim.valid = true;
    aim.origin = view.Position();
    aim.forward = view.Forward();
    engine::Physics::SyncTransforms();
    engine::RaycastHit hit;
    aim.hit = engine::Physics::Raycast(aim.origin, aim.forward, hit, kAimRange);
    // After a miss these come from an unfilled RaycastHit, so point and distance mean something
    // only when hit is true.
    aim.point = hit.point;
    aim.distance = hit.distance;
    return aim;
}

}  // namespace kit
