#pragma once
// Queries on the physics world of the running scene. The world sees the transforms as
// they were at the last physics step, plus colliders and bodies added or removed since;
// call SyncTransforms to make it see transforms moved by game code before a query.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/types.h"

namespace engine {

class Collider;
class SceneObject;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

    /// The closest collider along the ray within maxDistance whose object's layer is in
    /// layerMask. Triggers are not hit, nor colliders the ray starts inside.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kAllLayers);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
    /// Every collider along the ray (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                              uint32_t layerMask = kAllLayers);
    /// Colliders (triggers included) that overlap or touch the sphere, in hierarchy order.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers);

    static Vec3 Gravity();
    static void SetGravity(Vec3 gravity);
    /// Makes the world see transforms that game code changed since the last step.
    static void SyncTransforms();
};

}  // namespace engine
