// The house ad networks through their public header: when events arrive, why loads
// fail, what a full-screen ad does to input and audio, videos and their results,
// banners, pacing and the switch that turns ads off.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "ad_assets.h"
#include "adnet/ad_control.h"
#include "adnet/full_screen_ad.h"
#include "adnet/house.h"
#include "engine/ui/image.h"
#include "engine/core/input_feed.h"
#include "platform/ads.h"
#include "stage.h"

namespace {

using engine::Input;
using engine::InputFeed;
using engine::Vec2;

// Gives each test a fresh asset directory, an engine stage reading from it, and lists that collect
// the events of the signals passed to Record. Tests that need several catalogues or a fresh engine
// per case build their own AdAssets and Stage inside the test.
class HouseNetworks : public ::testing::Test {
protected:
    // Both settings are changed through static calls, not through a fixture member, so they are
    // put back here, even when an ASSERT ended the test early.
    void TearDown() override {
        engine::Application::SetUrlOpener({});
        adnet::AdSettings::SetSwitchedOff(false);
    }

    /// Records every event of `signal` as "name" or "name: message".
    void Record(adnet::AdSignal& signal, const std::string& name) {
        // The callback writes into this fixture, and each event adds one entry to each of the
        // three lists. Clear the lists a test indexes before it starts another case.
        subscriptions.push_back(signal.Subscribe([this, name](const adnet::AdEvent& event) {
            seen.push_back(event.message.empty() ? name : name + ": " + event.message);
            frames.push_back(engine::Time::FrameCount());
            threads.push_back(std::this_thread::get_id());
        }));
    }

    // Subscribes before the caller can ask for a load, so no event is missed. The unit id is not
    // checked here, which lets tests pass unknown or mismatched ones.
    std::shared_ptr<adnet::Interstitial> Interstitial(const std::string& unit = "inter") {
        adnet::PrimaryNetwork::Initialize("app");
        auto ad = adnet::Interstitial::Create(unit);
        Record(ad->OnAdLoaded, "loaded");
        Record(ad->OnAdFailedToLoad, "failed");
        Record(ad->OnAdOpening, "opening");
        Record(ad->OnAdClosed, "closed");
        Record(ad->OnAdLeavingApplication, "left");
        return ad;
    }

    std::shared_ptr<adnet::Interstitial> LoadedInterstitial() {
        auto ad = Interstitial();
        ad->LoadAd({});
        // The standard catalogue has latency 0, whose result arrives at the start of the next
        // frame, so one frame is enough.
        stage.Frames(1);
        EXPECT_TRUE(ad->IsLoaded());
        return ad;
    }

    /// The window pixel at the middle of a widget of the ad's own.
    static Vec2 CentreOf(const char* name) {
        engine::SceneObject* object = engine::SceneObject::Find(name);
        // EXPECT does not stop the helper, hence the separate null check; it returns a point
        // outside the window, so a following click lands on nothing.
        EXPECT_NE(object, nullptr) << name;
        if (!object) return Vec2{-1.0f};
        const auto corners = object->GetComponent<engine::RectTransform>()->ScreenCorners();
        // Corners 0 and 2 are diagonally opposite: (0, 0) and (1280, 50) give (640, 25).
        return (corners[0] + corners[2]) * 0.5f;
    }

    // Press and release go into separate frames, so one click advances the stage by two frames.
    // Tests that count frames have to allow for that.
    void ClickAt(Vec2 pixel) {
        InputFeed::MouseMoveEvent(pixel);
        InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
        stage.Frames(1);
        InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
        stage.Frames(1);
    }

