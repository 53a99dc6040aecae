// The command line of the program.

#include <gtest/gtest.h>

#include "app/options.h"

namespace {

// Hands argument lists straight to ParseOptions and checks what comes back, so the command line is
// tested without starting the program. An accepted list leaves the error text empty and a refused
// one explains itself there, so a test looks at the error before it trusts the options. Two of the
// tests pass the parsed options on to FrameRateCap and UsesPlayerPreferences, which ties those
// decisions to the arguments a player types. The larger tests are tables with one argument list in
// each row, and a new rule is best added as a row.
TEST(OptionsTest, ValidCommandLines) {
    app::ParsedOptions parsed = app::ParseOptions({"--headless", "--scene", "GameScene-1", "--frames", "300"});
    // ASSERT rather than EXPECT: after a refusal the option values mean nothing, so the test stops
    // before comparing them.
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(parsed.options.scene, "GameScene-1");
    EXPECT_EQ(parsed.options.frames, 300);
    EXPECT_FALSE(parsed.options.noAds);

    // The result is replaced as a whole, so what the first list set cannot carry over into the
    // checks that follow.
    parsed = app::ParseOptions({"--headless", "--no-ads"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.noAds);

    parsed = app::ParseOptions({"--window", "800x600", "--max-fps", "30", "--render-scale", "0.75"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FLOAT_EQ(parsed.options.renderScale, 0.75f);
    EXPECT_EQ(parsed.options.windowWidth, 800);
    EXPECT_EQ(parsed.options.windowHeight, 600);
}

TEST(OptionsTest, BadCommandLinesAreRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> arguments;
        // Only a part of the message, so the wording around it may change without breaking the
        // row.
        const char* fragment;
    };
    // The rows cover missing values, malformed or out-of-range ones, paths that are not there, and
    // options that exclude each other. For --render-scale, 0.1 and 1.5 lie on either side of the
    // range 0.25 to 1. The nan row matters because nan compares false with both bounds, so a test
    // for "too small or too large" alone would let it pass.
    const Case cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "nope"}, "nope"},
        {{"--frames", "-3"}, "-3"},
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"--window", "800"}, "--window"},
        {{"--window", "0x600"}, "--window"},
        {{"--headless", "--fullscreen"}, "--fullscreen needs a window"},
        {{"--screenshot", "shot.txt"}, "--screenshot"},
        {{"--scene"}, "--scene"},
        {{"--scene", ""}, "--scene needs a scene name from the build list, not an empty one"},
        {{"--assets"}, "--assets"},
        {{"--assets", "/nonexistent-folder"}, "--assets: no folder '/nonexistent-folder'"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--record", "/nonexistent-folder/run.rec"}, "--record: no folder '/nonexistent-folder'"},
        {{"--replay", "/nonexistent-folder/run.rec"}, "--replay: no recording"},
        {{"--record", "a.rec", "--replay", "/dev/null"}, "--replay: no recording"},
        {{"--replay", FPS_FIXTURE_DIR "/recordings/bad_frame.rec", "--seed", "3"}, "--seed, --scene, --no-ads and --show-fps cannot be added"},
        {{"--render-scale", "0.1"}, "--render-scale needs a fraction of the window from 0.25 to 1, not '0.1'"},
        {{"--render-scale", "1.5"}, "not '1.5'"},
        {{"--render-scale", "nan"}, "not 'nan'"},
        {{"--render-scale", "0.5x"}, "not '0.5x'"},
        {{"--headless", "--render-scale", "0.5"}, "--render-scale needs a window"},
        {{"--headless", "--bare-window"}, "--bare-window needs a window"},
        {{"--bare-window", "--scene", "GameScene-1"}, "--bare-window only clears the screen"},
        {{"--bare-window", "--timedemo"}, "--bare-window only clears the screen"},
    };
    for (const Case& c : cases) {
        const app::ParsedOptions parsed = app::ParseOptions(c.arguments);
        // A list accepted by mistake has an empty error, in which no fragment is found, so that
        // fails here too. front() needs at least one argument in each row.
        EXPECT_NE(parsed.error.find(c.fragment), std::string::npos) << c.arguments.front() << ": " << parsed.error;
    }
}

