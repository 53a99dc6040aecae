// The OpenAL device: voices of audio sources as real AL sources on OpenAL Soft's null
// output (no sound card needed), placement and timing measured on an offline device
// that mixes only when asked, and the fall-back to silence when no device opens.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/openal_device.h"
#include "stage.h"
#include "temp_directory.h"

// Tests an audio device through three set-ups: choosing and installing it, sources played through
// it while the stage steps the model, and offline devices whose mixed samples are measured.
// Sources reach the device through AudioDevices, which owns it once installed, while the offline
// tests call Play, Update and Stop on a device directly. Voice numbers count up from 1 on a newly
// opened device, so tests name voices by the order in which they were started. The installed
// device, the pause flag and the driver environment are shared by the whole process, so fixtures
// reset the first two and the no-device cases run in child processes.
extern char** environ;

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioDevices;
using engine::AudioSystem;
using engine::OpenAlDevice;
using engine::Vec3;
using engine::VoiceParams;
using VoiceState = engine::OpenAlDevice::VoiceState;

namespace {

// OpenAL Soft reads its driver list once, at its first use, whichever test that is:
// set before any test runs, so tests play through the null output on any machine.
[[maybe_unused]] const bool kOnNullOutput = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

/// A 440 Hz tone; stereo clips carry it in both channels.
std::shared_ptr<AudioClip> Tone(float seconds, int channels = 1, int rate = 8000) {
    // Frames and samples differ by the channel count: 0.25 s at 8000 Hz is 2000 frames, which for
    // a stereo clip makes 4000 samples.
    const auto frames = static_cast<size_t>(seconds * static_cast<float>(rate));
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    // Samples are interleaved: frame 3 of a stereo clip lies at indices 6 and 7, with the same
    // value in both. The phase uses the frame index, so the pitch does not depend on the channel
    // count.
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate));
    return AudioClip::FromSamples("tone", rate, channels, std::move(samples));
}

/// A constant level: what the output carries tells which clip is playing. Held apart
/// from its shared count (not made by make_shared), so its memory is freed with it.
std::shared_ptr<AudioClip> Level(int16_t level, const std::string& name) {
    // One second of sound. The first clip serves only as the source of the copy and is freed on
    // return. A level of 12000 is about 0.37 of full scale, well clear of the 0.1 mean that the
    // tests compare with.
    const auto clip = AudioClip::FromSamples(name, 8000, 1, std::vector<int16_t>(8000, level));
    return std::shared_ptr<AudioClip>(new AudioClip(*clip));
}

// The defaults describe an unplaced sound that plays once. Pitch and volume keep the values
// VoiceParams gives them, and tests that need others set them afterwards.
VoiceParams Params(bool loop = false, float blend = 0.0f, Vec3 position = Vec3{0.0f}) {
    VoiceParams params;
    params.loop = loop;
    params.spatialBlend = blend;
    params.position = position;
    return params;
}

/// The null output mixes on its own real-time clock: waits for it, bounded.
bool WaitFor(const std::function<bool()>& done) {
    // A steady clock, so a change of the system time cannot shorten or stretch the wait. The limit
    // turns a mixer that never gets there into a failed test instead of a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tried before the deadline, so one that already holds returns true without a
    // sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Choosing the device.

class OpenAlInstallTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, and before the stage member is destroyed,
    // so an installed device is let go while the stage still exists.
    void TearDown() override { AudioDevices::SetDevice(nullptr); }
    test::Stage stage;
};

TEST(OpenAlInstall, InstallsTheNullOutputAsTheDeviceAtOnceOrOpenedOnAThread) {
    // The second way calls Install() right after construction, while the thread may still be
    // opening the device, so it can return true only if it waits for the result.
    const std::pair<const char*, std::function<bool()>> ways[] = {
        {"at once", [] { return engine::InstallOpenAlDevice(); }},
        {"opened on a thread", [] { return engine::OpenAlDeviceOpening().Install(); }},
    };
    for (const auto& [what, install] : ways) {
        SCOPED_TRACE(what);
        // A new stage for each way gives it an empty log, which the check for exactly one line
        // relies on.
        test::Stage stage;
        ASSERT_TRUE(install());
        // The cast proves that the current device is the OpenAL one and not the silent stand-by;
        // it also gives access to the name that the log line must quote.
        auto* device = dynamic_cast<OpenAlDevice*>(&AudioDevices::Device());
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(stage.Log().Lines().size(), 1u);
        EXPECT_EQ(stage.Log().Lines()[0].text, "Audio: sound plays on '" + device->Name() + "'");
        AudioDevices::SetDevice(nullptr);
    }
    // An opening never installed closes its device with it.
    { engine::OpenAlDeviceOpening unused; }
}

