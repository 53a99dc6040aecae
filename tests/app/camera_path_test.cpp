// The timed demo's camera path: reading its file and flying through its keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/camera_path.h"
#include "app/frame_times.h"

namespace {

// Writes small JSON camera paths to the test temp folder, reads them back and checks either the
// flown poses or the exact refusal text. The stream closes within its statement, so the reader
// finds the whole file, and reopening a name replaces the old text. A separate test feeds known
// frame times to the statistics and checks the summary and its printed line.
std::filesystem::path WritePath(const std::string& name, const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(file) << text;
    return file;
}

// The camera moves 8 units along x in 4 seconds while its look turns from +z to -z. No seed is
// given, so the reader must fall back to its default.
const char* const kTwoKeys = R"({ "keys": [
    { "time": 0, "position": [0, 2, 0], "lookAt": [0, 2, 10] },
    { "time": 4, "position": [8, 2, 0], "lookAt": [8, 2, -10] } ] })";

TEST(CameraPathTest, PassesThroughEveryKeyAndHoldsStillAtTheEnds) {
    auto path = app::ReadCameraPath(WritePath("two.json", kTwoKeys));
    ASSERT_TRUE(path) << path.ErrorText();
    EXPECT_DOUBLE_EQ(path->Duration(), 4.0);
    EXPECT_EQ(path->Seed(), app::CameraPath::kDefaultSeed);
    struct Case {
        double time;
        engine::Vec3 position;
        engine::Vec3 forward;
    };
    // Times before 0 and after 4 take the end poses. At 2.0, half of the 4 seconds, the position
    // is half of 8, so x is 4. The zero forward marks a case whose direction is not compared.
    const Case cases[] = {
        {-1.0, {0, 2, 0}, {0, 0, 1}}, {0.0, {0, 2, 0}, {0, 0, 1}}, {4.0, {8, 2, 0}, {0, 0, -1}},
        {9.0, {8, 2, 0}, {0, 0, -1}}, {2.0, {4, 2, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const app::CameraPose pose = path->At(c.time);
        EXPECT_NEAR(glm::distance(pose.position, c.position), 0.0f, 1e-4f);
        if (glm::length(c.forward) == 0.0f) continue;  // half way the look turns through the side
        // Forward is the unit direction from position to lookAt: from (0, 2, 0) to (0, 2, 10) it
        // is (0, 0, 1).
        EXPECT_NEAR(glm::distance(pose.rotation * engine::kVecForward, c.forward), 0.0f, 1e-4f);
    }
}

TEST(CameraPathTest, FaultyFilesAreRefusedNamingThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The order of checks shows too: with seed -1 and no keys, the seed is reported first. Equal
    // times are refused, not just falling ones. 1e999 is too large for a double and already fails
    // as JSON.
    const Case cases[] = {
        {"{ nope", "not valid JSON"},
        {R"({ "keys": [] })", "/keys: expected an array of at least two keys"},
        {R"({ "seed": -1, "keys": [] })", "/seed: expected a whole number from 0"},
        {R"({ "keys": [ { "time": 0, "position": [0, 0, 0], "lookAt": [0, 0, 1] },
                        { "time": 0, "position": [1, 0, 0], "lookAt": [0, 0, 1] } ] })",
         "/keys/1/time: times must rise from key to key"},
        {R"({ "keys": [ { "time": 1, "position": [0, 0, 0], "lookAt": [0, 0, 1] },
                        { "time": 2, "position": [1, 0, 0], "lookAt": [0, 0, 1] } ] })",
         "/keys/0/time: the first key is at time 0"},
        {R"({ "keys": [ { "time": 0, "position": [0, 0], "lookAt": [0, 0, 1] },
                        { "time": 2, "position": [1, 0, 0], "lookAt": [0, 0, 1] } ] })",
         "/keys/0/position: expected three finite numbers"},
        {R"({ "keys": [ { "time": 0, "position": [0, 0, 0], "lookAt": [0, 0, 1] },
                        { "time": 2, "position": [1, 0, 0], "lookAt": [1, 0, 0] } ] })",
         "/keys/1/lookAt: the camera must look at a point away from its position"},
        {R"({ "keys": [ { "time": 0, "position": [0, 0, 1e999], "lookAt": [0, 0, 1] },
                        { "time": 2, "position": [1, 0, 0], "lookAt": [0, 0, 1] } ] })",
         "not valid JSON"},
        {R"({ "keys": [ { "time": 0, "lookAt": [0, 0, 1] }, 3 ] })", "/keys/0: missing 'position'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::filesystem::path file = WritePath("bad.json", c.text);
        auto path = app::ReadCameraPath(file);
        ASSERT_FALSE(path);
        EXPECT_EQ(path.ErrorText(), file.string() + ": " + c.message);
    }
}

TEST(FrameTimesTest, SummaryTakesNearestRankPercentiles) {
    app::FrameTimes times(100);
    // The times add up to 5050 ms, hence 5.05 s and 100 / 5.05 = 19.8 fps.
    for (int i = 1; i <= 100; ++i) times.Record(i * 0.001);  // 1 ms to 100 ms
    const app::FrameTimeSummary summary = times.Summarise();
    EXPECT_EQ(summary.frames, 100);
    EXPECT_NEAR(summary.seconds, 5.05, 1e-9);
    EXPECT_NEAR(summary.averageFps, 100 / 5.05, 1e-9);
    // Nearest rank picks a recorded value, here the 50th of 100, where averaging the middle two
    // would give 50.5 ms.
    EXPECT_DOUBLE_EQ(summary.median, 0.050);
    EXPECT_DOUBLE_EQ(summary.percentile99, 0.099);
    EXPECT_DOUBLE_EQ(summary.worst, 0.100);
    EXPECT_EQ(app::FormatSummary("demo", summary),
              "demo: 100 frames in 5.05 s, 19.8 fps; frame times 50% 50.00 ms, 99% 99.00 ms, worst 100.00 ms");
    // With nothing recorded, the summary must still return, with zero frames.
    EXPECT_EQ(app::FrameTimes(0).Summarise().frames, 0);
}

}  // namespace
