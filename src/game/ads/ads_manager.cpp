/*
 * Implements AdsManager's reaction to a secondary-network result and registers its fields and
 * operations with the engine.
 */
#include "game/ads/ads_manager.h"

namespace game {

void AdsManager::HandleShowResult(int result) {
    // Finished and failed results show nothing further.
    if (result == static_cast<int>(adnet::ShowResult::Skipped) && interstitial && interstitial->IsLoaded())
        interstitial->Show();
}

ENGINE_REGISTER(AdsManager, engine::Behaviour) { RegisterAdManager(r); }

}  // namespace game
