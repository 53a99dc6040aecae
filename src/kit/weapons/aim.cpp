#include "kit/weapons/aim.h"

namespace kit {
namespace {

constexpr float kAimRange = 1000.0f;
constexpr int kPlayerLayer = 8;

}  // namespace

AimRay RefreshAimRay() {
    AimRay aim;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return aim;
    const engine::Transform& view = camera->GetTransform();
    aim.valid = true;
    aim.origin = view.Position();
    aim.forward = view.Forward();
    engine::Physics::SyncTransforms();
    engine::RaycastHit hit;
    aim.hit = engine::Physics::Raycast(aim.origin, aim.forward, hit, kAimRange, ~(1u << kPlayerLayer));
    aim.point = hit.point;
    aim.distance = hit.distance;
    return aim;
}

}  // namespace kit
