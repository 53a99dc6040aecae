#pragma once
// Small helpers shared by the game's behaviours.

#include <vector>

#include "platform/engine.h"

namespace game {

class Utility {
public:
    Utility() = delete;
    /// The element of `targetObjects` nearest to `reference` (local positions when
    /// `isLocal`, world positions otherwise); ties keep the earlier element; nullptr
    /// for an empty list.
    static engine::SceneObject* GetClosestObject(const engine::SceneObject& reference,
                                                 const std::vector<engine::SceneObject*>& targetObjects, bool isLocal);
};

}  // namespace game
