#include "game/core/game_controller.h"

#include "game/core/game_manager.h"
#include "game/core/game_scene.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// Both routines decide only after their wait, and only while the game is in play:
// whichever decides first ends the level, the other then does nothing.
engine::Routine EndLevelAfter(float seconds, GAME_STATUS outcome, SCREEN_NAME screen) {
    co_await engine::WaitSeconds(seconds);
    GameManager& state = GameManager::Instance();
    if (state.gameStatus != GAME_STATUS::GAME_PLAY) co_return;
    state.gameStatus = outcome;
    if (UIManager* ui = GameManager::UI.Get()) ui->Show(screen);
}

}  // namespace

void GameController::OnCreate() {
    GameManager::CONTROLLER = this;
    ThisScene = GetComponent<GameScene>();
}

void GameController::OnStart() {
    if (UIManager* ui = GameManager::UI.Get()) ui->Show(SCREEN_NAME::GAME_PLAY);
}

engine::Routine GameController::CompleteLevel() {
    return EndLevelAfter(2.0f, GAME_STATUS::SUCCESS, SCREEN_NAME::LEVEL_COMPLETE);
}

engine::Routine GameController::GameOver() { return EndLevelAfter(1.0f, GAME_STATUS::GAME_OVER, SCREEN_NAME::GAME_OVER); }

void GameController::GameOverThis() { StartRoutine(GameOver(), "GameOver"); }

ENGINE_REGISTER(GameController, engine::Behaviour) {
    r.Operation("GameOverThis", &GameController::GameOverThis);
    r.Routine("CompleteLevel", &GameController::CompleteLevel).Routine("GameOver", &GameController::GameOver);
}

}  // namespace game
