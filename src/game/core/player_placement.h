#pragma once
// Puts the player at a random player spawning point of the game scene when the
// player starts: the kit's first-person controller calls PlaceAtStart from its start
// step, through the placement hook this file registers.

#include "platform/engine.h"

namespace game {

class PlayerPlacement {
public:
    /// Draws a point of the scene's GameScene and places `player` (and `camera`)
    /// there, recording the point's local rotation in `reference`. Returns false
    /// (logging why) when the scene has no point.
    static bool PlaceAtStart(engine::Transform& player, engine::Transform* camera, engine::Quat& reference);
};

}  // namespace game
