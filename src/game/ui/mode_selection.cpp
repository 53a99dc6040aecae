/*
 * Sets the game mode and sends the player on: free ride goes straight to loading, missions go to
 * the level list. The mode and mission live in the game manager and are stored before the screen
 * changes.
 */
#include "game/ui/mode_selection.h"

#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

constexpr int kLastAdStep = 6;

}  // namespace

void ModeSelection::OnActivate() {
    UIScreen::OnActivate();
    int& counter = GameManager::Instance().interstitialAdCounter;
    // The counter runs 0 to 6 and then starts again: 5 becomes 6, 6 becomes 0, a cycle of seven
    // arrivals.
    counter = counter < kLastAdStep ? counter + 1 : 0;
}

void ModeSelection::OnFreeRideButton() {
    GameManager& state = GameManager::Instance();
    state.GameMode = GAME_MODE::FREE_RIDE;
    // Clears a mission picked earlier, which would otherwise still be set during the free ride.
    state.missionLevel = 0;
    ShowScreen(SCREEN_NAME::LOADING);
}

void ModeSelection::OnMissionButton() {
    GameManager::Instance().GameMode = GAME_MODE::LEVELS;
    ShowScreen(SCREEN_NAME::LEVEL_SELECTION);
}

void ModeSelection::OnBackButton() { ShowScreen(SCREEN_NAME::SELECTION_MENU); }

ENGINE_REGISTER(ModeSelection, UIScreen) {
    r.Operation("OnFreeRideButton", &ModeSelection::OnFreeRideButton)
        .Operation("OnMissionButton", &ModeSelection::OnMissionButton)
        .Operation("OnBackButton", &ModeSelection::OnBackButton);
}

}  // namespace game
