/*
 * Finds the nearest object in a list by a single pass that keeps the best candidate so far.
 */
#include "game/core/utility.h"

namespace game {

engine::SceneObject* Utility::GetClosestObject(const engine::SceneObject& reference,
                                               const std::vector<engine::SceneObject*>& targetObjects, bool isLocal) {
    auto place = [isLocal](const engine::SceneObject& object) {
        return isLocal ? object.GetTransform().LocalPosition() : object.GetTransform().Position();
    };
    const engine::Vec3 origin = place(reference);
    engine::SceneObject* best = nullptr;
    float bestDistance = 0.0f;
    for (engine::SceneObject* candidate : targetObjects) {
        // Null entries are skipped, so a list of nothing else also gives nullptr.
        if (!candidate) continue;
        const float distance = engine::Distance(place(*candidate), origin);
        // The first candidate is taken at whatever distance; distances 4, 2, 2 then pick the
        // second.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace game
