#pragma once
// The one place where the screens ask for a full-screen advertisement: the scene list
// on arrival, and the pause, game-over and level-complete screens a little later.

namespace game {

/// Asks the ad manager for an interstitial (AdsManager::ShowInterstitialVidnetAd);
/// when none is ready nothing shows.
void RequestInterstitial();
/// Requests made since the program started.
int InterstitialRequests();

}  // namespace game
