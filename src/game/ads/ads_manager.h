#pragma once
// The ad manager the game uses: one instance for the whole run, kept across scene
// loads, reached as AdsManager::Instance(). The screens ask it for interstitials;
// its event handlers do nothing, and the primary interstitial is loaded again only
// when the secondary network shows an ad or a button asks for a request.

#include "game/ads/ad_manager_core.h"
#include "game/core/singleton.h"

namespace game {

class AdsManager : public AdManagerCore<Singleton<AdsManager>> {
public:
    /// A skipped secondary-network video is followed by the primary interstitial,
    /// when that one is loaded.
    void HandleShowResult(int result) override;
};

}  // namespace game
