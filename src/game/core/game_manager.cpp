/*
 * Registers the names of the status and mode values and the game state's fields with the engine,
 * so that they can be referred to by name.
 */
#include "game/core/game_manager.h"

namespace game {

// The variable exists so that its initialiser runs the registration during static initialisation;
// nothing reads it, hence the attribute.
[[maybe_unused]] static const bool kStatusNames = engine::RegisterEnum<GAME_STATUS>({
    {"BEGIN", GAME_STATUS::BEGIN},
    {"GAME_OVER", GAME_STATUS::GAME_OVER},
    {"SUCCESS", GAME_STATUS::SUCCESS},
    {"PAUSE", GAME_STATUS::PAUSE},
    {"GAME_PLAY", GAME_STATUS::GAME_PLAY},
    {"SELECTION", GAME_STATUS::SELECTION},
});

[[maybe_unused]] static const bool kModeNames =
    engine::RegisterEnum<GAME_MODE>({{"FREE_RIDE", GAME_MODE::FREE_RIDE}, {"LEVELS", GAME_MODE::LEVELS}});

ENGINE_REGISTER(GameManager, engine::Behaviour) {
    // missionLevel and levelScore are not registered; they are set from code while the game runs.
    r.Field("currentLevel", &GameManager::currentLevel)
        .Field("interstitialAdCounter", &GameManager::interstitialAdCounter)
        .Field("gameStatus", &GameManager::gameStatus)
        .Field("isSound", &GameManager::isSound)
        .Field("GameMode", &GameManager::GameMode)
        .Field("selectedGun", &GameManager::selectedGun)
        .Field("initGun", &GameManager::initGun)
        .Field("mode", &GameManager::mode)
        .Field("gameScene", &GameManager::gameScene);
}

}  // namespace game
