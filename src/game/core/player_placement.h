#pragma once
// Puts the player at a random player spawning point of the game scene when the
// player starts. The first-person controller of the kit calls PlaceAtStart from its
// start step; until it does, this component does it from its own.

#include "platform/engine.h"

namespace game {

class PlayerPlacement : public engine::Behaviour {
public:
    /// The player camera's transform: its world Euler angles become the point's local ones.
    engine::Ref<engine::Transform> playerCamera;
    /// The point's local rotation, the controller's reference orientation.
    engine::Quat referenceRotation = engine::kQuatIdentity;

    /// Draws a point of the scene's GameScene and places `player` (and `camera`)
    /// there. Returns false (logging why) when the scene has no point.
    static bool PlaceAtStart(engine::Transform& player, engine::Transform* camera, engine::Quat& reference);

protected:
    void OnStart() override;
};

}  // namespace game
