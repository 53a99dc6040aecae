/*
 * Counts the enemies placed under the level object when it is created, and starts the controller's
 * completion routine once the remaining count is set to zero or below.
 */
#include "game/core/level.h"

#include "game/core/game_controller.h"
#include "game/core/game_manager.h"

namespace game {

void Level::OnCreate() {
    engine::SceneObject* point = Owner().FindChild("Player-Spawning-Point");
    playerSpawningPoint = point ? &point->GetTransform() : nullptr;
    engine::SceneObject* enemies = Owner().FindChild("Enemies");
    if (!enemies) engine::Log::Warning("Level '" + Owner().name + "' has no \"Enemies\" child");
    TotalEnemies = enemies ? enemies->ChildCount() : 0;
    // Going through the setter applies the zero check here too: with no enemies, or no "Enemies"
    // child, completion is requested during creation.
    SetRemainingEnemies(TotalEnemies);
}

void Level::SetRemainingEnemies(int value) {
    _remainingEnemies = value;
    if (_remainingEnemies > 0) return;
    if (GameController* controller = GameManager::CONTROLLER.Get()) StartRoutine(controller->CompleteLevel(), "CompleteLevel");
    else engine::Log::Error("Level: no GameController to complete the level");
}

ENGINE_REGISTER(Level, engine::Behaviour) {}

}  // namespace game