TEST_F(OpenAlInstallTest, NoDeviceLogsOneLineAndKeepsTheCurrentOneWithItsSources) {
    struct Case {
        const char* what;
        std::string reason;
        const char* line;
    };
    const Case cases[] = {
        {"a reason", "no card here", "Audio: no sound device (no card here); the game runs silent"},
        {"no reason", "", "Audio: no sound device (no reason given); the game runs silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioDevices::SetDevice(nullptr);
        // With the device just reset, this is the current default. Its address is compared after
        // the failed install to show that the object was kept, not replaced by an equal one.
        engine::AudioDevice* before = &AudioDevices::Device();
        AudioSource& source = stage.Create("Speaker").AddComponent<AudioSource>();
        source.clip = Tone(0.2f);
        source.loop = true;
        source.Play();
        // Drops whatever the set-up logged, so the single line counted below comes from the
        // install.
        stage.Log().Clear();

        // The opener reports failure by returning null and may leave the reason empty; the log
        // line must then say that no reason was given.
        EXPECT_FALSE(AudioDevices::InstallDevice([&c](std::string* whyNot) -> std::unique_ptr<engine::AudioDevice> {
            *whyNot = c.reason;
            return nullptr;
        }));
        ASSERT_EQ(stage.Log().Lines().size(), 1u);
        EXPECT_EQ(stage.Log().Lines()[0].text, c.line);
        EXPECT_EQ(stage.Log().Lines()[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(&AudioDevices::Device(), before);
        stage.Frames(30);
        EXPECT_TRUE(source.IsPlaying());
        // 30 frames at 60 per second are 0.5 s; a looping 0.2 s clip has then gone round twice and
        // stands at 0.1 s. This shows that the model kept time across the failed install.
        EXPECT_NEAR(source.PlaybackTime(), std::fmod(30.0f / 60.0f, 0.2f), 1e-4f);
        // The looping speaker is removed and a frame is run, so it does not carry over into the
        // next case.
        engine::Destroy(source.Owner());
        stage.Frames(1);
    }
}

/// Runs this test program again with only `filter`, with `variables` added to its
/// environment; returns its exit code and output. Through /proc/self/exe: the very
/// program running, even when a rebuild has replaced its file since.
std::pair<int, std::string> RunAlone(const std::string& filter, const std::vector<std::string>& variables) {
    const std::string self = "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + filter;
    // The argument list holds bare pointers into the two strings above, which must therefore live
    // until the spawn has returned. It ends with a null pointer, as the call requires.
    std::vector<char*> argv{const_cast<char*>(self.c_str()), filterArgument.data(), nullptr};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.insert(environment.end(), variables.begin(), variables.end());
    // Pointers are taken only once the list of strings is complete: adding another string could
    // move the earlier ones and leave their pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {-1, "no pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go into the one pipe, so a failure message shows them together. The
    // actions run in the order they are added, so the copies must be made before the original ends
    // are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t child = 0;
    // posix_spawn returns an error number directly instead of setting errno, so zero is the only
    // success.
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end: the read loop ends when no writer is left, and
    // with this one open it would wait for ever after the child had exited.
    close(pipeEnds[1]);
    std::string output;
    char chunk[4096];
    // The pipe is emptied before waiting for the child. In the other order, a child that filled
    // the pipe would block on its write while the parent blocked on its exit. Nothing is read when
    // the spawn failed.
    for (ssize_t got; spawned == 0 && (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<size_t>(got));
    close(pipeEnds[0]);
    // Returns only after the actions are destroyed and both pipe ends are closed, so a failed
    // start leaks no descriptors.
    if (spawned != 0) return {-1, "cannot start " + self};
    int status = 0;
    if (waitpid(child, &status, 0) != child) return {-1, output + "\n(lost the child process)"};
    // Death by a signal carries no exit code, so it is reported as -1 with the signal number added
    // to the output.
    if (WIFSIGNALED(status)) return {-1, output + "\n(killed by signal " + std::to_string(WTERMSIG(status)) + ")"};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// OpenAL keeps the driver list it read first, so each machine without a device is a
// fresh process whose only driver cannot open: one that does not exist, and ALSA with
// no configuration (for which OpenAL's error code claims "out of memory").
TEST(OpenAlNoDeviceTest, NoDeviceOpensSoTheGameRunsSilentWithItsSourcesAndSaysWhy) {
    struct Case {
        const char* driver;
        std::vector<std::string> environment;
        const char* reason;  // what the line says between "no sound device (" and ")"
    };
    const Case cases[] = {
        {"no-such-driver", {}, "no output device could be opened"},
        {"alsa", {"ALSA_CONFIG_PATH=/dev/null"},
         "no output device could be opened: Could not open playback device 'default': No such file or directory"},
    };
    // Must match this test's own suite and name, since it is the filter the child runs with. After
    // a rename that missed it, the child would select no test.
    const std::string self = "OpenAlNoDeviceTest.NoDeviceOpensSoTheGameRunsSilentWithItsSourcesAndSaysWhy";
    // This variable tells the two roles apart: without it the process is the parent and starts one
    // child per case; with it the process is a child and runs the checks below, so it starts no
    // further children.
    const char* childDriver = std::getenv("FPS_OPENAL_TEST_CHILD");
    if (!childDriver) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.driver);
            std::vector<std::string> environment = c.environment;
            environment.push_back(std::string("FPS_OPENAL_TEST_CHILD=") + c.driver);
            environment.push_back(std::string("FPS_OPENAL_TEST_REASON=") + c.reason);
            const auto [exitCode, output] = RunAlone(self, environment);
            EXPECT_EQ(exitCode, 0) << output;
            // The exit code alone is not enough: a filter that matches nothing also exits with 0.
            // The summary line proves that one test really ran.
            EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
        }
        return;
    }
    // Replaces the "null" that the constant at the top sets in the child too. It has to come
    // before the first OpenAL call of this process, because a later change would not be read.
    setenv("ALSOFT_DRIVERS", childDriver, 1);
    test::Stage stage;
    EXPECT_FALSE(engine::InstallOpenAlDevice());
    ASSERT_EQ(stage.Log().Lines().size(), 1u);
    EXPECT_EQ(stage.Log().Lines()[0].text,
              std::string("Audio: no sound device (") + std::getenv("FPS_OPENAL_TEST_REASON") + "); the game runs silent");
    EXPECT_NE(dynamic_cast<engine::NullAudioDevice*>(&AudioDevices::Device()), nullptr);
    AudioSource& source = stage.Create("Speaker").AddComponent<AudioSource>();
    source.clip = Tone(0.5f);
    source.Play();
    // 20 frames are a third of a second, still inside the 0.5 s clip, so the model must report the
    // source as playing although nothing is heard.
    stage.Frames(20);
    EXPECT_TRUE(source.IsPlaying());
}

// ---------------------------------------------------------------------------------
// Sources playing through the null output.

class OpenAlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        auto opened = OpenAlDevice::Open(&whyNot);
        ASSERT_NE(opened, nullptr) << whyNot;
        // Taken before the move below empties the pointer. AudioDevices owns the device from then
        // on, and this plain pointer stays good until TearDown resets it.
        device = opened.get();
        AudioDevices::SetDevice(std::move(opened));
        // The pause flag is global, so it is cleared both here and in TearDown; a test that fails
        // while paused must not silence the next one.
        AudioSystem::SetPaused(false);
    }
    void TearDown() override {
        AudioSystem::SetPaused(false);
        AudioDevices::SetDevice(nullptr);
    }
    AudioSource& MakeSource(std::shared_ptr<AudioClip> clip, bool loop = false) {
        AudioSource& source = stage.Create("Speaker").AddComponent<AudioSource>();
        source.clip = std::move(clip);
        source.loop = loop;
        return source;
    }

    test::Stage stage;
    OpenAlDevice* device = nullptr;
};

