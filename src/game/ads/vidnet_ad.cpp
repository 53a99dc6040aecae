/*
 * Drives the secondary network directly, without the primary one. The start step initialises the
 * network, after which each show method first asks whether its placement is ready. Only the
 * rewarded show passes a callback, which leads to HandleShowResult and from there to the log and
 * the coins text.
 */
#include "game/ads/vidnet_ad.h"

#include "game/ads/ad_manager_core.h"
#include "platform/ads.h"

namespace game {
namespace {

constexpr const char* kPlacement = "placementID";

// The text reference is optional: without one, the result is only logged.
void SetCoins(engine::Text* coins, const char* amount) {
    if (coins) coins->text = amount;
}

}  // namespace

void VidnetAd::OnStart() {
    AppId = VidnetAdAppIdAndroid;
    adnet::VideoNetwork::Initialize(AppId);
}

void VidnetAd::ShowAdWithPlacement() {
    // No callback is passed, so the outcome of this show is not reported here.
    if (adnet::VideoNetwork::IsReady(kPlacement)) adnet::VideoNetwork::Show(kPlacement);
}

void VidnetAd::ShowadInst() {
    if (adnet::VideoNetwork::IsReady()) adnet::VideoNetwork::Show();
    else engine::Log::Info("Ads not ready for default placement");
}

void VidnetAd::ShowRewardedAd() {
    if (!adnet::VideoNetwork::IsReady(kRewardedPlacement)) {
        engine::Log::Info(std::string("Ads not ready for placement '") + kRewardedPlacement + "'");
        return;
    }
    // The behaviour may be gone by the time the video ends; the callback then finds an empty
    // reference and does nothing.
    engine::Ref<VidnetAd> self(this);
    adnet::VideoNetwork::Show(kRewardedPlacement, [self](adnet::ShowResult result) {
        if (VidnetAd* ad = self.Get()) ad->HandleShowResult(static_cast<int>(result));
    });
}

// Takes an int so that it can also be called as a registered operation. A number outside the three
// results matches no case and is ignored.
void VidnetAd::HandleShowResult(int result) {
    switch (static_cast<adnet::ShowResult>(result)) {
        case adnet::ShowResult::Finished:
            engine::Log::Info("Video completed - Offer a reward to the player");
            SetCoins(Coins.Get(), "100");
            break;
        case adnet::ShowResult::Skipped:
            engine::Log::Warning("Video was skipped - Do NOT reward the player");
            SetCoins(Coins.Get(), "111");
            break;
        case adnet::ShowResult::Failed:
            engine::Log::Error("Video failed to show");
            break;
    }
}

ENGINE_REGISTER(VidnetAd, engine::Behaviour) {
    r.Field("VidnetAdAppIdIOS", &VidnetAd::VidnetAdAppIdIOS)
        .Field("VidnetAdAppIdAndroid", &VidnetAd::VidnetAdAppIdAndroid)
        .Field("Coins", &VidnetAd::Coins);
    r.Operation("ShowAdWithPlacement", &VidnetAd::ShowAdWithPlacement)
        .Operation("ShowadInst", &VidnetAd::ShowadInst)
        .Operation("ShowRewardedAd", &VidnetAd::ShowRewardedAd)
        .Operation("HandleShowResult", &VidnetAd::HandleShowResult);
}

}  // namespace game
