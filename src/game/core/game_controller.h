#pragma once
// Owns the end of a level in a game scene: the complete-level and game-over routines.

#include "platform/engine.h"

namespace game {

class GameScene;

class GameController : public engine::Behaviour {
public:
    /// The GameScene on the same object, taken in the creation step.
    engine::Ref<GameScene> ThisScene;

    /// A new routine (not started: the caller starts it on its own behaviour) that
    /// waits 2 s and, if the game is still in play, books the win.
    engine::Routine CompleteLevel();
    /// A new routine that waits 1 s and, if still in play, ends the level lost.
    engine::Routine GameOver();
    /// Starts the game-over routine on this controller; the entry for scene events.
    void GameOverThis();

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace game