// Each send would add its filters to every voice of the mixer's pool (0.7 MiB).
TEST_F(OpenAlTest, PlaybackContextCarriesNoEffectSends) { EXPECT_EQ(device->EffectSendCount(), 0); }

TEST_F(OpenAlTest, SourceVoicePlaysUntilTheModelEndsIt) {
    AudioSource& source = MakeSource(Tone(0.2f));
    source.Play();
    EXPECT_TRUE(device->IsVoicePlaying(1));
    // The model decides the end, in frames: 11 frames are 0.183 s, short of the 0.2 s clip, and 13
    // are 0.217 s, past it. The result does not depend on how fast the null output mixes.
    stage.Frames(11);
    EXPECT_TRUE(source.IsPlaying());
    stage.Frames(2);
    EXPECT_FALSE(source.IsPlaying());
    // Unknown means that the device has let go of the voice, unlike Stopped, where the sound has
    // run out but the voice is still kept.
    EXPECT_EQ(device->GetVoiceState(1), VoiceState::Unknown);
    EXPECT_EQ(device->PlayingVoiceCount(), 0);
}

TEST_F(OpenAlTest, NonLoopingVoiceEndsByItselfWhileALoopingOneGoesOnUntilStopped) {
    AudioSource& looping = MakeSource(Tone(0.2f), true);
    AudioSource& once = MakeSource(Tone(0.2f));
    looping.Play();
    once.Play();
    // No stage frames run while waiting, so the model cannot have ended this voice; it reaches
    // Stopped by the output's own clock.
    ASSERT_TRUE(WaitFor([this] { return device->GetVoiceState(2) == VoiceState::Stopped; }));
    EXPECT_TRUE(device->IsVoicePlaying(1));  // it started with the other: it is past its end
    // One second of model time, five lengths of the clip. The non-looping source also ends here
    // and gives its voice back, which is why stopping the looping one leaves no voice playing.
    stage.Frames(60);
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_TRUE(device->IsVoicePlaying(1));
    looping.Stop();
    EXPECT_EQ(device->GetVoiceState(1), VoiceState::Unknown);
    EXPECT_EQ(device->PlayingVoiceCount(), 0);
}