    // The order of these members matters: the stage is built from the directory of `ads`, and
    // members are destroyed in reverse, so the stage is gone before its files are deleted.
    test::AdAssets ads{"house"};
    test::Stage stage{test::AssetsAt(ads.Root())};
    // Declared after the stage, so the subscriptions are released while the engine still exists.
    std::vector<adnet::Subscription> subscriptions;
    std::vector<std::string> seen;
    std::vector<uint64_t> frames;
    std::vector<std::thread::id> threads;
};

TEST_F(HouseNetworks, LoadResultsArriveOnTheMainThreadAtTheStartOfTheFrameTheirLatencyEnds) {
    struct Case {
        double latency;
        // Latency times 60, but at least one frame: 0.25 s gives 15 and 0.5 s gives 30, while 0
        // still waits for the next frame.
        uint64_t framesLater;  // with 1/60 s frames
    } cases[] = {{0.0, 1}, {0.25, 15}, {0.5, 30}};
    ads.Unit("inter")["latency"] = 0.0;
    ads.Write();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latency);
        test::AdAssets scripted("latency");
        scripted.Unit("inter")["latency"] = c.latency;
        scripted.Write();
        // From here on this stage's engine is the current one, so the ad below loads from the
        // scripted catalogue rather than the fixture's.
        test::Stage own(test::AssetsAt(scripted.Root()));
        seen.clear();
        frames.clear();
        auto ad = Interstitial();
        // Moves the frame count off its starting value, so the check below measures the distance
        // from the request and not an absolute frame.
        own.Frames(3);
        const uint64_t asked = engine::Time::FrameCount();
        ad->LoadAd({});
        EXPECT_TRUE(seen.empty()) << "never inside the caller's call";
        EXPECT_FALSE(ad->IsLoaded());
        // The two extra frames would expose a second delivery, as the list must hold exactly one
        // event.
        own.Frames(static_cast<int>(c.framesLater) + 2);
        ASSERT_EQ(seen, std::vector<std::string>{"loaded"});
        EXPECT_EQ(frames[0], asked + c.framesLater);
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        EXPECT_TRUE(ad->IsLoaded());
    }
}

// Guards against the networks' state outliving its engine or being shared by two.
TEST_F(HouseNetworks, EachEngineKeepsItsOwnAdState) {
    // This load is requested but the outer stage runs no frame yet, so it stays pending throughout
    // the inner block.
    auto outer = Interstitial();
    outer->LoadAd({});
    {
        test::Stage inner(test::AssetsAt(ads.Root()));
        EXPECT_EQ(adnet::House::PendingCount(), 0);
        EXPECT_TRUE(adnet::House::PrimaryAppId().empty());
        adnet::PrimaryNetwork::Initialize("app");
        // This ad is deliberately not recorded: anything that turns up in `seen` during the inner
        // run could only come from the outer load.
        adnet::Interstitial::Create("inter")->LoadAd({});
        inner.RunFor(2.0);
        EXPECT_TRUE(seen.empty()) << "the outer engine's load is not delivered in the inner one's frames";
    }
    // The inner stage has been destroyed, so these calls reach the outer engine again, with its
    // one load still waiting.
    EXPECT_EQ(adnet::House::PendingCount(), 1);
    stage.RunFor(2.0);
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
    {
        // Made after the outer engine has initialized its network and finished a load, so state
        // carried over from it would show here.
        test::Stage after(test::AssetsAt(ads.Root()));
        EXPECT_FALSE(adnet::House::PrimaryInitialized()) << "an engine made after another one went starts afresh";
        EXPECT_EQ(adnet::House::PendingCount(), 0);
    }
}

