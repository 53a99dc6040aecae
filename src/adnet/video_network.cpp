/*
 * Keeps a creative loaded for each catalogue placement and shows it on request. Initialize makes
 * one slot per placement and starts Fill for each; Fill stores the result in the slot, or
 * schedules itself again after the retry time. Show takes the creative out of the slot, passes it
 * to the full-screen display and calls Fill for the next one. Callbacks carry the placement id and
 * a load generation rather than a slot pointer, and look the slot up again when they run.
 */
#include "adnet/video_network.h"

#include <utility>

#include "adnet/ad_loading.h"
#include "adnet/ad_settings.h"
#include "adnet/full_screen_ad.h"
#include "adnet/house.h"
#include "engine/core/log.h"

namespace adnet {
namespace {

// The pointer leads into the slots vector, so it must not be kept across anything that adds slots.
VideoNetworkState::Slot* FindSlot(const std::string& placementId) {
    for (VideoNetworkState::Slot& slot : House::Video().slots)
        if (slot.placementId == placementId) return &slot;
    return nullptr;
}

std::string DefaultPlacementId() {
    const Catalogue* catalogue = House::GetCatalogue();
    const Placement* placement = catalogue ? catalogue->DefaultPlacement() : nullptr;
    return placement ? placement->id : std::string();
}

// Loads the placement's next creative; one not filled asks again after its retry time.
void Fill(const std::string& placementId) {
    const Catalogue* catalogue = House::GetCatalogue();
    const Placement* placement = catalogue ? catalogue->FindPlacement(placementId) : nullptr;
    VideoNetworkState::Slot* slot = FindSlot(placementId);
    if (!placement || !slot) return;
    slot->ready.reset();
    // Raising the generation makes results and retries of earlier loads for this placement void.
    const uint64_t generation = ++slot->loadGeneration;
    const double retryAfter = placement->retryAfter;
    LoadForPlacement(*placement, [placementId, generation, retryAfter](const LoadOutcome& outcome) {
        VideoNetworkState::Slot* loaded = FindSlot(placementId);
        if (!loaded || loaded->loadGeneration != generation) return;
        if (outcome.creative) {
            loaded->ready = outcome.creative;
            return;
        }
        engine::Log::Info("Video network: placement '" + placementId + "' not filled (" + outcome.error +
                             "); asking again");
        House::After(retryAfter, [placementId, generation] {
            VideoNetworkState::Slot* retry = FindSlot(placementId);
            // If another Fill has begun during the wait, this retry gives way to it, so a
            // placement does not gather several retry chains.
            if (retry && retry->loadGeneration == generation) Fill(placementId);
        });
    });
}

// Even a failure known at once goes through the scheduler, so the handler never runs inside Show.
// Without a handler nothing is scheduled.
void Report(ShowResultHandler onResult, ShowResult result) {
    if (onResult) House::After(0.0, [onResult = std::move(onResult), result] { onResult(result); });
}

}  // namespace

void VideoNetwork::Initialize(const std::string& gameId) {
    VideoNetworkState& state = House::Video();
    if (state.initialized) return;
    // Set before the game id is checked, so a call with an unknown id also uses up the one
    // initialisation.
    state.initialized = true;
    state.gameId = gameId;
    const Catalogue* catalogue = House::GetCatalogue();
    if (!catalogue) return;  // the catalogue's fault is logged already
    if (!catalogue->HasGameId(gameId)) {
        engine::Log::Warning("Video network: unknown game id '" + gameId + "'; no placement will be ready");
        return;
    }
    // All slots are added before the first load starts, so the vector no longer grows once Fill is
    // looking slots up.
    for (const Placement& placement : catalogue->placements) state.slots.push_back({placement.id, nullptr, 0});
    for (const Placement& placement : catalogue->placements) Fill(placement.id);
}

bool VideoNetwork::IsInitialized() { return House::Video().initialized; }

bool VideoNetwork::IsReady() { return IsReady(DefaultPlacementId()); }

bool VideoNetwork::IsReady(const std::string& placementId) {
    const VideoNetworkState::Slot* slot = FindSlot(placementId);
    if (!slot || !slot->ready || AdSettings::AdsOff() || FullScreenAd::Showing()) return false;
    // A slot exists only for a placement taken from the catalogue, so a slot found here implies
    // that both the catalogue and the placement are there.
    const Placement* placement = House::GetCatalogue()->FindPlacement(placementId);
    // Rewarded placements are exempt from pacing; the others wait until the interval has passed.
    return placement->rewarded || !House::InterstitialsPaced();
}

void VideoNetwork::Show() { Show(DefaultPlacementId(), nullptr); }

void VideoNetwork::Show(const std::string& placementId) { Show(placementId, nullptr); }

void VideoNetwork::Show(const std::string& placementId, ShowResultHandler onResult) {
    if (!IsReady(placementId)) return Report(std::move(onResult), ShowResult::Failed);
    VideoNetworkState::Slot* slot = FindSlot(placementId);
    const Placement* placement = House::GetCatalogue()->FindPlacement(placementId);
    FullScreenRequest request;
    request.creative = std::exchange(slot->ready, nullptr);
    request.video = placement->format == CreativeKind::Video;
    // Only placements without a reward restart the pacing interval when they close.
    request.interstitial = !placement->rewarded;
    request.onClosed = [onResult = std::move(onResult), video = request.video](bool finished) mutable {
        // A still picture has no end to reach, so closing it counts as finished; a video closed
        // early is skipped.
        Report(std::move(onResult), !video || finished ? ShowResult::Finished : ShowResult::Skipped);
    };
    if (!FullScreenAd::Show(std::move(request))) return;
    // The slot was emptied above, so the next creative loads while this one is still on screen.
    Fill(placementId);
}

}  // namespace adnet
