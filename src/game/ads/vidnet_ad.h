#pragma once
// A stand-alone behaviour over the secondary network alone: it initialises the
// network with its game id and offers three shows for buttons; a rewarded video's
// result is logged and shown in its coins text.

#include <string>

#include "platform/engine.h"

namespace game {

class VidnetAd : public engine::Behaviour {
public:
    std::string VidnetAdAppIdIOS;
    std::string VidnetAdAppIdAndroid;
    std::string AppId;
    engine::Ref<engine::Text> Coins;

    /// Shows the placement "placementID" when it is ready.
    void ShowAdWithPlacement();
    /// Shows the default placement when it is ready; logs why not otherwise.
    void ShowadInst();
    /// Shows "rewardedVideo" with HandleShowResult as its result; logs why not otherwise.
    void ShowRewardedAd();
    /// finished (2): "100" coins; skipped (1): "111"; failed (0): logged only.
    void HandleShowResult(int result);

protected:
    void OnStart() override;
};

}  // namespace game
