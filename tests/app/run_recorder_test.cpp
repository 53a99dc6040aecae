// Recording a run of a game scene and replaying it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "app/boot.h"
#include "app/run_recorder.h"
#include "engine/prefs/preference_store.h"
#include "engine/core/input_feed.h"
#include "stage.h"

namespace {

// Records a run of GameScene-1 under scripted input, replays it in a fresh engine and expects the
// same result frame by frame; the other tests check the recording file itself, written and read
// back or refused with its line. Record and Replay are mirror images: preferences, random seed and
// scene must be the same before the first frame, and each RunFrame stands between a BeforeFrame
// and an AfterFrame. The input feed and the random generator are reached through static calls, not
// through the stage, so the order of those calls matters. The 3,000 frames make five rounds of the
// script in PlayerInput.
constexpr int kFrames = 3000;
// Each test and each process its own file: CTest runs tests side by side, and other
// checkouts of the project may run the same test at the same time.
std::filesystem::path TestFile() {
    // There is a current test only while one runs, so this must be called from a test body or a
    // helper of one. Record calls it again and gets its caller's path, since test name and process
    // id are the same.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path() /
           (std::string("fps_run_recorder_") + test->name() + "_" + std::to_string(::getpid()) + ".rec");
}

// A player's hands over 3,000 frames: walking, strafing, turning and pitching the view,
// crouching, jumping and clicking, with pauses between.
void PlayerInput(int frame) {
    using engine::InputFeed;
    using engine::Key;
    // The script repeats every 600 frames. Keys are sent only when they change: W goes down at
    // phase 0 and counts as held until its release at 240.
    const int phase = frame % 600;
    if (phase == 0) InputFeed::KeyEvent(Key::W, true);
    if (phase == 240) InputFeed::KeyEvent(Key::W, false);
    if (phase == 250) InputFeed::KeyEvent(Key::D, true);
    if (phase == 330) InputFeed::KeyEvent(Key::D, false);
    if (phase == 400) InputFeed::KeyEvent(Key::Space, true);
    if (phase == 402) InputFeed::KeyEvent(Key::Space, false);
    if (phase == 450) InputFeed::KeyEvent(Key::LeftControl, true);
    if (phase == 520) InputFeed::KeyEvent(Key::LeftControl, false);
    if (phase == 560) InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
    if (phase == 565) InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
    // The vertical motion cancels out over a round, 150 frames of -0.5 and then 150 of 0.5, so the
    // pitch does not drift from round to round. The larger step in each seventh frame makes the
    // turning uneven.
    if (phase < 300) InputFeed::MouseMotionEvent({phase % 7 == 0 ? 6.0f : 1.5f, phase < 150 ? -0.5f : 0.5f});
}

app::RecordingStart StartOf(engine::Engine& engine) {
    // The seed must be the one Record gives to the random generator, or the replay starts from
    // other random numbers.
    return {99, "GameScene-1", true, false, engine.Prefs().Snapshot()};
}

void Record() {
    const std::filesystem::path kFile = TestFile();
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    // The start is taken before Boot, so the file holds the preferences the run began with and not
    // what the run may change in them.
    auto writer = app::RecordingWriter::Create(kFile, StartOf(stage.GetEngine()));
    ASSERT_TRUE(writer.Ok()) << writer.ErrorText();
    app::Recorder recorder(std::move(writer.Value()));
    // Seeded before Boot, so that random numbers drawn while the scene loads are repeatable as
    // well.
    engine::Random::Seed(99);
    ASSERT_TRUE(app::Boot(stage.GetEngine(), "GameScene-1", stage.FrameTime()).Ok());
    for (int frame = 0; frame < kFrames; ++frame) {
        // Input is queued before BeforeFrame, so that the recorder can see it ahead of the frame
        // that uses it.
        PlayerInput(frame);
        recorder.BeforeFrame();
        stage.GetEngine().RunFrame(stage.FrameTime());
        recorder.AfterFrame(stage.GetEngine(), stage.FrameTime());
    }
    // An ASSERT ends only this function; the caller carries on and fails when it reads the file.
    // On return the recorder, which took over the writer, is destroyed before the stage.
    ASSERT_TRUE(recorder.Good());
}

// Plays `recording` from a fresh engine; the first frame that differs, if any.
std::optional<long> Replay(app::Recording recording) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    // The recorded preferences go in before Boot, matching the state in which Record took its
    // snapshot.
    for (const auto& [key, value] : recording.start.preferences) stage.GetEngine().Prefs().SetInt(key, value);
    // The recording is moved away here, so from now on its start is read through the replayer.
    app::Replayer replayer(std::move(recording));
    engine::Random::Seed(replayer.Start().seed);
    EXPECT_TRUE(app::Boot(stage.GetEngine(), replayer.Start().scene, stage.FrameTime()).Ok());
    while (!replayer.Done()) {
        // The frame is run with the recorded frame time and not the stage's own, so the simulation
        // takes the same steps.
        const double frameTime = replayer.BeforeFrame();
        stage.GetEngine().RunFrame(frameTime);
        if (!replayer.AfterFrame(stage.GetEngine())) break;
        // Whatever a device queues meanwhile is dropped in favour of the recording.
        engine::InputFeed::KeyEvent(engine::Key::S, true);
    }
    // The loop may end in two ways only: the recording is used up or a difference was found.
    EXPECT_TRUE(replayer.Done() || replayer.FirstDifference());
    return replayer.FirstDifference();
}

