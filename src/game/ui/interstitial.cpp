/*
 * Counts each request before passing it to the ad manager, whether or not an advertisement then
 * shows.
 */
#include "game/ui/interstitial.h"

#include "game/ads/ads_manager.h"

namespace game {
namespace {

int g_requests = 0;

}  // namespace

void RequestInterstitial() {
    ++g_requests;
    AdsManager::Instance().ShowInterstitialVidnetAd();
}

int InterstitialRequests() { return g_requests; }

}  // namespace game
