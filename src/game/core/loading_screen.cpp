/*
 * Loads the game scene chosen in the game manager while drawing the progress. The start step
 * launches the Load routine, which keeps its operation in async; the frame step polls that same
 * operation, so the bar moves while the routine is suspended.
 */
#include "game/core/loading_screen.h"

#include "game/core/game_manager.h"

namespace game {

void LoadingScreen::OnActivate() {
    UIScreen::OnActivate();
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
}

void LoadingScreen::OnStart() { StartRoutine(Load(), "Load"); }

// Before Load has stored its operation async is null, and a progress of 0 shows as a tenth.
void LoadingScreen::OnFrame() { ShowProgress(async ? async->Progress() : 0.0f); }

void LoadingScreen::ShowProgress(float progress) {
    // The engine reports up to 0.9 while loading: the bar starts at a tenth and is
    // full when the new scene is ready.
    const float shown = progress + 0.1f;
    if (engine::Text* text = loadingPercentageText.Get()) text->text = engine::FormatPercent(shown);
    if (engine::Image* bar = loadingBar.Get()) bar->SetFillAmount(shown);
}

engine::Routine LoadingScreen::Load() {
    const int scene = GameManager::Instance().gameScene;
    // Any other number leaves sceneName as it was.
    if (scene == 1) sceneName = "GameScene-1";
    else if (scene == 2) sceneName = "GameScene-2";
    async = engine::SceneManager::LoadSceneInBackground(sceneName);
    co_await engine::WaitForLoad(async);
    // The wait also ends on a failed load, so this check has to come before completion is
    // reported.
    if (async->Failed()) {
        engine::Log::Error("Loading failed: " + async->ErrorText());
        co_return;
    }
    engine::Log::Info("Loading complete");
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
}

ENGINE_REGISTER(LoadingScreen, UIScreen) {
    r.Field("loadingBar", &LoadingScreen::loadingBar).Field("loadingPercentageText", &LoadingScreen::loadingPercentageText);
}

}  // namespace game
