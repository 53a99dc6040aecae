/*
 * Routes the main menu's buttons to other screens, web pages, the settings panel or quitting.
 * Activation clears the mission in the shared game manager, so a path that picks no mission
 * afterwards runs without one. Each button plays its click before acting.
 */
#include "game/ui/main_menu.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// An empty address is logged with the page's name and nothing is opened; other text goes to the
// engine unchanged.
void OpenStorePage(const std::string& url, const char* which) {
    if (url.empty()) {
        engine::Log::Warning(std::string("MainMenu: no address set for the ") + which + " page");
        return;
    }
    engine::Application::OpenURL(url);
}

}  // namespace

void MainMenu::OnActivate() {
    UIScreen::OnActivate();
    GameManager::Instance().missionLevel = 0;
}

void MainMenu::OnPlayButton() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::SCENE_SELECTION);
}

void MainMenu::OnFreeRideButton() {
    PlaySfx("Click");
    // The mode is set before the screen changes. The gun button opens the same screen but leaves
    // the mode as it was.
    GameManager::Instance().GameMode = GAME_MODE::FREE_RIDE;
    ShowScreen(SCREEN_NAME::SELECTION_MENU);
}

void MainMenu::OnGunSelect() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::SELECTION_MENU);
}

void MainMenu::OnMoreGamesbutton() {
    PlaySfx("Click");
    OpenStorePage(moreGamesUrl, "more games");
}

void MainMenu::OnRateUsButton() {
    PlaySfx("Click");
    OpenStorePage(rateUsUrl, "rate us");
}

void MainMenu::OnExitButton() {
    PlaySfx("Click");
    engine::Application::Quit();
}

void MainMenu::OnSettingsButton() {
    PlaySfx("Click");
    // The click has already sounded by now, so a missing panel gives a sound and a log entry but
    // no change.
    engine::SceneObject* panel = settingsObject.Get();
    if (!panel) {
        engine::Log::Error("MainMenu on '" + Owner().name + "': no settings panel set");
        return;
    }
    // The toggle goes by whether the panel is really visible. A panel that is active itself under
    // an inactive parent counts as hidden, so it is set active again rather than switched off.
    panel->SetActive(!panel->ActiveInHierarchy());
}

ENGINE_REGISTER(MainMenu, UIScreen) {
    r.Field("titleImage", &MainMenu::titleImage)
        .Field("settingsObject", &MainMenu::settingsObject)
        .Field("moreGamesUrl", &MainMenu::moreGamesUrl)
        .Field("rateUsUrl", &MainMenu::rateUsUrl);
    r.Operation("OnPlayButton", &MainMenu::OnPlayButton)
        .Operation("OnFreeRideButton", &MainMenu::OnFreeRideButton)
        .Operation("OnGunSelect", &MainMenu::OnGunSelect)
        .Operation("OnMoreGamesbutton", &MainMenu::OnMoreGamesbutton)
        .Operation("OnRateUsButton", &MainMenu::OnRateUsButton)
        .Operation("OnExitButton", &MainMenu::OnExitButton)
        .Operation("OnSettingsButton", &MainMenu::OnSettingsButton);
}

}  // namespace game
