#pragma once
// The full-screen display of the house networks: a creative over the whole game on
// the UI layer, on a modal canvas above every other. While it is up, game input is
// held back and audio is paused; audio is restored when it closes, game input at the
// start of the next frame (the closing click or key is the ad's). A still picture
// can be closed at once; a video shows its close button after the creative's
// closeAfter seconds, counting down meanwhile, and has finished when it played its
// duration. A click on the creative opens its address. Everything runs on real time,
// so an ad over a screen that stopped game time still plays and closes. Escape (or
// the gamepad's east button) works the close button.

#include <functional>
#include <memory>

#include "adnet/creative_loader.h"

namespace adnet {

struct FullScreenRequest {
    std::shared_ptr<const DecodedCreative> creative;
    /// Animates the pictures and delays the close button (videos).
    bool video = false;
    /// Counts for the pacing of interstitials when it closes.
    bool interstitial = true;
    /// A video that played to its end (before it is closed).
    std::function<void()> onFinished;
    /// The creative was clicked and its address handed to the system.
    std::function<void()> onClicked;
    /// Closed; `finished` tells whether a video had played to its end.
    std::function<void(bool finished)> onClosed;
};

class FullScreenAd {
public:
    /// Shows the creative now; false (and nothing shown) while another one is up.
    static bool Show(FullScreenRequest request);
    static bool Showing();
    /// Works the close button: closes when it is available, else does nothing.
    static bool PressClose();
    /// Clicks the creative, as the pointer would.
    static void PressCreative();
    /// Seconds until the close button appears (0 when it is there; -1 with nothing up).
    static float CloseCountdown();
};

}  // namespace adnet
