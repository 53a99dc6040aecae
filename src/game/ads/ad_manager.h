#pragma once
// The ad manager as a plain scene behaviour, for scenes that bind its operations to
// buttons: the same fields and operations as AdsManager, with event handlers that
// log, an interstitial that is asked for again whenever it failed to load, closed or
// sent the player away, and a secondary-network fallback for the primary-first show.

#include "game/ads/ad_manager_core.h"

namespace game {

class AdManager : public AdManagerCore<engine::Behaviour> {
public:
    void HandleAdLoaded(const adnet::AdEvent& args) override;
    void HandleAdFailedToLoad(const adnet::AdEvent& args) override;
    void HandleAdOpened(const adnet::AdEvent& args) override;
    void HandleAdClosed(const adnet::AdEvent& args) override;
    void HandleAdLeftApplication(const adnet::AdEvent& args) override;
    void HandleInterstitialLoaded(const adnet::AdEvent& args) override;
    void HandleInterstitialFailedToLoad(const adnet::AdEvent& args) override;
    void HandleInterstitialOpened(const adnet::AdEvent& args) override;
    void HandleInterstitialClosed(const adnet::AdEvent& args) override;
    void HandleInterstitialLeftApplication(const adnet::AdEvent& args) override;
    void HandleRewardBasedVideoLoaded(const adnet::AdEvent& args) override;
    void HandleRewardBasedVideoFailedToLoad(const adnet::AdEvent& args) override;

protected:
    void WhenPrimaryInterstitialNotLoaded() override;
};

}  // namespace game