TEST_F(OpenAlTest, GlobalPausePausesThePlayingVoicesAndResumesOnlyThose) {
    AudioSource& source = MakeSource(Tone(2.0f), true);
    source.Play();                         // voice 1
    // The caller's pointer to this clip is gone at the end of the statement, yet voice 2 must
    // still be playing in the checks below.
    source.PlayOneShot(*Tone(2.0f));       // voice 2
    source.PlayOneShot(*Tone(0.01f));      // voice 3, soon over
    // The third voice has to be over before the pause, so that the resume can be shown not to
    // start it again.
    ASSERT_TRUE(WaitFor([this] { return device->GetVoiceState(3) == VoiceState::Stopped; }));

    AudioSystem::SetPaused(true);
    EXPECT_EQ(device->GetVoiceState(1), VoiceState::Paused);
    EXPECT_EQ(device->GetVoiceState(2), VoiceState::Paused);
    EXPECT_EQ(device->PlayingVoiceCount(), 0);
    AudioSystem::SetPaused(false);
    EXPECT_TRUE(device->IsVoicePlaying(1));
    EXPECT_TRUE(device->IsVoicePlaying(2));
    EXPECT_EQ(device->GetVoiceState(3), VoiceState::Stopped);

    // A sound started while paused waits for the resume.
    AudioSystem::SetPaused(true);
    AudioSource& late = MakeSource(Tone(2.0f));
    late.Play();
    EXPECT_EQ(device->GetVoiceState(4), VoiceState::Waiting);
    AudioSystem::SetPaused(false);
    EXPECT_TRUE(device->IsVoicePlaying(4));
    // Voices 1, 2 and 4; the one that had ended before the pause stays out of the count.
    EXPECT_EQ(device->PlayingVoiceCount(), 3);
}

TEST_F(OpenAlTest, OneShotsPlayOnTheirOwnVoicesSharingTheClipsBuffer) {
    AudioSource& source = MakeSource(Tone(2.0f));
    auto shot = Tone(0.1f);
    source.Play();
    source.PlayOneShot(*shot);
    source.PlayOneShot(*shot);
    for (uint32_t voice : {1u, 2u, 3u}) EXPECT_TRUE(device->IsVoicePlaying(voice)) << voice;
    EXPECT_EQ(device->PlayingVoiceCount(), 3);
    // One buffer for the long tone and one for the shot, which its two voices share.
    EXPECT_EQ(device->BufferCount(), 2);
    // 8 frames are 0.133 s, past the 0.1 s shots but far from the end of the 2 s tone, so just the
    // one-shot voices go.
    stage.Frames(8);
    EXPECT_EQ(source.OneShotCount(), 0);
    EXPECT_EQ(device->GetVoiceState(2), VoiceState::Unknown);
    EXPECT_EQ(device->GetVoiceState(3), VoiceState::Unknown);
    EXPECT_TRUE(device->IsVoicePlaying(1));
}

