/*
 * Checks a button's scene number before touching any state, then writes the scene and the mission
 * level to the shared GameManager before it shows LOADING.
 */
#include "game/ui/scene_selection.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/interstitial.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

constexpr int kSceneCount = 2;

}  // namespace

void SceneSelection::OnActivate() {
    UIScreen::OnActivate();
    RequestInterstitial();
}

void SceneSelection::OnSceneButton(int scene) {
    // Numbers start at 1, so 0 and 3 are both refused, before the click sound.
    if (scene < 1 || scene > kSceneCount) {
        engine::Log::Error("SceneSelection on '" + Owner().name + "': no game scene number " + std::to_string(scene));
        return;
    }
    PlaySfx("Click");
    GameManager& state = GameManager::Instance();
    state.gameScene = scene;
    // StartPlayRoute reads a level above 0 as a chosen mission, so one left from earlier play must
    // not survive here.
    state.missionLevel = 0;
    ShowScreen(SCREEN_NAME::LOADING);
}

void SceneSelection::OnBackButton() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::MAIN_MENU);
}

ENGINE_REGISTER(SceneSelection, UIScreen) {
    r.Operation("OnSceneButton", &SceneSelection::OnSceneButton).Operation("OnBackButton", &SceneSelection::OnBackButton);
}

}  // namespace game
