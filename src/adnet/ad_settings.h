#pragma once
// Switches that hold for both house networks.

#include <string>

namespace adnet {

class AdSettings {
public:
    /// The preference that turns ads off for a player who prefers none (1 = off).
    static constexpr const char* kNoAdsKey = "NO_ADS";

    /// Ads off for this run (the --no-ads command line), whatever is stored.
    static void SetSwitchedOff(bool off);
    /// True when switched off for this run or by the stored preference. Then every
    /// is-loaded and is-ready reads false, every show is refused, and no banner shows.
    static bool AdsOff();

    /// Seconds (real time) after an interstitial closed during which neither network
    /// shows another one: their interstitials read as not ready meanwhile. Rewarded
    /// videos and banners are not held back. Default 60; negative values count as 0.
    static void SetInterstitialInterval(double seconds);
    static double InterstitialInterval();
};

}  // namespace adnet