TEST_F(OpenAlTest, FullPoolTakesOverTheOldestNonLoopingVoiceAndRefusesWhenAllLoop) {
    struct Case {
        bool loop;
        bool extraPlays;
        const char* warning;
    };
    const Case cases[] = {
        {false, true, "Audio: all 32 voices are busy; new sounds cut the oldest non-looping ones"},
        {true, false, "Audio: all 32 voices play looping sounds; further sounds are not heard"},
    };
    auto clip = Tone(5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop ? "looping" : "not looping");
        std::string whyNot;
        // Each case fills a device of its own, apart from the installed one. No source or model
        // drives it, so its voices are limited by the pool alone.
        auto fresh = OpenAlDevice::Open(&whyNot);
        ASSERT_NE(fresh, nullptr) << whyNot;
        stage.Log().Clear();
        // The 5 s clip is long enough that no voice should run out while the pool is being filled,
        // so every slot is truly busy when the extra sounds come.
        for (int i = 1; i <= OpenAlDevice::kMaxVoices; ++i) ASSERT_EQ(fresh->Play(*clip, Params(c.loop), 0.0f), i);
        EXPECT_TRUE(stage.Log().Lines().empty());
        const uint32_t extra = fresh->Play(*clip, Params(c.loop), 0.0f);
        const uint32_t another = fresh->Play(*clip, Params(c.loop), 0.0f);
        if (c.extraPlays) {
            // Numbers are not reused: the voice after the 32nd is 33 even though it takes the slot
            // of voice 1. The next one takes the slot of voice 2, so voice 3 is the oldest
            // survivor.
            EXPECT_EQ(extra, 33u);
            EXPECT_TRUE(fresh->IsVoicePlaying(extra) && fresh->IsVoicePlaying(another));
            EXPECT_EQ(fresh->GetVoiceState(1), VoiceState::Unknown);
            EXPECT_EQ(fresh->GetVoiceState(2), VoiceState::Unknown);
            EXPECT_TRUE(fresh->IsVoicePlaying(3));
        } else {
            // Zero is the answer for a sound that was not started; a looping voice is never cut to
            // make room.
            EXPECT_EQ(extra, 0u);
            EXPECT_EQ(another, 0u);
            EXPECT_TRUE(fresh->IsVoicePlaying(1));
        }
        EXPECT_EQ(fresh->PlayingVoiceCount(), OpenAlDevice::kMaxVoices);
        // Two sounds went over the limit, yet the warning appears once.
        ASSERT_EQ(stage.Log().Lines().size(), 1u);
        EXPECT_EQ(stage.Log().Lines()[0].text, c.warning);
    }
}

// ---------------------------------------------------------------------------------
// What the mix holds, on an offline device.

constexpr int kRate = 44100;

class OpenAlOfflineTest : public ::testing::Test {
protected:
    void SetUp() override { device = Offline(); }
    static std::unique_ptr<OpenAlDevice> Offline() {
        std::string whyNot;
        auto opened = OpenAlDevice::OpenOffline(kRate, &whyNot);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The tests that open further devices check the result for null
        // themselves.
        EXPECT_NE(opened, nullptr) << whyNot;
        return opened;
    }

    // Energy is a sum of squares that grows with the time mixed, so tests compare the two sides
    // with each other. It loses the sign of the samples, which the mean keeps.
    struct Mix {
        double left = 0, right = 0;  // energy
        double mean = 0;             // of both channels
    };
    /// Mixes `seconds`; measures the mix.
    static Mix Advance(OpenAlDevice& on, double seconds) {
        std::vector<float> out;
        // Rendering is counted in whole frames: 0.05 s at 44100 Hz is 2205 frames, each with a
        // left and a right value side by side in the output.
        const int frames = static_cast<int>(seconds * kRate);
        EXPECT_TRUE(on.Render(frames, out));
        Mix mix;
        for (int i = 0; i < frames; ++i) {
            const double l = out[2 * static_cast<size_t>(i)], r = out[2 * static_cast<size_t>(i) + 1];
            mix.left += l * l;
            mix.right += r * r;
            // Adds each frame's share of the average: a steady 0.3 on both sides gives 0.6 / (2 *
            // frames) per frame, which sums to 0.3.
            mix.mean += (l + r) / (2.0 * frames);
        }
        return mix;
    }

