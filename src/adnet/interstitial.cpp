/*
 * Loads one creative for an ad unit, holds it until it is shown, and turns what happens to the
 * display into events. LoadAd fills m_creative through a callback, IsLoaded decides whether it may
 * be shown now, and Show hands it to the full-screen display. The callbacks hold only weak
 * references, so neither a load nor a showing ad keeps a dropped object alive.
 */
#include "adnet/interstitial.h"

#include <utility>

#include "adnet/ad_loading.h"
#include "adnet/creative_loader.h"
#include "adnet/ad_settings.h"
#include "adnet/full_screen_ad.h"
#include "adnet/deferred_event.h"
#include "adnet/house.h"

namespace adnet {

std::shared_ptr<Interstitial> Interstitial::Create(std::string adUnitId) {
    return std::shared_ptr<Interstitial>(new Interstitial(std::move(adUnitId)));
}

Interstitial::~Interstitial() { Destroy(); }

void Interstitial::Emit(const AdSignal& signal, std::string message) {
    EmitLater(*this, signal, {AdFormat::Interstitial, m_adUnitId, std::move(message), {}});
}

void Interstitial::LoadAd(const AdRequest& /*request: the house network serves every request alike*/) {
    if (m_destroyed) return;
    m_creative.reset();
    const uint64_t generation = ++m_loadGeneration;
    std::weak_ptr<Interstitial> self = weak_from_this();
    LoadForAdUnit(m_adUnitId, CreativeKind::Interstitial, [self, generation](const LoadOutcome& outcome) {
        auto ad = self.lock();
        // A newer LoadAd has raised the generation, so the result of the replaced load stops here
        // and cannot overwrite the newer one.
        if (!ad || ad->m_destroyed || ad->m_loadGeneration != generation) return;
        ad->m_creative = outcome.creative;
        if (outcome.creative) ad->OnAdLoaded.Emit({AdFormat::Interstitial, ad->m_adUnitId, {}, {}});
        else ad->OnAdFailedToLoad.Emit({AdFormat::Interstitial, ad->m_adUnitId, outcome.error, {}});
    });
}

bool Interstitial::IsLoaded() const {
    return !m_destroyed && m_creative && !AdSettings::AdsOff() && !FullScreenAd::Showing() &&
           !House::InterstitialsPaced();
}

void Interstitial::Show() {
    if (!IsLoaded()) return;
    std::weak_ptr<Interstitial> self = weak_from_this();
    FullScreenRequest request;
    // Taking the creative out is what limits a load to one show. The request's interstitial flag
    // keeps its default of true, so closing this ad counts for pacing.
    request.creative = std::exchange(m_creative, nullptr);
    request.onClicked = [self] {
        if (auto ad = self.lock()) ad->Emit(ad->OnAdLeavingApplication);
    };
    request.onClosed = [self](bool) {
        if (auto ad = self.lock()) ad->Emit(ad->OnAdClosed);
    };
    if (FullScreenAd::Show(std::move(request))) Emit(OnAdOpening);
}

// The flag also makes later LoadAd calls return at once and a running load's callback discard its
// result.
void Interstitial::Destroy() {
    m_destroyed = true;
    m_creative.reset();
}

}  // namespace adnet
