#pragma once
// The pause and game-over screens: each stops every sound when it comes up (the
// game-over screen then plays "Failure") and asks for an interstitial a little later.
// The wait runs on unscaled time, so a screen that froze game time still gets its
// advertisement; leaving the screen first cancels it, and so does another screen the
// player opened over it (the options from pause): an advertisement never covers it.

#include "game/ui/ui_screen.h"

namespace game {

class GamePause : public UIScreen {
public:
    static constexpr float kAdDelay = 1.0f;
    void ShowAds();

protected:
    void OnActivate() override;
};

class GameOver : public UIScreen {
public:
    static constexpr float kAdDelay = 3.0f;
    void ShowAds();

protected:
    void OnActivate() override;
};

/// Waits `seconds` of unscaled time, then asks for an interstitial while `screen` is
/// still the scene's current screen.
engine::Routine ShowAdsAfter(float seconds, SCREEN_NAME screen);

}  // namespace game
