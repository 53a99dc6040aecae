#pragma once
// Free ride or missions; each arrival advances the interstitial step counter.

#include "game/ui/ui_screen.h"

namespace game {

class ModeSelection : public UIScreen {
public:
    void OnFreeRideButton();
    void OnMissionButton();
    void OnBackButton();

protected:
    void OnActivate() override;
};

}  // namespace game
