/*
 * Answers from a character number and the stored flags whether play may start, and turns the game
 * mode into the next screen. StartPlayRoute does not ask the gate itself, so a caller checks
 * PlayAllowed first.
 */
#include "game/ui/play_gate.h"

#include "game/core/app_constants.h"
#include "game/core/game_manager.h"
#include "game/core/stored_values.h"
#include "game/ui/ui_manager.h"

namespace game {

bool PlayAllowed(int car) {
    switch (car) {
        case 0: case 1: case 2: case 3: return true;
        case 4: return ReadFlag(AppConstants::IS_LOCKED_CAR4);
        case 5: return ReadFlag(AppConstants::IS_LOCKED_CAR5);
        case 6: return ReadFlag(AppConstants::IS_LOCKED_CAR6);
        default: return false;
    }
}

void StartPlayRoute() {
    GameManager& state = GameManager::Instance();
    // Set before the mode is looked at, so the status is already GAME_PLAY while the level list is
    // up.
    state.gameStatus = GAME_STATUS::GAME_PLAY;
    if (state.GameMode == GAME_MODE::FREE_RIDE) {
        ShowScreen(SCREEN_NAME::LOADING);
    } else if (state.GameMode == GAME_MODE::LEVELS) {
        // The level list leads back here; without this the mission road would loop.
        ShowScreen(state.missionLevel > 0 ? SCREEN_NAME::LOADING : SCREEN_NAME::LEVEL_SELECTION);
    }
}

}  // namespace game
