#include "engine/terrain/stand_on_ground.h"

#include "engine/navigation/navigation.h"

#include "engine/core/log.h"
#include "engine/math/rotation.h"
#include "engine/physics/physics.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {
/// How far below its placed height the ground may lie.
constexpr float kGroundSearch = 500.0f;
}  // namespace

ENGINE_REGISTER(StandOnGround, engine::Component) {
    r.Field("offset", &StandOnGround::offset);
    r.Field("searchAbove", &StandOnGround::searchAbove);
    r.Field("alignToSlope", &StandOnGround::alignToSlope);
    r.Property("groundMask", &StandOnGround::SetGroundLayers);
}

void StandOnGround::OnCreate() {
    Transform& transform = GetTransform();
    const Vec3 at = transform.Position();
    // The object's own colliders must not be the ground it stands on.
    RaycastHit hit;
    bool found = false;
    for (const RaycastHit& candidate :
         Physics::RaycastAll({at.x, at.y + searchAbove, at.z}, -kVecUp, kGroundSearch + searchAbove, groundMask)) {
        if (candidate.object && (candidate.object == &Owner() || candidate.object->IsDescendantOf(Owner()))) continue;
        hit = candidate;
        found = true;
        break;
    }
    if (!found) {
        Log::Warning("StandOnGround: no ground under '" + Owner().name + "'; it stays where it is");
        return;
    }
    transform.SetPosition({at.x, hit.point.y + offset, at.z});
    if (alignToSlope) transform.SetRotation(FromToRotation(kVecUp, hit.normal) * transform.Rotation());
    // Static geometry moved: the navigation mesh follows it (a spawn point or a trigger
    // changes nothing an agent walks on).
    if (ShapesNavigation(Owner())) Navigation::Rebuild();
}

}  // namespace engine
