#pragma once
// The scene's screen manager: keeps one screen current.

#include <vector>

#include "game/ui/ui_screen.h"

namespace game {

class UIManager : public engine::Behaviour {
public:
    std::vector<engine::Ref<UIScreen>> UI_LIST;
    SCREEN_NAME CurrentScreen = SCREEN_NAME::MAIN_MENU;
    SCREEN_NAME LastScreen = SCREEN_NAME::MAIN_MENU;

    /// Hides the current screen and shows the named one. A name that no screen
    /// carries logs an error and changes nothing.
    void Show(SCREEN_NAME sName);
    /// The first screen of UI_LIST with the name, or nullptr.
    UIScreen* GetUI(SCREEN_NAME sName) const;

    /// Show by the name's number, for bindings from scene data.
    void ShowNumber(int number) { Show(static_cast<SCREEN_NAME>(number)); }

protected:
    void OnCreate() override;
    void OnStart() override;
};

/// Shows a screen through the loaded scene's screen manager (GameManager::UI); does
/// nothing when the scene has none.
void ShowScreen(SCREEN_NAME name);

}  // namespace game
