/*
 * Loads a video for the ad unit named in each request, shows it full screen and reports its
 * progress as events. The single object is kept in the house state, and its callbacks refer to it
 * weakly. LoadAd sets the creative, Show gives it away, and the reward follows from the display's
 * onFinished callback.
 */
#include "adnet/rewarded_video.h"

#include <utility>

#include "adnet/ad_loading.h"
#include "adnet/creative_loader.h"
#include "adnet/ad_settings.h"
#include "adnet/full_screen_ad.h"
#include "adnet/deferred_event.h"
#include "adnet/house.h"

namespace adnet {
namespace {

// What a house video grants when watched to its end.
const Reward kHouseReward{"coins", 100.0};

}  // namespace

// Created on first use and stored per engine, so a new engine gets a new object without the old
// one's handlers or creative.
std::shared_ptr<RewardedVideo> RewardedVideo::Instance() {
    std::shared_ptr<RewardedVideo>& instance = House::RewardedInstance();
    if (!instance) instance = std::shared_ptr<RewardedVideo>(new RewardedVideo());
    return instance;
}

void RewardedVideo::Emit(const AdSignal& signal, std::string message, Reward reward) {
    EmitLater(*this, signal, {AdFormat::RewardedVideo, m_adUnitId, std::move(message), std::move(reward)});
}

void RewardedVideo::LoadAd(const AdRequest& /*request: the house network serves every request alike*/,
                           const std::string& adUnitId) {
    m_adUnitId = adUnitId;
    m_creative.reset();
    // Each load takes a new number; the callback compares it with the current one, so only the
    // latest load can set the creative or report.
    const uint64_t generation = ++m_loadGeneration;
    std::weak_ptr<RewardedVideo> self = weak_from_this();
    LoadForAdUnit(adUnitId, CreativeKind::Video, [self, generation](const LoadOutcome& outcome) {
        auto video = self.lock();
        if (!video || video->m_loadGeneration != generation) return;
        video->m_creative = outcome.creative;
        if (outcome.creative) video->OnAdLoaded.Emit({AdFormat::RewardedVideo, video->m_adUnitId, {}, {}});
        else video->OnAdFailedToLoad.Emit({AdFormat::RewardedVideo, video->m_adUnitId, outcome.error, {}});
    });
}

// Unlike an interstitial, a rewarded video is not held back by pacing.
bool RewardedVideo::IsLoaded() const { return m_creative && !AdSettings::AdsOff() && !FullScreenAd::Showing(); }

void RewardedVideo::Show() {
    if (!IsLoaded()) return;
    std::weak_ptr<RewardedVideo> self = weak_from_this();
    FullScreenRequest request;
    request.creative = std::exchange(m_creative, nullptr);
    request.video = true;
    // Closing this video must not restart the pacing interval of interstitials.
    request.interstitial = false;
    // The reward hangs on playing to the end, not on closing, so onClosed can ignore its finished
    // flag.
    request.onFinished = [self] {
        if (auto video = self.lock()) video->Emit(video->OnAdRewarded, {}, kHouseReward);
    };
    request.onClicked = [self] {
        if (auto video = self.lock()) video->Emit(video->OnAdLeavingApplication);
    };
    request.onClosed = [self](bool) {
        if (auto video = self.lock()) video->Emit(video->OnAdClosed);
    };
    if (!FullScreenAd::Show(std::move(request))) return;
    // Opening is emitted before started, and neither when the display refused the request.
    Emit(OnAdOpening);
    Emit(OnAdStarted);
}

}  // namespace adnet
