#pragma once
// The primary network's rewarded video: one object per network, loaded for an ad
// unit with each request. Rewarded only when watched to its end; closing it earlier
// gives no reward. Events: loaded, failed to load (message), opening, started
// (playback began), rewarded (reward), closed, leaving the application. Events
// arrive at the start of a later frame, as for every house ad.

#include <memory>
#include <string>

#include "adnet/ad_request.h"
#include "adnet/ad_signal.h"

namespace adnet {

struct DecodedCreative;

class RewardedVideo : public std::enable_shared_from_this<RewardedVideo> {
public:
    /// The network's single rewarded-video object (one per engine run).
    static std::shared_ptr<RewardedVideo> Instance();
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    AdSignal OnAdLoaded;
    AdSignal OnAdFailedToLoad;
    AdSignal OnAdOpening;
    AdSignal OnAdStarted;
    AdSignal OnAdRewarded;
    AdSignal OnAdClosed;
    AdSignal OnAdLeavingApplication;

    /// Starts a load for `adUnitId`; a load already running is replaced.
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    /// Loaded and not yet shown, ads on, and no other full-screen ad up.
    bool IsLoaded() const;
    /// Shows it when IsLoaded(); otherwise does nothing.
    void Show();
    /// The network's object lives as long as its engine.
    bool IsDestroyed() const { return false; }

private:
    RewardedVideo() = default;
    void Emit(const AdSignal& signal, std::string message = {}, Reward reward = {});

    std::string m_adUnitId;
    std::shared_ptr<const DecodedCreative> m_creative;
    uint64_t m_loadGeneration = 0;
};

}  // namespace adnet