    test::Stage stage;
    std::unique_ptr<OpenAlDevice> device;
};

TEST_F(OpenAlOfflineTest, PlacementPansByListenerPoseAndSpatialBlend) {
    enum class Side { Left, Centre, Right };
    struct Case {
        const char* what;
        Vec3 listener;
        float listenerYaw;
        Vec3 source;
        float blend;
        int channels;
        Side heard;
    };
    // The cases fix the axes: at yaw 0 the listener faces +Z with +X to the right, and a yaw of 90
    // turns it to face +X, which puts world +Z on the left.
    const Case cases[] = {
        {"source to the right", {0, 0, 0}, 0, {2, 0, 0}, 1, 1, Side::Right},
        {"listener turned around", {0, 0, 0}, 180, {2, 0, 0}, 1, 1, Side::Left},
        {"listener facing +X, source ahead in world +Z", {0, 0, 0}, 90, {0, 0, 2}, 1, 1, Side::Left},
        {"listener facing -X, source ahead in world +Z", {0, 0, 0}, -90, {0, 0, 2}, 1, 1, Side::Right},
        {"listener moved past the source", {4, 0, 0}, 0, {2, 0, 0}, 1, 1, Side::Left},
        {"2-D source", {0, 0, 0}, 0, {2, 0, 0}, 0, 1, Side::Centre},
        {"half placed", {0, 0, 0}, 0, {2, 0, 0}, 0.5f, 1, Side::Right},
        {"half placed, listener turned around", {0, 0, 0}, 180, {2, 0, 0}, 0.5f, 1, Side::Left},
        {"stereo clip is never placed", {0, 0, 0}, 0, {2, 0, 0}, 1, 2, Side::Centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device per case keeps the looping tone of the case before out of the measured mix.
        auto offline = Offline();
        ASSERT_NE(offline, nullptr);
        stage.Log().Clear();
        offline->SetListener(c.listener, engine::FromEuler({0, c.listenerYaw, 0}));
        ASSERT_NE(offline->Play(*Tone(1.0f, c.channels), Params(true, c.blend, c.source), 0.0f), 0u);
        Advance(*offline, 0.05);  // past the gain ramp
        const Mix mix = Advance(*offline, 0.1);
        // Guards the centred cases: two silent channels would also count as equal.
        ASSERT_GT(mix.left + mix.right, 1.0);
        switch (c.heard) {
            // Four times the energy is twice the amplitude, a margin that the half-placed cases
            // must reach as well.
            case Side::Right: EXPECT_GT(mix.right, 4 * mix.left); break;
            case Side::Left: EXPECT_GT(mix.left, 4 * mix.right); break;
            case Side::Centre: EXPECT_NEAR(mix.left, mix.right, 0.05 * (mix.left + mix.right)); break;
        }
        EXPECT_EQ(stage.Log().Count("Audio: clip 'tone' is stereo and plays unplaced (OpenAL places mono clips only)"),
                  c.channels == 2 ? 1 : 0);
    }
}

TEST_F(OpenAlOfflineTest, HalfPlacedVoiceFollowsTheListener) {
    const uint32_t voice = device->Play(*Tone(1.0f), Params(true, 0.5f, {2, 0, 0}), 0.0f);
    Advance(*device, 0.05);
    Mix mix = Advance(*device, 0.05);
    EXPECT_GT(mix.right, 4 * mix.left);
    // The source stays at x = 2 while the listener goes from 0 to 4, so it changes from the right
    // side to the left. The voice gets no Update, so SetListener alone has to place it anew.
    device->SetListener({4, 0, 0}, engine::kQuatIdentity);
    // The first stretch after each change is mixed and thrown away, since the gains are still
    // moving to their new values.
    Advance(*device, 0.05);
    mix = Advance(*device, 0.05);
    EXPECT_GT(mix.left, 4 * mix.right);
    device->Update(voice, Params(true, 0.0f, {2, 0, 0}));
    Advance(*device, 0.05);
    mix = Advance(*device, 0.05);
    EXPECT_NEAR(mix.left, mix.right, 0.05 * (mix.left + mix.right));
    VoiceParams silent = Params(true);
    silent.volume = 0.0f;
    device->Update(voice, silent);
    Advance(*device, 0.05);
    mix = Advance(*device, 0.05);
    EXPECT_LT(mix.left + mix.right, 1e-6);
}

TEST_F(OpenAlOfflineTest, VoiceEndsAfterItsLengthFromItsStartTimeAndPitch) {
    struct Case {
        const char* what;
        float startTime;
        bool loop;
        float pitch;
        double stillPlayingAt;  // seconds of mixing
        double endedBy;         // 0: never ends
    };
    // A 0.2 s clip.
    const Case cases[] = {
        {"from the start", 0.0f, false, 1.0f, 0.18, 0.22},
        {"from 0.1 s in", 0.1f, false, 1.0f, 0.08, 0.12},
        {"at pitch 2", 0.0f, false, 2.0f, 0.08, 0.12},
        {"at pitch -2 (its size)", 0.0f, false, -2.0f, 0.08, 0.12},
        {"looping", 0.0f, true, 1.0f, 0.5, 0},
        {"looping from past its end", 0.5f, true, 1.0f, 0.5, 0},
    };
    auto clip = Tone(0.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto offline = Offline();
        ASSERT_NE(offline, nullptr);
        VoiceParams params = Params(c.loop);
        params.pitch = c.pitch;
        const uint32_t voice = offline->Play(*clip, params, c.startTime);
        ASSERT_NE(voice, 0u);
        Advance(*offline, c.stillPlayingAt);
        EXPECT_TRUE(offline->IsVoicePlaying(voice));
        if (c.endedBy > 0) {
            // Mixes just the remainder, so the total time reaches endedBy.
            Advance(*offline, c.endedBy - c.stillPlayingAt);
            EXPECT_EQ(offline->GetVoiceState(voice), VoiceState::Stopped);
        }
    }
    // A start at exactly the clip's length is refused when it does not loop, whereas the looping
    // case above starts even from 0.5 s.
    EXPECT_EQ(device->Play(*clip, Params(false), 0.2f), 0u);  // nothing left to hear
}

TEST_F(OpenAlOfflineTest, EachClipHasOneBufferThatNeverOutlivesIt) {
    auto up = Level(12000, "up");
    const uint32_t first = device->Play(*up, Params(true), 0.0f);
    const uint32_t second = device->Play(*up, Params(true), 0.0f);
    EXPECT_EQ(device->BufferCount(), 1);
    Advance(*device, 0.05);
    EXPECT_GT(Advance(*device, 0.05).mean, 0.1);
    device->Stop(first);
    device->Stop(second);
    // Drops the test's last hold on the clip. Its buffer must be gone by the time the next clip
    // has one, since the count below is still 1.
    up.reset();

    // Likely at the freed clip's address; whether or not, its own samples must play.
    auto down = Level(-12000, "down");
    const uint32_t third = device->Play(*down, Params(true), 0.0f);
    EXPECT_EQ(device->BufferCount(), 1);
    Advance(*device, 0.05);
    // The sign tells the clips apart: a buffer wrongly kept from the first clip would give a
    // positive mean here.
    EXPECT_LT(Advance(*device, 0.05).mean, -0.1);
    device->Stop(third);

    // A clip no shared pointer owns gets a buffer of its voice's own.
    {
        const AudioClip unowned = *Level(-12000, "unowned");
        const uint32_t voice = device->Play(unowned, Params(true), 0.0f);
        // One buffer belongs to the clip that is still alive, though its voice has stopped, and
        // one to the unowned clip's voice. Stopping that voice removes its buffer and leaves the
        // other.
        EXPECT_EQ(device->BufferCount(), 2);
        device->Stop(voice);
    }
    EXPECT_EQ(device->BufferCount(), 1);
}

/// A mono 16-bit WAV file of `frames` frames at 8 kHz, every sample `level`.
std::string LevelWav(int16_t level, uint32_t frames) {
    std::string bytes;
    // Writes the lowest byte first, as WAV files require: 8000 is 0x1F40 and becomes the bytes 40
    // 1F 00 00.
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 44 bytes of header less 8 is 36,
    // plus 2 bytes per frame, so 8000 frames give 16036.
    put(36 + frames * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(8000, 4);
    // Bytes per second: 8000 frames of 2 bytes. The next two fields are the bytes per frame and
    // the bits per sample.
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(frames * 2, 4);
    // The cast keeps the two's complement bits of a negative level: -12000 is written as 53536.
    for (uint32_t i = 0; i < frames; ++i) put(static_cast<uint16_t>(level), 2);
    return bytes;
}

TEST_F(OpenAlOfflineTest, ClipFromAFileDropsItsSamplesOnceBufferedAndReadsThemAgain) {
    const test::TempDirectory directory("openal-release");
    const auto file = directory.Write("level.wav", LevelWav(12000, 8000));
    auto loaded = AudioClip::Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
    const std::shared_ptr<const AudioClip> clip = loaded.Value();
    // A copy of its own, because playing the clip drops the samples it holds.
    const std::vector<int16_t> original = clip->Samples();

    const uint32_t first = device->Play(*clip, Params(true), 0.0f);
    EXPECT_FALSE(clip->HoldsSamples());
    // The count and the length must remain known without the samples, and asking for them must not
    // be what brings the samples back.
    EXPECT_EQ(clip->SampleCount(), original.size());
    EXPECT_NEAR(clip->Length(), 1.0f, 1e-6f);
    // A second voice reuses the buffer: nothing is decoded again to play it.
    const uint32_t second = device->Play(*clip, Params(true), 0.0f);
    EXPECT_FALSE(clip->HoldsSamples());
    EXPECT_EQ(device->BufferCount(), 1);
    Advance(*device, 0.05);
    EXPECT_GT(Advance(*device, 0.05).mean, 0.1);
    device->Stop(first);
    device->Stop(second);

    // Asking for the samples reads the file again, after which the clip holds them once more.
    EXPECT_EQ(clip->Samples(), original);
    EXPECT_TRUE(clip->HoldsSamples());

    // The file no longer holds that sound: the samples read as silence of the same length.
    clip->ReleaseSamples();
    // The samples were released just before this, otherwise the clip would answer from memory and
    // not notice that the file now has 100 frames where it had 8000.
    directory.Write("level.wav", LevelWav(12000, 100));
    EXPECT_EQ(clip->Samples(), std::vector<int16_t>(original.size(), 0));
}

TEST_F(OpenAlOfflineTest, ClipMadeFromSamplesKeepsThemWhenPlayed) {
    const auto clip = Tone(0.25f);
    const std::vector<int16_t> original = clip->Samples();
    device->Stop(device->Play(*clip, Params(), 0.0f));
    // Such a clip has no file to read its samples from again, so the release must leave them in
    // place.
    clip->ReleaseSamples();
    EXPECT_TRUE(clip->HoldsSamples());
    EXPECT_EQ(clip->Samples(), original);
}

TEST_F(OpenAlOfflineTest, UnplayableClipsAreRefusedWithOneWarningEach) {
    struct Case {
        std::shared_ptr<AudioClip> clip;
        const char* warning;
    };
    // One case each for no frames, too many channels and no sample rate. The frame count in the
    // warning is samples over channels: 300 / 3 = 100.
    const Case cases[] = {
        {AudioClip::FromSamples("empty", 8000, 1, {}),
         "Audio: clip 'empty' cannot be played (1 channels, 8000 Hz, 0 frames)"},
        {AudioClip::FromSamples("wide", 8000, 3, std::vector<int16_t>(300)),
         "Audio: clip 'wide' cannot be played (3 channels, 8000 Hz, 100 frames)"},
        {AudioClip::FromSamples("rateless", 0, 1, std::vector<int16_t>(300)),
         "Audio: clip 'rateless' cannot be played (1 channels, 0 Hz, 300 frames)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        stage.Log().Clear();
        EXPECT_EQ(device->Play(*c.clip, Params(), 0.0f), 0u);
        // The second try is refused as well but logs nothing more, so a clip played over and over
        // does not flood the log.
        EXPECT_EQ(device->Play(*c.clip, Params(), 0.0f), 0u);
        EXPECT_EQ(stage.Log().Count(c.warning), 1);
        EXPECT_EQ(stage.Log().Lines().size(), 1u);
    }
    EXPECT_EQ(device->BufferCount(), 0);
}

}  // namespace
