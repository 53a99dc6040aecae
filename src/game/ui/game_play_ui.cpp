/*
 * Runs the overlay of a level being played. Creation looks up the minimap and the count text,
 * activation restarts the sound and shows the map, and after that each frame compares the scene's
 * remaining enemies with the number last written. Pausing moves the shared game status from play
 * to pause before the pause screen is asked for, and the button and the kit's pause action share
 * that one path.
 */
#include "game/ui/game_play_ui.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"
#include "game/ui/ui_manager.h"
#include "platform/shooter_kit.h"

namespace game {

void GamePlayUI::OnCreate() {
    UIScreen::OnCreate();
    miniMap = engine::SceneObject::Find("MiniMapGamePlay");
    const engine::SceneObject* frame = Owner().FindChild("EnemiesCountFrame");
    const engine::SceneObject* label = frame ? frame->Child(0) : nullptr;
    EnemiesUI = label ? label->GetComponent<engine::Text>() : nullptr;
}

void GamePlayUI::OnActivate() {
    UIScreen::OnActivate();
    if (SoundManager* sfx = GameManager::SFX.Get()) {
        sfx->StopAll();
        sfx->Play("GamePlay", false);
    }
    if (engine::SceneObject* map = miniMap.Get()) map->SetActive(true);
    // The count is clamped to 0 or more, so -1 matches no real count and the next write goes
    // through even when the number is the same as before.
    m_shownEnemies = -1;
    ShowEnemiesLeft();
}

void GamePlayUI::OnDisable() {
    if (engine::SceneObject* map = miniMap.Get(); map && !map->IsPendingDestroy()) map->SetActive(false);
}

void GamePlayUI::OnFrame() {
    ShowEnemiesLeft();
    // The kit's pause action: Escape and Start unless the player bound other controls.
    if (kit::KitInput::GetActionDown(kit::InputAction::Pause)) OnPauseButton();
}

// Written only when the count changes, so a frame formats no text.
void GamePlayUI::ShowEnemiesLeft() {
    engine::Text* text = EnemiesUI.Get();
    const GameController* controller = GameManager::CONTROLLER.Get();
    const GameScene* scene = controller ? controller->ThisScene.Get() : nullptr;
    // Returning before the cached count changes means the text is written on the first frame that
    // has both a text and a scene.
    if (!text || !scene) return;
    const int left = std::max(scene->RemainingEnemies(), 0);
    if (left == m_shownEnemies) return;
    m_shownEnemies = left;
    text->text = std::to_string(left);
}

void GamePlayUI::OnPauseButton() {
    GameManager& state = GameManager::Instance();
    if (state.gameStatus != GAME_STATUS::GAME_PLAY) return;
    state.gameStatus = GAME_STATUS::PAUSE;
    ShowScreen(SCREEN_NAME::PAUSE);
}

ENGINE_REGISTER(GamePlayUI, UIScreen) { r.Operation("OnPauseButton", &GamePlayUI::OnPauseButton); }

}  // namespace game
