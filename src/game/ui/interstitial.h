#pragma once
// The one place where the screens ask for a full-screen advertisement. The ad manager
// is not part of the game yet: until it is, a request is counted here,
// and its arrival changes only this file.

namespace game {

/// Asks for an interstitial (the ad manager's ShowInterstitialVidnetAd).
void RequestInterstitial();
/// Requests made since the program started.
int InterstitialRequests();

}  // namespace game
