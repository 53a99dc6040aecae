#pragma once
// Base of every screen: shows itself through its transition (or at once), can
// freeze game time while it is up, and supplies the three buttons that leave it.

#include "game/ui/screen_name.h"
#include "game/ui/screen_transition.h"
#include "platform/engine.h"

namespace game {

class UIScreen : public engine::Behaviour {
public:
    SCREEN_NAME Name = SCREEN_NAME::MAIN_MENU;
    /// The component on this object implementing IScreenTransition, or empty.
    engine::Ref<engine::Component> tweenBehaviour;
    bool isTimeScaleSetZero = false;

    /// Hides through the transition (which deactivates the screen when it ends), or
    /// deactivates the screen at once.
    void HideScreen();
    virtual void OnMenuButton();
    virtual void OnRestartButton();
    virtual void OnResumeButton();
    /// Opens the options screen (SETTINGS), which comes back to this screen when left.
    void OnOptionsButton();

    IScreenTransition* Transition() const;

protected:
    void OnCreate() override;
    void OnActivate() override;
};

}  // namespace game
