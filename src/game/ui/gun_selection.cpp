/*
 * Stores the player's choice of starting gun in the game manager and marks the matching button.
 * The mark is read back from the stored value, both on activation and after a click, so the screen
 * shows what the manager holds.
 */
#include "game/ui/gun_selection.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

void GunSelection::OnActivate() {
    UIScreen::OnActivate();
    MarkChosen();
}

void GunSelection::OnGunButton(int gun) {
    PlaySfx("Click");
    GameManager& state = GameManager::Instance();
    state.selectedGun = gun;
    state.initGun = gun;
    MarkChosen();
}

void GunSelection::OnBackButton() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::MAIN_MENU);
}

// Button 0 stands for gun 1, hence the + 1. An empty entry is skipped but still takes up its
// number, so the order of the list matters.
void GunSelection::MarkChosen() {
    const int chosen = GameManager::Instance().initGun;
    for (size_t i = 0; i < gunButtons.size(); ++i)
        if (engine::SceneObject* button = gunButtons[i].Get())
            if (engine::SceneObject* mark = button->FindChild("Selected"))
                mark->SetActive(static_cast<int>(i) + 1 == chosen);
}

ENGINE_REGISTER(GunSelection, UIScreen) {
    r.Field("gunButtons", &GunSelection::gunButtons);
    r.Operation("OnGunButton", &GunSelection::OnGunButton).Operation("OnBackButton", &GunSelection::OnBackButton);
}

}  // namespace game
