/*
 * Lets the player pick a mission and passes the choice on through the game manager. A level is
 * checked against the unlocked one before anything is stored, and only then does the screen
 * change.
 */
#include "game/ui/level_selection.h"

#include "game/audio/sound_manager.h"
#include "game/core/app_constants.h"
#include "game/core/game_manager.h"
#include "game/core/game_rules.h"
#include "game/ui/level_item.h"
#include "game/ui/ui_manager.h"

namespace game {

void LevelSelection::OnCreate() {
    // Cleared first so that creating the list again cannot leave entries twice.
    levelItems.clear();
    for (LevelItem* item : engine::SceneObject::FindAll<LevelItem>()) levelItems.emplace_back(item);
}

void LevelSelection::OnLevelButton(int level) {
    engine::Log::Info(std::to_string(level));
    // This stored value is only logged; the check below uses the unlocked mission level.
    engine::Log::Info(std::to_string(engine::Preferences::GetInt(AppConstants::LEVEL)));
    if (level < 1 || level > rules::UnlockedMissionLevel()) return;
    PlaySfx("Click");
    GameManager& state = GameManager::Instance();
    // Both fields are set before the screen changes, so the screens that follow find the mission
    // already chosen.
    state.currentLevel = level;
    state.missionLevel = level;
    ShowScreen(SCREEN_NAME::SELECTION_MENU);
}

void LevelSelection::OnBackButton() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::MAIN_MENU);
}

ENGINE_REGISTER(LevelSelection, engine::Behaviour) {
    r.Operation("OnLevelButton", &LevelSelection::OnLevelButton).Operation("OnBackButton", &LevelSelection::OnBackButton);
}

}  // namespace game