TEST(RunRecorderTest, AReplayMatchesItsRecordingEveryFrameAndNamesTheFrameOfAChangedEvent) {
    const std::filesystem::path kFile = TestFile();
    Record();
    auto recording = app::ReadRecording(kFile);
    ASSERT_TRUE(recording.Ok()) << recording.ErrorText();
    ASSERT_EQ(recording.Value().frames.size(), static_cast<size_t>(kFrames));
    // Replay takes its recording by value, so this run works on a copy and the original is still
    // whole for the altered run below.
    EXPECT_EQ(Replay(recording.Value()), std::nullopt);

    // The third round of walking starts with a W press in frame 1,201 (counted from 1):
    // pressing S there instead is reported at that frame.
    app::Recording changed = recording.Value();
    // Index 1200 is 2 x 600, phase 0 of the third round, where PlayerInput sends W before the
    // mouse motion. The checks below make sure of that before the event is altered.
    auto& events = changed.frames[1200].events;
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.front().type, engine::InputEventType::Key);
    events.front().code = static_cast<int>(engine::Key::S);
    EXPECT_EQ(Replay(std::move(changed)), std::optional<long>(1201));
    std::filesystem::remove(kFile);
}

TEST(RunRecorderTest, EventsAndStartSurviveTheFileExactly) {
    const std::filesystem::path kFile = TestFile();
    // The seed is the largest 64-bit number, which a signed or floating-point detour would spoil.
    // The preference name with a space checks that it survives a format whose items are separated
    // by spaces.
    const app::RecordingStart start{18446744073709551615ull, "GameScene-2", false, true, {{"LEVEL1", -3}, {"A KEY", 7}}};
    auto writer = app::RecordingWriter::Create(kFile, start);
    ASSERT_TRUE(writer.Ok());
    // Values such as 0.1f and 719.99994f come back equal only if enough digits are written; a
    // float needs up to nine. The comparison below is exact.
    const std::vector<engine::InputEvent> events = {
        {engine::InputEventType::Key, 22, true},
        {engine::InputEventType::MouseMove, 0, false, {0.1f, 719.99994f}},
        {engine::InputEventType::MouseMotion, 0, false, {-1e-7f, 3.0f}},
        {engine::InputEventType::Scroll, 0, false, {0.0f, 0.0f}, -2.5f},
        {engine::InputEventType::GamepadAxis, 4, false, {0.0f, 0.0f}, 0.33333334f},
        {engine::InputEventType::Touch, 3, false, {10.5f, 20.25f}, 0.0f, engine::TouchPhase::Ended},
    };
    // Screen size and events belong to the frame that the next EndFrame closes.
    writer.Value()->ScreenSize(800, 600);
    for (const auto& event : events) writer.Value()->Event(event);
    writer.Value()->EndFrame(1.0 / 30.0, 0xfedcba9876543210ull);
    // Destroying the writer finishes the file; it must happen before the file is read.
    writer.Value().reset();

    auto read = app::ReadRecording(kFile);
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    EXPECT_EQ(read.Value().start.seed, start.seed);
    EXPECT_EQ(read.Value().start.scene, start.scene);
    EXPECT_TRUE(read.Value().start.frameCounter);
    EXPECT_EQ(read.Value().start.preferences, start.preferences);
    ASSERT_EQ(read.Value().frames.size(), 1u);
    const app::RecordedFrame& frame = read.Value().frames[0];
    EXPECT_EQ(frame.events, events);
    // Exact on purpose: 1/30 has no finite binary form, and a rounded frame time would let a
    // replay drift from its recording.
    EXPECT_EQ(frame.frameTime, 1.0 / 30.0);
    EXPECT_EQ(frame.digest, 0xfedcba9876543210ull);
    EXPECT_EQ(frame.screenWidth, 800);
    std::filesystem::remove(kFile);
}

TEST(RunRecorderTest, AFaultyRecordingIsRefusedNamingItsLine) {
    const std::filesystem::path kFile = TestFile();
    struct Case {
        const char* text;
        const char* error;  // after "<file>:"
    };
    const Case cases[] = {
        {"", "1: an empty file is not a recording"},
        {"some other file\n", "1: not a recording of this game"},
        {"fps-recording 1\nseed x\n", "2: 'seed' needs one whole number"},
        {"fps-recording 1\nkey 1 2\n", "2: a 'key' event with values it cannot take"},
        {"fps-recording 1\nmousemove nan 1\n", "2: a 'mousemove' event with values it cannot take"},
        {"fps-recording 1\ntouch 1 1 1 9\n", "2: a 'touch' event with values it cannot take"},
        {"fps-recording 1\nframe 5 ab\n", "2: frame time 5 is not in (0, 1] seconds"},
        {"fps-recording 1\nframe 0.01 xyz\n", "2: 'frame' needs a frame time and a digest in hex"},
        {"fps-recording 1\nscreen 0 720\n", "2: 'screen' needs a width and a height of 1 to 16384 pixels"},
        {"fps-recording 1\nframe 0.01 1\nkey 3 1\n", "3: events after the last frame"},
        {"fps-recording 1\nrm -rf\n", "2: unknown item 'rm'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before it is read. Truncating removes the former row's text.
        std::ofstream(kFile, std::ios::binary | std::ios::trunc) << c.text;
        auto read = app::ReadRecording(kFile);
        ASSERT_FALSE(read.Ok());
        EXPECT_EQ(read.ErrorText(), kFile.string() + ":" + c.error);
    }
    // 5,000 characters exceed the limit of 4,096, and the valid header puts the long line at
    // number 2.
    std::ofstream(kFile, std::ios::binary | std::ios::trunc) << "fps-recording 1\n" << std::string(5000, 'k') << "\n";
    EXPECT_EQ(app::ReadRecording(kFile).ErrorText(), kFile.string() + ":2: a line longer than 4 KiB");
    std::filesystem::remove(kFile);
}

}  // namespace
