#pragma once
// The primary ad network: banners, interstitials and rewarded videos for ad
// requests. The house implementation serves the creatives of the house catalogue
// (assets/ads/catalogue.json); a store's network would implement the same classes.
//
// Every event of its ads reaches the subscribed handlers on the main thread at the
// start of a later frame, never inside the call that caused it. A load reports
// loaded, or failed to load with a message ("unknown ad unit id '...'", "no fill",
// "empty catalogue: ...", "damaged file: ...", "damaged catalogue: ...").

#include <string>

namespace adnet {

class PrimaryNetwork {
public:
    /// Initialises the network for an application id; loads before this fail with
    /// "the network is not initialised", loads for an id the catalogue does not know
    /// with "unknown application id '...'". A later call replaces the id.
    static void Initialize(const std::string& appId);
    static bool IsInitialized();
};

}  // namespace adnet
