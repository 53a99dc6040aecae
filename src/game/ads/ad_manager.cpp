/*
 * Responds to ad events, mostly by writing a log line. Three of the interstitial handlers (failed
 * to load, closed, left application) also call RequestInterstitial, so another one is asked for
 * after each of those events. A separate method turns to the video network when the primary
 * interstitial is not loaded.
 */
#include "game/ads/ad_manager.h"

namespace game {

void AdManager::HandleAdLoaded(const adnet::AdEvent&) { engine::Log::Info("HandleAdLoaded event received"); }

void AdManager::HandleAdFailedToLoad(const adnet::AdEvent& args) {
    // The logged name differs from the method's, so search the log for HandleFailedToReceiveAd.
    engine::Log::Info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdManager::HandleAdOpened(const adnet::AdEvent&) { engine::Log::Info("HandleAdOpened event received"); }
void AdManager::HandleAdClosed(const adnet::AdEvent&) { engine::Log::Info("HandleAdClosed event received"); }

void AdManager::HandleAdLeftApplication(const adnet::AdEvent&) {
    engine::Log::Info("HandleAdLeftApplication event received");
}

void AdManager::HandleInterstitialLoaded(const adnet::AdEvent&) {
    engine::Log::Info("HandleInterstitialLoaded event received");
}

void AdManager::HandleInterstitialFailedToLoad(const adnet::AdEvent& args) {
    RequestInterstitial();
    engine::Log::Info("HandleInterstitialFailedToLoad event received with message: " + args.message);
}

void AdManager::HandleInterstitialOpened(const adnet::AdEvent&) {
    engine::Log::Info("HandleInterstitialOpened event received");
}

void AdManager::HandleInterstitialClosed(const adnet::AdEvent&) {
    // Called before the log line, so whatever the request logs during the call appears ahead of
    // the closed event.
    RequestInterstitial();
    engine::Log::Info("HandleInterstitialClosed event received");
}

void AdManager::HandleInterstitialLeftApplication(const adnet::AdEvent&) {
    RequestInterstitial();
    engine::Log::Info("HandleInterstitialLeftApplication event received");
}

void AdManager::HandleRewardBasedVideoLoaded(const adnet::AdEvent&) {
    engine::Log::Info("HandleRewardBasedVideoLoaded event received");
}

void AdManager::HandleRewardBasedVideoFailedToLoad(const adnet::AdEvent& args) {
    engine::Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
}

void AdManager::WhenPrimaryInterstitialNotLoaded() {
    // Shows a video only if one is ready; otherwise the call does nothing and the caller is not
    // told.
    if (adnet::VideoNetwork::IsReady()) adnet::VideoNetwork::Show();
}

ENGINE_REGISTER(AdManager, engine::Behaviour) { RegisterAdManager(r); }

}  // namespace game