TEST(OptionsTest, TimedDemoRunsTheFirstGameSceneUnlessOneIsNamed) {
    app::ParsedOptions parsed = app::ParseOptions({"--timedemo"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.timedemo);
    // No --scene was given, so the parser itself must have filled in the name.
    EXPECT_EQ(parsed.options.scene, "GameScene-1");
    parsed = app::ParseOptions({"--timedemo", "--scene", "GameScene-2", "--headless"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.scene, "GameScene-2");
}

// Regression: --no-vsync and --max-fps 0 were still held to 60 frames a second.
TEST(OptionsTest, FrameRateCapFollowsWhatWasAskedFor) {
    struct Case {
        std::vector<std::string> arguments;
        bool vsyncWanted;  // at start, from the command line or the stored choice, or since on the options screen
        // Whether vsync is in force, as distinct from wanted: the two differ when it was asked for
        // and refused.
        bool vsyncOn;
        // In frames per second, where 0 stands for no cap.
        int cap;
    };
    // Read together, the rows give an order of precedence. A timed demo or a screenshot run is
    // uncapped, even with --max-fps 30. Next, an explicit --max-fps holds, including 0, and also
    // while vsync is on. Failing both, the cap is 60 if vsync is wanted but off, and 0 otherwise.
    // The row with --no-vsync and a cap of 60 shows that the wanted state passed in decides, not
    // the flag.
    const Case cases[] = {
        {{}, true, true, 0},                                // vsync paces the frames
        {{}, true, false, 60},                              // vsync asked for but refused
        {{}, false, false, 0},                              // turned off on the options screen: uncapped
        {{"--no-vsync"}, false, false, 0},                  // no vsync asked for: uncapped
        {{"--no-vsync"}, true, false, 60},                  // turned on since, and refused
        {{"--max-fps", "0"}, true, false, 0},               // an explicit 0 is no cap
        {{"--no-vsync", "--max-fps", "0"}, false, false, 0},
        {{"--max-fps", "144"}, true, false, 144},
        {{"--max-fps", "30"}, true, true, 30},
        {{"--timedemo", "--max-fps", "30"}, true, false, 0},  // a timed demo is never held back
        {{"--screenshot", "a.png"}, true, false, 0},
    };
    for (const Case& c : cases) {
        const app::ParsedOptions parsed = app::ParseOptions(c.arguments);
        ASSERT_EQ(parsed.error, "");
        // Several rows share the same arguments, so the trace adds both vsync states to tell them
        // apart.
        SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.vsyncWanted ? " vsync wanted" : " vsync not wanted") +
                     (c.vsyncOn ? ", on" : ", off"));
        EXPECT_EQ(app::FrameRateCap(parsed.options, c.vsyncWanted, c.vsyncOn), c.cap);
    }
}

// Guards against a timed demo, a replay or a test scene reading or booking into the player's store.
TEST(OptionsTest, OnlyAPlayersOwnRunUsesThePlayersPreferences) {
    struct Case {
        std::vector<std::string> arguments;
        // Passed to UsesPlayerPreferences beside the options; the table sets it for the rows that
        // name Stress.
        bool testScene;
        bool players;
    };
    // Naming a scene or playing by --autoplay still counts as the player's run. A test scene, a
    // timed demo or a replay each rules it out alone.
    const Case cases[] = {
        {{}, false, true},
        {{"--scene", "GameScene-2"}, false, true},
        {{"--autoplay"}, false, true},
        {{"--scene", "Stress"}, true, false},
        {{"--timedemo"}, false, false},
        {{"--timedemo", "--scene", "Stress"}, true, false},
        {{"--replay", std::string(FPS_ASSET_DIR) + "/build.json"}, false, false},  // any file that exists
    };
    for (const Case& c : cases) {
        const app::ParsedOptions parsed = app::ParseOptions(c.arguments);
        ASSERT_EQ(parsed.error, "");
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(app::UsesPlayerPreferences(parsed.options, c.testScene), c.players);
    }
}

}  // namespace
