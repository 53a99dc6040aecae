#pragma once
// A full-screen interstitial of the primary network, for one ad unit. Shown at most
// once per load: after a show it reads as not loaded until it is loaded again.
// Events: loaded, failed to load (message), opening (it is shown), closed, leaving
// the application (its address was opened). Dropping the last handle destroys it:
// its pending events are dropped (a showing ad stays up until closed, silently).

#include <memory>
#include <string>

#include "adnet/ad_request.h"
#include "adnet/ad_signal.h"

namespace adnet {

struct DecodedCreative;

class Interstitial : public std::enable_shared_from_this<Interstitial> {
public:
    static std::shared_ptr<Interstitial> Create(std::string adUnitId);
    ~Interstitial();
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    AdSignal OnAdLoaded;
    AdSignal OnAdFailedToLoad;
    AdSignal OnAdOpening;
    AdSignal OnAdClosed;
    AdSignal OnAdLeavingApplication;

    /// Starts a load; a load already running is replaced (its result is dropped).
    void LoadAd(const AdRequest& request);
    /// Loaded and not yet shown, and showable now: false while ads are off, while
    /// another full-screen ad is up and while interstitials are held back by pacing.
    bool IsLoaded() const;
    /// Shows it when IsLoaded(); otherwise does nothing.
    void Show();
    /// Ends it: no further events, nothing to show. Idempotent.
    void Destroy();
    bool IsDestroyed() const { return m_destroyed; }
    const std::string& AdUnitId() const { return m_adUnitId; }

private:
    explicit Interstitial(std::string adUnitId) : m_adUnitId(std::move(adUnitId)) {}
    void Emit(const AdSignal& signal, std::string message = {});

    std::string m_adUnitId;
    std::shared_ptr<const DecodedCreative> m_creative;
    uint64_t m_loadGeneration = 0;
    bool m_destroyed = false;
};

}  // namespace adnet
