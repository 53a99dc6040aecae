#pragma once
// The first screen: play (scene selection), free ride and gun choice (the character
// selection), the two store pages, the settings panel beside it, and quit.

#include <string>

#include "game/ui/ui_screen.h"

namespace game {

class MainMenu : public UIScreen {
public:
    engine::Ref<engine::SceneObject> titleImage;
    /// The settings panel, shown and hidden beside this screen.
    engine::Ref<engine::SceneObject> settingsObject;
    /// Store pages (scene data; absolute http or https addresses, anything else is refused).
    std::string moreGamesUrl;
    std::string rateUsUrl;

    void OnPlayButton();
    void OnFreeRideButton();
    void OnGunSelect();
    void OnMoreGamesbutton();
    void OnRateUsButton();
    void OnExitButton();
    /// Toggles the settings panel; this screen stays current.
    void OnSettingsButton();

protected:
    /// Coming back to the main menu leaves any mission chosen before.
    void OnActivate() override;
};

}  // namespace game
