#pragma once
// The character line-up: one spinning figure at a time, next and previous without
// wrap-around, a lock sign over a figure not yet available, and play through the
// play gate.

#include <vector>

#include "game/ui/ui_screen.h"

namespace game {

class SelectionMenu : public UIScreen {
public:
    std::vector<engine::Ref<engine::SceneObject>> selectionVehicles;
    engine::Ref<engine::SceneObject> lockObject;
    /// Stars of every mission level, summed when the screen is created.
    int totalStars = 0;
    /// The figure shown; kept while the menu scene lives.
    int vehicleIndex = 0;
    /// Optional: shows the stars total.
    engine::Ref<engine::Text> starsText;

    void OnNavigateNextButton();
    void OnNavigatePreviousButton();
    void OnPlayButton();
    /// Reloads the menu scene (time scale back to 1).
    void OnMenuButton() override;
    void OnBackButton();

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    void ShowFigure(int index, bool shown);
    void HideAllFigures();
    void UpdateLockForFigure();
};

}  // namespace game
