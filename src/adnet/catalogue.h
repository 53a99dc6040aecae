#pragma once
// The house catalogue (assets/ads/catalogue.json): the creatives both house
// networks serve, the primary network's application ids and ad units, and the
// secondary network's game ids and placements. Latency and fill rate are set per ad
// unit and per placement, so a catalogue scripts fill, no fill and failure.
//
//   { "fillSeed": 7,
//     "primary":   { "appIds": ["..."], "adUnits": [ { "id": "...", "format": "interstitial",
//                    "latency": 0.8, "fillRate": 1 } ] },
//     "secondary": { "gameIds": ["..."], "placements": [ { "id": "video", "default": true,
//                    "format": "video", "rewarded": false, "latency": 1, "fillRate": 1,
//                    "retryAfter": 30 } ] },
//     "creatives": [ { "id": "...", "kind": "interstitial", "pictures": ["ads/x.png"],
//                    "frameRate": 8, "duration": 6, "closeAfter": 5,
//                    "headline": "...", "url": "https://...", "weight": 2 } ] }
//
// Formats of ad units: "banner", "interstitial", "video" (rewarded video). Kinds of
// creatives: "banner", "interstitial", "video"; a video's pictures are its frames.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace adnet {

enum class CreativeKind { Banner, Interstitial, Video };

struct Creative {
    std::string id;
    CreativeKind kind = CreativeKind::Interstitial;
    /// Paths under the assets, PNG; one picture, or the frames of a video.
    std::vector<std::string> pictures;
    /// Frames a second of a video's pictures.
    float frameRate = 8.0f;
    /// Seconds a video plays; watched to here it has finished.
    float duration = 6.0f;
    /// Seconds before a video's close button appears (counted down on screen).
    float closeAfter = 5.0f;
    std::string headline;
    /// An http or https address opened when the creative is clicked.
    std::string url;
    double weight = 1.0;
};

struct AdUnit {
    std::string id;
    CreativeKind format = CreativeKind::Interstitial;
    /// Seconds (real time) from a load to its result.
    double latency = 0.5;
    /// Share of loads that are filled, 0 to 1.
    double fillRate = 1.0;
};

struct Placement {
    std::string id;
    CreativeKind format = CreativeKind::Video;
    bool isDefault = false;
    /// Rewarded placements report finished only when watched to the end.
    bool rewarded = false;
    double latency = 0.5;
    double fillRate = 1.0;
    /// Seconds before a placement that was not filled asks again.
    double retryAfter = 30.0;
};

struct Catalogue {
    uint64_t fillSeed = 1;
    std::vector<std::string> appIds;
    std::vector<AdUnit> adUnits;
    std::vector<std::string> gameIds;
    std::vector<Placement> placements;
    std::vector<Creative> creatives;

    const AdUnit* FindAdUnit(const std::string& id) const;
    const Placement* FindPlacement(const std::string& id) const;
    /// The placement marked default, else nullptr.
    const Placement* DefaultPlacement() const;
    bool HasAppId(const std::string& id) const;
    bool HasGameId(const std::string& id) const;
    /// Creatives of a kind, with their weights.
    std::vector<const Creative*> CreativesOf(CreativeKind kind) const;
};

/// Reads and checks a catalogue. Every fault is reported as
/// "<file>: <JSON pointer>: <message>" (malformed JSON with its line and column);
/// a file with any fault is refused as a whole.
engine::Result<Catalogue> ReadCatalogue(const std::filesystem::path& file, const std::string& shownName);

}  // namespace adnet
