// The command line of the program.

#include <gtest/gtest.h>

#include "app/options.h"

namespace {

TEST(OptionsTest, ValidCommandLines) {
    app::ParsedOptions parsed = app::ParseOptions({"--headless", "--scene", "GameScene-1", "--frames", "300"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(parsed.options.scene, "GameScene-1");
    EXPECT_EQ(parsed.options.frames, 300);
    EXPECT_FALSE(parsed.options.noAds);

    parsed = app::ParseOptions({"--headless", "--no-ads"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.noAds);

    parsed = app::ParseOptions({"--window", "800x600", "--max-fps", "30"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.windowWidth, 800);
    EXPECT_EQ(parsed.options.windowHeight, 600);
}

TEST(OptionsTest, BadCommandLinesAreRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> arguments;
        const char* fragment;
    };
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
    };
    for (const Case& c : cases) {
        const app::ParsedOptions parsed = app::ParseOptions(c.arguments);
        EXPECT_NE(parsed.error.find(c.fragment), std::string::npos) << c.arguments.front() << ": " << parsed.error;
    }
}

}  // namespace
