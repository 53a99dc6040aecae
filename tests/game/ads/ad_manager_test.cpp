// The ad managers and the stand-alone video behaviour over the house networks, the
// networks scripted through their catalogue.

#include <gtest/gtest.h>

#include "ad_assets.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ads_manager.h"
#include "game/ads/vidnet_ad.h"
#include "stage.h"

namespace game {
namespace {

/// The headline of the full-screen ad on screen ("Still": the primary interstitial,
/// "Clip": a video), or "" with none up.
std::string FullScreenHeadline() {
    // An ad already marked for destruction can still turn up in the search, so it counts as gone.
    // An ad that is up must have a "Headline" child with a Text, as neither is checked before use.
    engine::SceneObject* ad = engine::SceneObject::Find("House ad");
    if (!ad || ad->IsPendingDestroy()) return "";
    return ad->FindChild("Headline")->GetComponent<engine::Text>()->text;
}

// Builds either manager with the same five ids, on an object named after its type. The ids are set
// before the caller runs a frame, and a test may still change one in between, as the "nope" case
// below does.
template <typename Manager>
Manager& MakeManager(test::Stage& stage) {
    engine::SceneObject& object = stage.Create(std::is_same_v<Manager, AdsManager> ? "AdsManager" : "AdManager");
    Manager& manager = object.AddComponent<Manager>();
    manager.AndroidInstID = "inter";
    manager.AndroidBannerID = "banner";
    manager.AndroidRewardedID = "rewarded";
    manager.AndroidAppID = "app";
    manager.VidnetAdAppIdAndroid = "game";
    return manager;
}

/// Closes the full-screen ad after `seconds` as a player would, with Escape (a
/// video closed early is skipped), and lets the results arrive.
void CloseAfter(test::Stage& stage, double seconds) {
    // The key is held for exactly one frame and then released, so a later call sees a fresh press.
    // The ad must be gone after that frame; the last frame is for what the closing sets off, such
    // as a follow-up ad.
    stage.RunFor(seconds);
    engine::Input::KeyEvent(engine::Key::Escape, true);
    stage.Frames(1);
    engine::Input::KeyEvent(engine::Key::Escape, false);
    // A fatal assertion leaves only this helper: the calling test carries on after a failure here.
    ASSERT_EQ(FullScreenHeadline(), "") << "closed";
    stage.Frames(1);
}

// Gives a test its own scripted networks and a stage over them. Tests that need different fill
// rates per case ignore both and build a local pair instead, since a manager asks for its ads as
// soon as it starts.
class AdManagers : public ::testing::Test {
protected:
    /// Scripts which networks fill, then starts a manager of that kind.
    template <typename Manager>
    Manager& Start(bool secondaryFills, bool primaryFills) {
        // A fill rate of 1 lets the network deliver and 0 makes it refuse. The script is written
        // before the manager is made, so its first requests already meet these rates; the three
        // frames that follow give those requests time to be answered.
        ads.Placement("video")["fillRate"] = secondaryFills ? 1 : 0;
        ads.Unit("inter")["fillRate"] = primaryFills ? 1 : 0;
        ads.Write();
        Manager& manager = MakeManager<Manager>(stage);
        stage.Frames(3);
        rewardedLoads = adnet::RewardedVideo::Instance()->OnAdLoaded.Subscribe(
            [this](const adnet::AdEvent&) { ++rewardedLoaded; });
        return manager;
    }

