/*
 * Shows one figure of a line-up by hiding the old index and showing the new one; vehicleIndex is
 * the state that the arrows, the lock sign and each activation share. The stars are summed once,
 * at creation. Activation hides every figure before it shows the current one, and leaving by play
 * or back hides them again.
 */
#include "game/ui/selection_menu.h"

#include "game/audio/sound_manager.h"
#include "game/core/app_constants.h"
#include "game/core/game_rules.h"
#include "game/core/stored_values.h"
#include "game/ui/car_selection.h"
#include "game/ui/play_gate.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// The next button stops at the fourth figure.
constexpr int kLastReachableFigure = 3;

// The availability flag of the figure at a line-up index; nullptr for the first
// figure, which is always available.
const char* FigureKey(int index) {
    // Index and car number differ by one: index 1 is the second figure and reads the flag of car
    // 2. An index outside 1 to 4 also gives nullptr, which UpdateLockForFigure takes as no lock.
    switch (index) {
        case 1: return AppConstants::IS_LOCKED_CAR2;
        case 2: return AppConstants::IS_LOCKED_CAR3;
        case 3: return AppConstants::IS_LOCKED_CAR4;
        case 4: return AppConstants::IS_LOCKED_CAR5;
        default: return nullptr;
    }
}

// An unset reference is skipped, so the lock sign or a place in the line-up may stay unassigned.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* target = object.Get()) target->SetActive(shown);
}

}  // namespace

void SelectionMenu::OnCreate() {
    UIScreen::OnCreate();
    totalStars = 0;
    for (int level = 1; level <= rules::kMissionLevels; ++level) {
        const int stars = engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL_STARS, level));
        // Adds positive counts only, so a negative stored value cannot lower the total.
        if (stars > 0) totalStars += stars;
    }
    if (engine::Text* text = starsText.Get()) text->text = std::to_string(totalStars);
}

void SelectionMenu::OnActivate() {
    UIScreen::OnActivate();
    // Clears whatever was left active, so that only the figure at vehicleIndex is up when this
    // method ends.
    HideAllFigures();
    SetShown(lockObject, !PlayAllowed(CarSelection::carNumber));
    ShowFigure(vehicleIndex, true);
}

void SelectionMenu::ShowFigure(int index, bool shown) {
    // An index outside the vector is ignored: a line-up of two figures shows nothing at index 2
    // instead of reading past its end.
    if (index >= 0 && index < static_cast<int>(selectionVehicles.size()))
        SetShown(selectionVehicles[static_cast<size_t>(index)], shown);
}

void SelectionMenu::HideAllFigures() {
    for (const auto& figure : selectionVehicles) SetShown(figure, false);
}

void SelectionMenu::UpdateLockForFigure() {
    const char* key = FigureKey(vehicleIndex);
    // A flag that holds means available, so the sign needs both a key and a flag that is not set.
    SetShown(lockObject, key && !ReadFlag(key));
}

void SelectionMenu::OnNavigateNextButton() {
    // Tests the index before the step: 2 still moves on to 3, and 3 returns.
    if (vehicleIndex > kLastReachableFigure - 1) return;
    ShowFigure(vehicleIndex, false);
    // The old figure is hidden above, before the increment, because vehicleIndex is the only
    // record of which one is up.
    ShowFigure(++vehicleIndex, true);
    UpdateLockForFigure();
}

void SelectionMenu::OnNavigatePreviousButton() {
    if (vehicleIndex < 1) return;
    ShowFigure(vehicleIndex, false);
    ShowFigure(--vehicleIndex, true);
    UpdateLockForFigure();
}

void SelectionMenu::OnPlayButton() {
    // The gate goes by CarSelection::carNumber; a refused click makes no sound and leaves the
    // figures up.
    if (!PlayAllowed(CarSelection::carNumber)) return;
    PlaySfx("Click");
    HideAllFigures();
    StartPlayRoute();
}

void SelectionMenu::OnMenuButton() {
    PlaySfx("Click");
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneIndex());
}

void SelectionMenu::OnBackButton() {
    PlaySfx("Click");
    HideAllFigures();
    // A screen's transition can leave the time scale at 0 (t_BasicAlgo::CallBack_Show), and that
    // would carry over to the main menu.
    engine::Time::SetTimeScale(1.0f);
    ShowScreen(SCREEN_NAME::MAIN_MENU);
}

ENGINE_REGISTER(SelectionMenu, UIScreen) {
    r.Field("selectionVehicles", &SelectionMenu::selectionVehicles)
        .Field("lockObject", &SelectionMenu::lockObject)
        .Field("vehicleIndex", &SelectionMenu::vehicleIndex)
        .Field("starsText", &SelectionMenu::starsText);
    r.Operation("OnNavigateNextButton", &SelectionMenu::OnNavigateNextButton)
        .Operation("OnNavigatePreviousButton", &SelectionMenu::OnNavigatePreviousButton)
        .Operation("OnPlayButton", &SelectionMenu::OnPlayButton)
        .Operation("OnBackButton", &SelectionMenu::OnBackButton);
}

}  // namespace game
