#pragma once
// Engine side of the house networks: what both share for the current engine. The
// catalogue (read once), the scheduler that hands results to the main thread at the
// start of a later frame, the seeded fill decisions, interstitial pacing and the
// per-network state. A new engine (a test stage, a restart) starts afresh.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "adnet/catalogue.h"
#include "adnet/creative_loader.h"

namespace adnet {

class RewardedVideo;

/// The secondary network's state: its game id and each placement's ready creative.
struct VideoNetworkState {
    struct Slot {
        std::string placementId;
        std::shared_ptr<const DecodedCreative> ready;  // null while not ready
        uint64_t loadGeneration = 0;                   // a result of an older load is dropped
    };
    bool initialized = false;
    std::string gameId;
    std::vector<Slot> slots;
};

class House {
public:
    /// The catalogue of the current engine's assets, read on first use; nullptr when it
    /// is missing or damaged (CatalogueError says why, logged once).
    static const Catalogue* GetCatalogue();
    static const std::string& CatalogueError();
    static std::filesystem::path AssetDirectory();

    /// Runs `call` on the main thread at the start of the first frame at least
    /// `seconds` of real time from now, and never inside this call.
    static void After(double seconds, std::function<void()> call);
    /// The same, handing over the decoded creative. `startDecoding` queues the decoding
    /// on the worker once a whole frame has been drawn since this call (a load asked for
    /// while the game starts does not slow its first frame), or when the time has come,
    /// if sooner; if decoding is still running then, that frame waits for it (so results
    /// arrive deterministically).
    static void AfterDecode(double seconds, std::function<std::shared_future<DecodeResult>()> startDecoding,
                            std::function<void(const DecodeResult&)> call);
    /// Calls scheduled and not yet run.
    static int PendingCount();

    /// True for a share `rate` of the calls, from the catalogue's seeded generator.
    static bool RollFill(double rate);
    /// A creative of `kind` picked by weight; nullptr when the catalogue has none.
    static const Creative* PickCreative(CreativeKind kind);

    /// True while an interstitial closed less than the pacing interval ago.
    static bool InterstitialsPaced();
    static void NoteInterstitialClosed();

    /// The primary network's application id once initialised (empty before).
    static std::string& PrimaryAppId();
    static bool& PrimaryInitialized();
    static std::shared_ptr<RewardedVideo>& RewardedInstance();
    static VideoNetworkState& Video();

    /// The state for the current engine; hooks the frame start on first use.
    static void Attach();
};

}  // namespace adnet
