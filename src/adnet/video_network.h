#pragma once
// The secondary ad network: video placements for a game id. Initialising starts a
// load for every placement of the catalogue; a placement is ready once its creative
// arrived (after its latency, if filled) and asks again after its retry time when
// not filled. A shown placement loads its next creative at once. The result of a
// show arrives on the main thread at the start of a later frame: finished only when
// a video was watched to its end, skipped when closed earlier, failed when nothing
// could be shown.

#include <functional>
#include <string>

namespace adnet {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

using ShowResultHandler = std::function<void(ShowResult)>;

class VideoNetwork {
public:
    /// Starts the network for a game id; an id the catalogue does not know leaves
    /// every placement not ready (and logs a warning). Later calls are ignored.
    static void Initialize(const std::string& gameId);
    static bool IsInitialized();

    /// Ready to show the default placement / a named placement now: false while ads
    /// are off, while a full-screen ad is up, and for interstitial placements while
    /// pacing holds interstitials back.
    static bool IsReady();
    static bool IsReady(const std::string& placementId);

    /// Shows the placement when it is ready; otherwise the result is failed.
    static void Show();
    static void Show(const std::string& placementId);
    static void Show(const std::string& placementId, ShowResultHandler onResult);
};

}  // namespace adnet