TEST_F(HouseNetworks, FailedLoadsSayWhy) {
    struct Case {
        const char* what;
        // Breaks the assets in one particular way. It may edit the catalogue in memory or
        // overwrite a file on disk.
        std::function<void(test::AdAssets&)> script;
        const char* unit;
        const char* message;
    } cases[] = {
        {"unknown unit", [](test::AdAssets&) {}, "nope", "unknown ad unit id 'nope'"},
        {"wrong format", [](test::AdAssets&) {}, "banner", "ad unit 'banner' serves banner ads, not interstitial"},
        {"no fill", [](test::AdAssets& a) { a.Unit("inter")["fillRate"] = 0; }, "inter", "no fill"},
        {"no creative", [](test::AdAssets& a) { a.Catalogue()["creatives"].erase(0); }, "inter",
         "empty catalogue: no interstitial creatives"},
        {"damaged picture", [](test::AdAssets& a) { a.WriteFile("ads/still.png", "\x89PNG not really"); }, "inter",
         "damaged file: "},
        {"hostile picture",
         [](test::AdAssets& a) {
             // Copies a prepared file over the picture, so the decoder meets a PNG with a crafted
             // structure and not merely a broken start.
             std::ifstream in(FPS_HOSTILE_DIR "/texture_png_null_offset.png", std::ios::binary);
             a.WriteFile("ads/still.png", std::string(std::istreambuf_iterator<char>(in), {}));
         },
         "inter", "damaged file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::AdAssets scripted("fail");
        // Runs before Write, because catalogue edits reach the disk only there, and before the
        // stage is made.
        c.script(scripted);
        scripted.Write();
        test::Stage own(test::AssetsAt(scripted.Root()));
        seen.clear();
        auto ad = Interstitial(c.unit);
        ad->LoadAd({});
        own.Frames(2);
        ASSERT_EQ(seen.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It lets the damaged-file messages continue with details the test does not fix.
        EXPECT_EQ(seen[0].rfind(std::string("failed: ") + c.message, 0), 0u) << seen[0];
        EXPECT_FALSE(ad->IsLoaded());
    }
}

// A load asked for as the game starts must leave the worker idle while its first frame draws.
TEST_F(HouseNetworks, ALoadReadsItsPicturesOnlyOnceAFrameHasBeenDrawnSinceItWasAskedFor) {
    test::AdAssets slow("deferred");
    // A full second of latency leaves time to swap the picture after the request and before the
    // result is due.
    slow.Unit("inter")["latency"] = 1.0;
    slow.Write();
    test::Stage own(test::AssetsAt(slow.Root()));
    auto ad = Interstitial();
    ad->LoadAd({});
    own.Frames(1);
    // Time enough for a worker that had started to read the sound picture; it has not:
    // the picture damaged now is the one the load checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The picture was sound when the load was requested, so the failure below shows that it was
    // read only after this point.
    slow.WriteFile("ads/still.png", "\x89PNG not really");
    // Well past the 1 s latency, so the result has certainly been due.
    own.RunFor(2.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("failed: damaged file: ", 0), 0u) << seen[0];
}

TEST_F(HouseNetworks, ADamagedCatalogueFailsEveryLoadWithItsFaultAndTheGameRuns) {
    // Read to its end while the case table is built; the text is then kept as a string for the
    // loop.
    std::ifstream hostile(FPS_HOSTILE_DIR "/scene_number_overflow_terminate.json", std::ios::binary);
    struct Case {
        const char* what;
        std::string text;
        const char* names;
    } cases[] = {
        {"malformed", "{ \"creatives\": [ ", "ads/catalogue.json: malformed JSON at line 1"},
        {"number overflow", std::string(std::istreambuf_iterator<char>(hostile), {}), "ads/catalogue.json: "},
        {"fill rate", R"({"primary": {"adUnits": [{"id": "inter", "format": "interstitial", "fillRate": 2}]}})",
         "ads/catalogue.json: /primary/adUnits/0/fillRate: expected a number from 0 to 1"},
        {"address", R"({"creatives": [{"id": "x", "kind": "banner", "pictures": ["ads/still.png"], "url": "ftp://x"}]})",
         "ads/catalogue.json: /creatives/0/url: expected an http:// or https:// address"},
        {"path", R"({"creatives": [{"id": "x", "kind": "banner", "pictures": ["../secret.png"]}]})",
         "ads/catalogue.json: /creatives/0/pictures/0: expected a .png path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::AdAssets scripted("damaged");
        // Replaces the standard catalogue that the constructor has already written.
        scripted.WriteText(c.text);
        test::Stage own(test::AssetsAt(scripted.Root()));
        seen.clear();
        auto interstitial = Interstitial();
        interstitial->LoadAd({});
        adnet::RewardedVideo::Instance()->LoadAd({}, "rewarded");
        adnet::VideoNetwork::Initialize("game");
        // A whole second, so that repeated attempts would have time to add events or log lines.
        own.Frames(60);
        // Only the interstitial is recorded; the rewarded video's load fails too but adds nothing
        // here.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].find(std::string("failed: damaged catalogue: ") + c.names), std::string::npos) << seen[0];
        EXPECT_FALSE(adnet::VideoNetwork::IsReady());
        // Cuts the event text from "ads/" on, leaving the fault as the log should word it. A count
        // of 1 means that three users of the catalogue, the two ads and the video network, produce
        // a single warning.
        EXPECT_EQ(own.Log().Count("Ad catalogue refused; no ads will load: " + seen[0].substr(seen[0].find("ads/"))), 1);
    }
}

TEST_F(HouseNetworks, AFullScreenAdHoldsInputAndPausesAudioUntilItsCloseButtonIsClicked) {
    // Closing must restore the earlier audio state, not simply unpause, so both starting states
    // are tried.
    for (bool audioPausedBefore : {false, true}) {
        SCOPED_TRACE(audioPausedBefore);
        seen.clear();
        engine::AudioSystem::SetPaused(audioPausedBefore);
        // A button of the game under the ad: a click through the ad must not reach it.
        engine::SceneObject& canvas = stage.Create("Game UI");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::Image>();
        int clicksUnder = 0;
        // The callback refers to a local counter, so the canvas has to be destroyed before this
        // pass of the loop ends, as it is below.
        canvas.AddComponent<adnet::AdControl>().onClick = [&] { ++clicksUnder; };
        auto ad = LoadedInterstitial();
        ad->Show();
        stage.Frames(1);
        EXPECT_TRUE(Input::IsHeld());
        EXPECT_TRUE(engine::AudioSystem::IsPaused());
        // The key goes down while the ad is up and stays down past its closing, to show that it is
        // hidden at first and readable again later.
        InputFeed::KeyEvent(engine::Key::W, true);
        stage.Frames(1);
        EXPECT_FALSE(Input::GetKey(engine::Key::W)) << "game input is held back";
        // The release happens in the second of the click's two frames; input is expected to stay
        // held through that frame and to be free in the next.
        ClickAt(CentreOf("CloseButton"));
        EXPECT_FALSE(adnet::FullScreenAd::Showing());
        EXPECT_EQ(engine::AudioSystem::IsPaused(), audioPausedBefore);
        EXPECT_TRUE(Input::IsHeld()) << "the closing click is the ad's, not the game's";
        stage.Frames(1);
        EXPECT_FALSE(Input::IsHeld());
        EXPECT_TRUE(Input::GetKey(engine::Key::W)) << "held keys read again once the ad is gone";
        EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
        EXPECT_EQ(clicksUnder, 0);
        // Released so that the second pass does not begin with the key already down.
        InputFeed::KeyEvent(engine::Key::W, false);
        engine::Destroy(canvas);
        // Gives the destroyed canvas a frame to go away before the next pass creates another with
        // the same name.
        stage.Frames(1);
        // Without this, the pause after a closed interstitial would keep the second pass's ad from
        // reporting itself loaded.
        adnet::AdSettings::SetInterstitialInterval(0.0);
    }
}

TEST_F(HouseNetworks, ClickingTheCreativeOpensItsAddressAndTellsTheGameThePlayerLeft) {
    std::vector<std::string> opened;
    // The opener replaces the real one, so no browser starts; it refers to a local list and is
    // taken out again in TearDown.
    engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    auto ad = LoadedInterstitial();
    ad->Show();
    stage.Frames(1);
    ClickAt(CentreOf("Creative"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/still"});
    EXPECT_TRUE(adnet::FullScreenAd::Showing()) << "the ad stays up until closed";
    // The address has been opened by now, while the event is only checked after one more frame. No
    // "closed" may appear, as the ad is still up.
    stage.Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "left"}));
}

TEST_F(HouseNetworks, ARewardedVideoRewardsOnlyWhenWatchedToItsEnd) {
    struct Case {
        // The two cases lie on either side of the clip's 2 s length, and both lie past the first
        // second, when closing becomes possible.
        double closeAt;  // seconds after it opened; the clip plays 2 s, closable after 1 s
        std::vector<std::string> events;
    } cases[] = {
        {1.2, {"loaded", "opening", "started", "closed"}},
        {2.2, {"loaded", "opening", "started", "rewarded", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeAt);
        // A fresh engine for each case, so the first video's state cannot affect the second.
        test::Stage own(test::AssetsAt(ads.Root()));
        seen.clear();
        adnet::PrimaryNetwork::Initialize("app");
        auto video = adnet::RewardedVideo::Instance();
        Record(video->OnAdLoaded, "loaded");
        Record(video->OnAdOpening, "opening");
        Record(video->OnAdStarted, "started");
        Record(video->OnAdRewarded, "rewarded");
        Record(video->OnAdClosed, "closed");
        video->LoadAd({}, "rewarded");
        own.Frames(1);
        video->Show();
        own.RunFor(0.5);
        // 0.5 s is before the catalogue's closeAfter of 1 s, so the press must be refused and the
        // countdown still be running.
        EXPECT_FALSE(adnet::FullScreenAd::PressClose()) << "no close button in the first second";
        EXPECT_GT(adnet::FullScreenAd::CloseCountdown(), 0.0f);
        // Half a second has already passed: 0.5 + 0.7 = 1.2 s in the first case, 0.5 + 1.7 = 2.2 s
        // in the second.
        own.RunFor(c.closeAt - 0.5);
        EXPECT_TRUE(adnet::FullScreenAd::PressClose());
        // Events are delivered in a frame, so the closing one needs another frame before the list
        // is compared.
        own.Frames(1);
        EXPECT_EQ(seen, c.events);
        EXPECT_FALSE(video->IsLoaded()) << "one show per load";
    }
}

// A loaded video waits as its PNG bytes and is decoded while it plays: each frame must
// still come up in its turn, and nothing (no white box) shows before the first.
TEST_F(HouseNetworks, AVideoShowsEachOfItsFramesInTurn) {
    adnet::PrimaryNetwork::Initialize("app");
    auto video = adnet::RewardedVideo::Instance();
    video->LoadAd({}, "rewarded");
    stage.Frames(1);
    video->Show();
    // The picture's shade, or -1 while it has none yet (then it must be clear).
    auto shade = [] {
        // Looked up anew for every sample, since the widget may not exist yet or may have been
        // replaced.
        engine::SceneObject* creative = engine::SceneObject::Find("Creative");
        const engine::Image* image = creative ? creative->GetComponent<engine::Image>() : nullptr;
        if (!image) return -2;
        // A picture without pixels is acceptable only while fully transparent. Otherwise -2 enters
        // the list of shades and fails the final comparison, as a missing widget does.
        if (!image->pixels || image->pixels->rgba.Get().empty()) return image->color.a == 0.0f ? -1 : -2;
        // The first byte is enough, because the generated pictures have one shade in all colour
        // bytes.
        return int{image->pixels->rgba.Get()[0]};
    };
    std::vector<int> shown;
    // 2 frames a second: frame0 (shade 60), frame1 (120), frame0 again. Real time passes
    // between frames so the worker has room to decode.
    for (int frame = 0; frame < 90; ++frame) {
        const int now = shade();
        // Records changes only, so 90 samples shrink to the sequence of pictures. At 60 frames a
        // second they cover 1.5 s, three pictures of half a second each, and end before the 2 s
        // clip does.
        if (now != -1 && (shown.empty() || shown.back() != now)) shown.push_back(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stage.Frames(1);
    }
    EXPECT_EQ(shown, (std::vector<int>{60, 120, 60}));
}

// The picture coming up is part of the state a replay compares: it must come up on the
// same frame however long the worker takes, here with and without time between frames.
TEST_F(HouseNetworks, AFullScreenPictureComesUpOnTheSameFrameHoweverFastTheWorker) {
    std::vector<int> firstFrames;
    // No pause gives the worker next to no real time between frames; 30 ms gives it plenty. Game
    // time advances equally in both runs.
    for (int pauseMs : {0, 30}) {
        SCOPED_TRACE(pauseMs);
        test::Stage own(test::AssetsAt(ads.Root()));
        adnet::PrimaryNetwork::Initialize("app");
        auto video = adnet::RewardedVideo::Instance();
        video->LoadAd({}, "rewarded");
        own.Frames(1);
        video->Show();
        // Stays -1 if no picture appears within the ten frames tried.
        int first = -1;
        for (int frame = 0; frame < 10 && first < 0; ++frame) {
            const engine::SceneObject* creative = engine::SceneObject::Find("Creative");
            const engine::Image* image = creative ? creative->GetComponent<engine::Image>() : nullptr;
            // Alpha above zero marks the picture as visible, as it is kept clear until it has
            // pixels.
            if (image && image->color.a > 0.0f) first = frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            own.Frames(1);
        }
        firstFrames.push_back(first);
    }
    // Needed besides the comparison below, because two runs that never showed a picture would both
    // hold -1 and count as equal.
    EXPECT_GE(firstFrames[0], 0) << "the picture never came up";
    EXPECT_EQ(firstFrames[0], firstFrames[1]);
}

TEST_F(HouseNetworks, SecondaryPlacementsReportFailedSkippedOrFinished) {
    struct Case {
        const char* placement;
        // The rewarded clip lasts 2 s, so 1.5 is too early and 2.5 is past its end. An
        // interstitial has no end to reach, so closing it after 0.1 s still counts as finished.
        double closeAt;  // < 0: shown while not ready
        adnet::ShowResult result;
    } cases[] = {
        {"rewardedVideo", 1.5, adnet::ShowResult::Skipped},
        {"rewardedVideo", 2.5, adnet::ShowResult::Finished},
        {"placementID", 0.1, adnet::ShowResult::Finished},
        {"nowhere", -1.0, adnet::ShowResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement + std::string(" ") + std::to_string(c.closeAt));
        test::Stage own(test::AssetsAt(ads.Root()));
        adnet::VideoNetwork::Initialize("game");
        // Latency is 0 for these placements, so one frame fills them.
        own.Frames(1);
        std::vector<adnet::ShowResult> results;
        adnet::VideoNetwork::Show(c.placement, [&](adnet::ShowResult r) { results.push_back(r); });
        // The unknown placement opens no ad, so there is nothing to close; its result also arrives
        // with the frame below.
        if (c.closeAt >= 0.0) {
            own.RunFor(c.closeAt);
            EXPECT_TRUE(adnet::FullScreenAd::PressClose());
            EXPECT_TRUE(results.empty()) << "results come in a later frame";
        }
        // The callback is due in this frame, exactly once for each show.
        own.Frames(1);
        EXPECT_EQ(results, std::vector<adnet::ShowResult>{c.result});
    }
}

TEST_F(HouseNetworks, AnUnknownGameIdLeavesEveryPlacementNotReady) {
    adnet::VideoNetwork::Initialize("someone-else");
    // Several frames at zero latency: a placement that was going to fill would have done so by
    // now.
    stage.Frames(5);
    EXPECT_FALSE(adnet::VideoNetwork::IsReady());
    EXPECT_FALSE(adnet::VideoNetwork::IsReady("rewardedVideo"));
    EXPECT_TRUE(stage.Log().Contains("unknown game id 'someone-else'"));
}

TEST_F(HouseNetworks, APlacementNotFilledAsksAgainAfterItsRetryTime) {
    ads.Placement("video")["fillRate"] = 0;
    // The stage already exists, but the catalogue is written before the network is first used,
    // which is early enough for the change to count.
    ads.Write();
    adnet::VideoNetwork::Initialize("game");
    stage.Frames(2);
    EXPECT_FALSE(adnet::VideoNetwork::IsReady());
    ads.Placement("video")["fillRate"] = 1;  // the catalogue was read: nothing changes
    // The placement's retryAfter is 5 s, so this span holds one retry and not a second one, which
    // would come after 10 s. With the first attempt that makes two log lines.
    stage.RunFor(5.1);
    EXPECT_EQ(stage.Log().Count("Video network: placement 'video' not filled (no fill); asking again"), 2);
}

TEST_F(HouseNetworks, AfterAnInterstitialClosesNeitherNetworkShowsAnotherForTheInterval) {
    adnet::AdSettings::SetInterstitialInterval(10.0);
    adnet::VideoNetwork::Initialize("game");
    auto ad = LoadedInterstitial();
    auto second = Interstitial();
    // Loaded before the first ad closes, so its later "not loaded" comes from the interval and not
    // from a missing load.
    second->LoadAd({});
    ad->Show();
    stage.Frames(1);
    ASSERT_TRUE(adnet::FullScreenAd::PressClose());
    stage.Frames(1);
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_FALSE(adnet::VideoNetwork::IsReady()) << "the default placement counts as an interstitial";
    EXPECT_FALSE(adnet::VideoNetwork::IsReady("placementID"));
    EXPECT_TRUE(adnet::VideoNetwork::IsReady("rewardedVideo")) << "a rewarded video is the player's choice";
    // Showing during the interval must do nothing, even though the ad has its creative.
    second->Show();
    EXPECT_FALSE(adnet::FullScreenAd::Showing());
    // With the single frame since closing, this stops just short of the 10 s interval; the next
    // 0.3 s carries it past.
    stage.RunFor(9.8);
    EXPECT_FALSE(second->IsLoaded());
    stage.RunFor(0.3);
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_TRUE(adnet::VideoNetwork::IsReady());
}

TEST_F(HouseNetworks, AdsOffTurnsEveryShowIntoNotReady) {
    for (const char* how : {"command line", "stored preference"}) {
        SCOPED_TRACE(how);
        test::Stage own(test::AssetsAt(ads.Root()));
        adnet::VideoNetwork::Initialize("game");
        auto ad = Interstitial();
        ad->LoadAd({});
        auto banner = adnet::Banner::Create("banner", adnet::AdSize::SmartBanner, adnet::AdPosition::Top);
        banner->LoadAd({});
        own.Frames(1);
        // Taken while the banner is up, so that the same object can be checked for being inactive
        // after the switch.
        engine::Ref<engine::SceneObject> strip(engine::SceneObject::Find("Strip"));
        ASSERT_TRUE(strip.Get());
        // Either switch alone has to be enough, so each pass sets just one of them.
        if (std::string(how) == "command line") adnet::AdSettings::SetSwitchedOff(true);
        else engine::Preferences::SetInt(adnet::AdSettings::kNoAdsKey, 1);
        own.Frames(1);
        EXPECT_FALSE(ad->IsLoaded());
        EXPECT_FALSE(adnet::VideoNetwork::IsReady());
        EXPECT_FALSE(banner->IsVisible());
        EXPECT_FALSE(strip->ActiveInHierarchy());
        ad->Show();
        EXPECT_FALSE(adnet::FullScreenAd::Showing());
        // Resets both, whichever was set, because the next pass must begin with ads on.
        adnet::AdSettings::SetSwitchedOff(false);
        engine::Preferences::SetInt(adnet::AdSettings::kNoAdsKey, 0);
        own.Frames(1);
        // No new LoadAd was made: switching ads off hides what is loaded but does not discard it.
        EXPECT_TRUE(ad->IsLoaded());
        EXPECT_TRUE(banner->IsVisible());
    }
}

TEST_F(HouseNetworks, ASmartBannerSpansTheTopAtAHeightSetByTheScreen) {
    adnet::PrimaryNetwork::Initialize("app");
    auto banner = adnet::Banner::Create("banner", adnet::AdSize::SmartBanner, adnet::AdPosition::Top);
    Record(banner->OnAdLoaded, "loaded");
    banner->LoadAd({});
    stage.Frames(1);
    ASSERT_TRUE(banner->IsVisible());
    struct Case {
        // Heights go by the screen's height: 320 gives 32, 720 gives 50 and 1080 gives 90.
        int width, height, expected;
    } cases[] = {{480, 320, 32}, {1280, 720, 50}, {1920, 1080, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        engine::UiSystem::SetScreenSize(c.width, c.height);
        // The banner adapts to the new size in a frame, without another load.
        stage.Frames(1);
        const auto corners = engine::SceneObject::Find("Strip")->GetComponent<engine::RectTransform>()->ScreenCorners();
        // Corner 0 is the top left and y grows downwards, so a banner at the top starts at 0 and
        // corner 2 holds its width and height.
        EXPECT_FLOAT_EQ(corners[0].x, 0.0f);
        EXPECT_FLOAT_EQ(corners[0].y, 0.0f);
        EXPECT_FLOAT_EQ(corners[2].x, static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(corners[2].y, static_cast<float>(c.expected));
    }
    std::vector<std::string> opened;
    engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    // Returns to a known size; the click helper then runs the frames itself and reads the strip's
    // position before the first of them.
    engine::UiSystem::SetScreenSize(1280, 720);
    ClickAt(CentreOf("Strip"));
    stage.Frames(1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/strip"});
    EXPECT_FALSE(Input::IsHeld()) << "a banner holds nothing back";

    // Drops the test's only handle; the strip is expected to be gone after the next frame.
    banner.reset();
    stage.Frames(1);
    EXPECT_EQ(engine::SceneObject::Find("Strip"), nullptr) << "the last handle takes it off the screen";
}

}  // namespace