    // Must stay above the stage, whose initialiser reads this object's root: members are built in
    // the order they are declared.
    test::AdAssets ads{"managers"};
    test::Stage stage{test::AssetsAt(ads.Root())};
    adnet::Subscription rewardedLoads;
    int rewardedLoaded = 0;
};

// With both networks ready the secondary's clip wins, and the manager uses the moment to ask for a
// new primary interstitial and rewarded video. With only the primary ready its still is shown and
// nothing is requested. With neither, nothing shows and nothing is requested.
TEST_F(AdManagers, TheScreensInterstitialPrefersTheSecondaryNetwork) {
    struct Case {
        const char* what;
        bool secondary, primary;
        std::string shown;
        bool newPrimaryRequest;
    } cases[] = {
        {"both ready", true, true, "Clip", true},
        {"only the primary", false, true, "Still", false},
        {"neither", false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::AdAssets scripted("screens");
        scripted.Placement("video")["fillRate"] = c.secondary ? 1 : 0;
        scripted.Unit("inter")["fillRate"] = c.primary ? 1 : 0;
        scripted.Write();
        // A fresh stage per case, so that no loaded ad carries over from the case before.
        test::Stage own(test::AssetsAt(scripted.Root()));
        AdsManager& manager = MakeManager<AdsManager>(own);
        own.Frames(3);
        int reloads = 0;
        // Subscribed after the three starting frames, so the first load of the rewarded video is
        // not counted. The counter is declared before the subscription that refers to it and
        // therefore outlives it.
        auto counting = adnet::RewardedVideo::Instance()->OnAdLoaded.Subscribe([&](const adnet::AdEvent&) { ++reloads; });
        // A new request puts another object behind the pointer, so comparing pointers tells
        // whether one was made.
        const auto before = manager.interstitial;
        manager.ShowInterstitialVidnetAd();
        EXPECT_EQ(FullScreenHeadline(), c.shown);
        EXPECT_EQ(manager.interstitial != before, c.newPrimaryRequest);
        own.Frames(2);
        EXPECT_EQ(reloads, c.newPrimaryRequest ? 1 : 0) << "the rewarded video is reloaded with the new request";
        // The shown interstitial stays in place after closing but is used up: same object, no
        // longer loaded.
        if (c.shown == "Still") {
            CloseAfter(own, 0.1);
            EXPECT_EQ(manager.interstitial, before) << "no new interstitial is asked for";
            EXPECT_FALSE(manager.interstitial->IsLoaded());
        }
    }
}

// The second scene brings its own AdsManager, as returning to the menu does. After two frames only
// the first one may be left, still registered. The secondary network never fills here, so the
// "Still" at the end has to be the primary interstitial.
TEST_F(AdManagers, AdsManagerOutlivesSceneLoadsAndTheMenuCopyStandsDown) {
    AdsManager& manager = Start<AdsManager>(false, true);
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    roots.push_back(std::make_unique<engine::SceneObject>("AdsManager"));
    roots.back()->AddComponent<AdsManager>();
    stage.LoadBuilt("Menu", 0, std::move(roots));
    stage.Frames(2);
    EXPECT_EQ(&AdsManager::Instance(), &manager);
    EXPECT_EQ(engine::SceneObject::FindAll<AdsManager>().size(), 1u);
    manager.ShowInterstitialVidnetAd();
    EXPECT_EQ(FullScreenHeadline(), "Still") << "its interstitial came along";
}

// A new interstitial is requested and given two frames to load before the second show, so the
// empty screen comes from the interval between ads and not from a missing ad. After 60 more
// seconds the same call shows one without a further request from the test.
TEST_F(AdManagers, PausingTwiceInARowShowsOneInterstitial) {
    AdsManager& manager = Start<AdsManager>(false, true);
    manager.RequestInterstitial();  // a button asks for a new one
    stage.Frames(2);
    manager.ShowInterstitialVidnetAd();
    ASSERT_EQ(FullScreenHeadline(), "Still");
    CloseAfter(stage, 0.1);
    manager.RequestInterstitial();
    stage.Frames(2);
    manager.ShowInterstitialVidnetAd();
    EXPECT_EQ(FullScreenHeadline(), "") << "within the interval after the last one closed";
    stage.RunFor(60.0);
    manager.ShowInterstitialVidnetAd();
    EXPECT_EQ(FullScreenHeadline(), "Still");
}

/// What shows after a rewarded video of the secondary network watched for `watched` seconds.
template <typename Manager>
std::string AfterRewardedVideo(const test::AdAssets& ads, double watched) {
    // Returns what comes up after the clip, not the clip itself: CloseAfter checks that the screen
    // is empty once the clip closes, then runs one more frame in which a follow-up ad can appear.
    test::Stage own(test::AssetsAt(ads.Root()));
    Manager& manager = MakeManager<Manager>(own);
    own.Frames(3);
    manager.ShowRewVideo();
    EXPECT_EQ(FullScreenHeadline(), "Clip");
    CloseAfter(own, watched);
    return FullScreenHeadline();
}

// Closing after 1.2 seconds counts as skipped, after 2.2 seconds as finished. Only the skip in
// AdsManager leads to "Still"; AdManager shows nothing after the same skip.
TEST_F(AdManagers, ASkippedRewardedVideoIsFollowedByThePrimaryInterstitialInAdsManagerOnly) {
    EXPECT_EQ(AfterRewardedVideo<AdsManager>(ads, 1.2), "Still");
    EXPECT_EQ(AfterRewardedVideo<AdsManager>(ads, 2.2), "") << "a finished video is followed by nothing";
    EXPECT_EQ(AfterRewardedVideo<AdManager>(ads, 1.2), "");
}

// The primary interstitial never fills, while the secondary keeps the rate the assets give it. The
// same call then yields "Clip" from AdManager and an empty screen from AdsManager. The two
// managers are separate types, hence the repeated branches.
TEST_F(AdManagers, ThePrimaryFirstInterstitialFallsBackToTheSecondaryInAdManagerOnly) {
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "AdManager" : "AdsManager");
        test::AdAssets scripted("primary-first");
        scripted.Unit("inter")["fillRate"] = 0;
        scripted.Write();
        test::Stage own(test::AssetsAt(scripted.Root()));
        if (plain) {
            AdManager& manager = MakeManager<AdManager>(own);
            own.Frames(3);
            manager.ShowInterstitialPrimary();
        } else {
            AdsManager& manager = MakeManager<AdsManager>(own);
            own.Frames(3);
            manager.ShowInterstitialPrimary();
        }
        EXPECT_EQ(FullScreenHeadline(), plain ? "Clip" : "");
    }
}

TEST_F(AdManagers, AdManagerLogsItsEventsAndAsksForANewInterstitialWhenOneFails) {
    ads.Unit("rewarded")["fillRate"] = 0;
    ads.Write();
    AdManager& manager = MakeManager<AdManager>(stage);
    // Replaced before the first frame, so the very first request goes out with the unknown id.
    // Within four frames at least two failures are logged, which shows that a failure leads to
    // another request.
    manager.AndroidInstID = "nope";
    stage.Frames(4);
    EXPECT_EQ(stage.Log().Count("HandleRewardBasedVideoFailedToLoad event received with message: no fill"), 1);
    EXPECT_GE(stage.Log().Count("HandleInterstitialFailedToLoad event received with message: unknown ad unit id 'nope'"), 2)
        << "each failure asks again";

    // No request is made by hand: the manager's own retry picks up the corrected id and loads.
    manager.AndroidInstID = "inter";
    stage.Frames(2);
    EXPECT_EQ(stage.Log().Count("HandleInterstitialLoaded event received"), 1);
    manager.ShowInterstitialPrimary();
    stage.Frames(1);
    EXPECT_EQ(stage.Log().Count("HandleInterstitialOpened event received"), 1);
    CloseAfter(stage, 0.1);
    EXPECT_EQ(stage.Log().Count("HandleInterstitialClosed event received"), 1);
    // Gives the interstitial requested on closing its frame to load; the count of 2 is the first
    // load plus this one.
    stage.Frames(1);
    EXPECT_EQ(stage.Log().Count("HandleInterstitialLoaded event received"), 2) << "closing asks for the next one";

    manager.RequestBanner();
    stage.Frames(1);
    EXPECT_EQ(stage.Log().Count("HandleAdLoaded event received"), 1);
    // This id exists but belongs to another kind of ad, so the refusal names the mismatch rather
    // than an unknown id.
    manager.AndroidBannerID = "inter";
    manager.RequestBanner();
    stage.Frames(1);
    EXPECT_EQ(stage.Log().Count("HandleFailedToReceiveAd event received with message: ad unit 'inter' serves "
                                "interstitial ads, not banner"),
              1);
}

// Hiding with no banner up must be harmless and leave the pointer null. A banner asked for while
// another is up replaces it, and hiding removes both the pointer and the scene object.
TEST_F(AdManagers, BannersComeAndGoAndHidingNoneDoesNothing) {
    AdsManager& manager = Start<AdsManager>(true, true);
    manager.HideBanner();
    EXPECT_EQ(manager.bannerView, nullptr);
    manager.RequestBanner();
    stage.Frames(1);
    ASSERT_TRUE(manager.bannerView && manager.bannerView->IsVisible());
    // The first banner is still up at this point. Two frames later a single canvas must remain, so
    // the old one was destroyed and not merely covered.
    manager.ShowBanner();
    stage.Frames(2);
    EXPECT_EQ(engine::SceneObject::FindAll<engine::Canvas>().size(), 1u) << "one banner on screen, the replaced one gone";
    manager.HideBanner();
    stage.Frames(1);
    EXPECT_EQ(manager.bannerView, nullptr);
    EXPECT_EQ(engine::SceneObject::Find("House banner"), nullptr);
}

// The text starts at "0" and shows which way the result went: "100" after a finished video, "111"
// after a skipped one, unchanged when no video was ready.
TEST_F(AdManagers, VidnetAdShowsItsPlacementsAndSetsCoinsFromTheResult) {
    struct Case {
        const char* what;
        double fill;
        double watched;  // < 0: not shown
        const char* coins;
        const char* line;
    } cases[] = {
        {"not ready", 0, -1, "0", "Ads not ready for placement 'rewardedVideo'"},
        {"finished", 1, 2.2, "100", "Video completed - Offer a reward to the player"},
        {"skipped", 1, 1.2, "111", "Video was skipped - Do NOT reward the player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::AdAssets scripted("vidnet");
        scripted.Placement("rewardedVideo")["fillRate"] = c.fill;
        scripted.Placement("video")["fillRate"] = c.fill;
        scripted.Write();
        test::Stage own(test::AssetsAt(scripted.Root()));
        engine::SceneObject& object = own.Create("Coins");
        engine::Text& coins = object.AddComponent<engine::Text>();
        coins.text = "0";
        VidnetAd& vidnet = object.AddComponent<VidnetAd>();
        vidnet.VidnetAdAppIdAndroid = "game";
        vidnet.Coins = &coins;
        own.Frames(3);
        vidnet.ShowRewardedAd();
        // A negative time marks the case in which nothing came up, so there is nothing to close.
        if (c.watched >= 0) CloseAfter(own, c.watched);
        EXPECT_EQ(coins.text, c.coins);
        EXPECT_EQ(own.Log().Count(c.line), 1);
        // Both placements have a fill rate of 0 in this case, so the default one must report that
        // it is not ready too, with a message of its own.
        if (c.fill == 0) {
            vidnet.ShowadInst();
            EXPECT_EQ(own.Log().Count("Ads not ready for default placement"), 1);
        }
    }
}

}  // namespace
}  // namespace game
