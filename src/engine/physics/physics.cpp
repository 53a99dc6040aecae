/*
 * Static entry points for queries and settings, passed on to the current physics world. Queries
 * look the world up on each call and report nothing found when there is none. OverlapSphere also
 * sorts its result by place in the scene hierarchy, so the order does not depend on how the world
 * happened to find the colliders. Gravity goes through static functions of PhysicsWorld instead of
 * an instance.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Where a collider stands in the running scenes: scene (loaded first), then the sibling
// index of each object from the root down (plus one), then 0 and its place among its
// object's components, so that an object's own colliders come before its children's.
std::vector<int> HierarchyKey(const Collider& collider) {
    // Filled from the component up to the scene and reversed at the end. Component 2 on the first
    // child of the fourth root in the loaded scene gives {0, 4, 1, 0, 2}; component 1 on that root
    // gives {0, 4, 0, 1} and sorts earlier.
    std::vector<int> key;
    const SceneObject& owner = collider.Owner();
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (&owner.ComponentAt(i) == &collider) key.push_back(i);
    // Sibling indices are stored plus one, so this 0 is lower than any child's entry at the same
    // depth.
    key.push_back(0);
    const SceneObject* object = &owner;
    for (; object->Parent(); object = object->Parent()) key.push_back(object->SiblingIndex() + 1);
    key.push_back(object->SiblingIndex() + 1);
    const Engine& engine = Engine::Current();
    const Scene* scene = object->GetScene();
    key.push_back(scene == &engine.LoadedScene() ? 0 : scene == &engine.PersistentScene() ? 1 : 2);
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    // Without a world `hit` is left as the caller passed it.
    return world && world->Raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RaycastAll(origin, direction, maxDistance, layerMask, hits);
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask) {
    std::vector<Collider*> found;
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return found;
    world->OverlapSphere(center, radius, layerMask, found);
    if (found.size() < 2) return found;
    // Keys are built once per collider, not in each comparison, because every key walks up the
    // hierarchy. Vectors compare element by element from the scene down.
    std::vector<std::pair<std::vector<int>, Collider*>> keyed;
    keyed.reserve(found.size());
    for (Collider* collider : found) keyed.emplace_back(HierarchyKey(*collider), collider);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) found[i] = keyed[i].second;
    return found;
}

Vec3 Physics::Gravity() { return PhysicsWorld::CurrentGravity(); }

void Physics::SetGravity(Vec3 gravity) {
    // One NaN or infinite component rejects the whole vector, and the earlier gravity stays in
    // force.
    if (std::isfinite(gravity.x) && std::isfinite(gravity.y) && std::isfinite(gravity.z))
        PhysicsWorld::SetCurrentGravity(gravity);
    else
        Log::Warning("Physics: gravity that is not finite was ignored");
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->SyncTransforms();
}

}  // namespace engine
