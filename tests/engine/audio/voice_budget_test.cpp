// The voice budget: while every voice is busy a new sound takes the voice of the one
// that matters least, or is dropped when it would itself matter least; running out is
// logged once and then summed up now and then, never per sound.

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/voice_budget.h"
#include "stage.h"

using engine::AudioChannel;
using engine::AudioClip;
using engine::NullAudioDevice;
using engine::Vec3;
using engine::VoiceBudget;
using engine::VoiceParams;
using engine::VoiceRank;

namespace {

// The samples are all zero, which does no harm: these tests judge the device's counts of calls,
// never what would be heard.
std::shared_ptr<AudioClip> Clip() { return AudioClip::FromSamples("clip", 1000, 1, std::vector<int16_t>(1000)); }

// The listener stands at the origin in the budget tests, so an x of `distance` is also the
// distance in metres from it.
VoiceParams PlacedAt(float distance, float volume = 1.0f) {
    VoiceParams params;
    params.volume = volume;
    params.spatialBlend = 1.0f;
    params.position = {distance, 0.0f, 0.0f};
    return params;
}

// The priority 128 lies between the 200 and the 10 tried below, so a case can outrank the filling
// effects or fall under them.
constexpr VoiceRank kEffect{AudioChannel::Effects, 128};
const Vec3 kListener{0.0f};

/// A budget filled with effects heard from 2 m to 33 m away (voice ids 1 to 32: the
/// farthest is the last).
struct FullBudget {
    // Each of these sounds finds a free voice, so filling the budget cuts nothing. The device's
    // stop count is still zero afterwards, and the tests compare it with exact numbers.
    FullBudget() {
        for (int i = 0; i < VoiceBudget::kVoices; ++i)
            voices.Play(device, *clip, PlacedAt(2.0f + static_cast<float>(i)), kEffect, kListener, 0.0);
    }
    std::shared_ptr<AudioClip> clip = Clip();
    NullAudioDevice device;
    VoiceBudget voices;
};

TEST(VoiceBudgetTest, AFullBudgetGivesTheVoiceThatMattersLeastOrDropsTheNewSound) {
    struct Case {
        const char* what;
        VoiceParams params;
        VoiceRank rank;
        bool plays;
    };
    // The voice at stake is the one at 33 m. A sound at full volume 1 m away beats it, but one at
    // volume 0.02 loses even at 0 m, so what counts is loudness as heard and not distance alone.
    // Channel and priority come before loudness: music of priority 0 at 500 m still gets a voice.
    const Case cases[] = {
        {"a nearer sound takes the farthest voice", PlacedAt(1.0f), kEffect, true},
        {"one heard less than all is dropped", PlacedAt(100.0f), kEffect, false},
        {"a quiet sound beside the listener is dropped", PlacedAt(0.0f, 0.02f), kEffect, false},
        {"heard as much as the least: the older gives way", PlacedAt(33.0f), kEffect, true},
        {"a higher priority wins however far", PlacedAt(500.0f), {AudioChannel::Effects, 200}, true},
        {"a lower priority loses however near", PlacedAt(0.0f), {AudioChannel::Effects, 10}, false},
        {"music takes a voice from effects", PlacedAt(500.0f), {AudioChannel::Music, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh budget, because a sound that gets in changes which voice matters
        // least for the next one.
        FullBudget full;
        // Filling the budget has already made plays on this device, so the case is judged by the
        // increase.
        const int playsBefore = full.device.GetCounts().plays;
        const uint32_t voice = full.voices.Play(full.device, *full.clip, c.params, c.rank, kListener, 0.0);
        // A voice id of 0 means that the sound was dropped.
        EXPECT_EQ(voice != 0, c.plays);
        EXPECT_EQ(full.device.GetCounts().plays, playsBefore + (c.plays ? 1 : 0)) << "a dropped sound reaches no device";
        EXPECT_EQ(full.device.GetCounts().live, VoiceBudget::kVoices) << "never more voices than the budget";
        EXPECT_EQ(full.voices.Busy(), VoiceBudget::kVoices);
        EXPECT_EQ(full.device.GetCounts().stops, c.plays ? 1 : 0) << "the farthest voice, id 32, was cut";
    }
}

TEST(VoiceBudgetTest, MusicKeepsItsVoiceAndAStoppedVoiceIsFreeAgain) {
    FullBudget full;
    // This frees a voice before the music starts, so the music has no need to cut one and the stop
    // count stays at the 1 made here.
    full.voices.Stop(full.device, 32);
    VoiceParams quietMusic;
    quietMusic.volume = 0.01f;
    const uint32_t music = full.voices.Play(full.device, *full.clip, quietMusic, {AudioChannel::Music, 0}, kListener, 0.0);
    ASSERT_NE(music, 0u) << "the stopped voice was free";
    EXPECT_EQ(full.device.GetCounts().stops, 1);
    // Forty sounds are more than the 31 effects still playing, so every effect from the filling is
    // replaced and the later sounds replace each other. At volume 0.01 the music would be the
    // first to go if loudness alone decided.
    for (int i = 0; i < 40; ++i) full.voices.Play(full.device, *full.clip, PlacedAt(0.5f), kEffect, kListener, 0.0);
    const int stopsBefore = full.device.GetCounts().stops;
    full.voices.Stop(full.device, music);
    // Stopping a voice that was cut earlier would not reach the device, so the rise by one shows
    // that the music kept its own.
    EXPECT_EQ(full.device.GetCounts().stops, stopsBefore + 1) << "the music was still playing";

    // A voice cut for another is forgotten: its source's later calls reach no device.
    full.voices.Update(full.device, 1, PlacedAt(1.0f));
    full.voices.Stop(full.device, 1);
    EXPECT_EQ(full.device.GetCounts().stops, stopsBefore + 1);
}

TEST(VoiceBudgetTest, RunningOutIsLoggedOnceThenSummedUpAtMostEveryInterval) {
    test::Stage stage;
    FullBudget full;
    // All 100 sounds get in: the first 32 replace the filling at 2 m to 33 m, and the rest tie
    // with sounds at 1 m, where the older gives way.
    for (int i = 0; i < 100; ++i) full.voices.Play(full.device, *full.clip, PlacedAt(1.0f), kEffect, kListener, 1.0);
    // At 90 m these are heard less than everything playing, so all 50 are dropped. They come one
    // second after the first report, too early for a summary.
    for (int i = 0; i < 50; ++i) full.voices.Play(full.device, *full.clip, PlacedAt(90.0f), kEffect, kListener, 2.0);
    EXPECT_EQ(stage.Log().Count("Audio: all 32 voices are busy; a new sound takes the voice of the least heard one, or "
                                "is dropped when it would be heard least"),
              1);
    EXPECT_EQ(stage.Log().Lines().size(), 1u);
    EXPECT_EQ(full.voices.Cut(), 100);
    EXPECT_EQ(full.voices.Dropped(), 50);

    // The summary is written before this sound is counted, so it says 100 and not 101.
    full.voices.Play(full.device, *full.clip, PlacedAt(1.0f), kEffect, kListener, 1.0 + VoiceBudget::kReportInterval);
    EXPECT_EQ(stage.Log().Count("Audio: voices ran out in the last 30 s: 100 sounds took a voice, 50 were dropped"), 1);
    // Only one second of the new interval has passed, so the log stays at two lines.
    full.voices.Play(full.device, *full.clip, PlacedAt(1.0f), kEffect, kListener, 2.0 + VoiceBudget::kReportInterval);
    EXPECT_EQ(stage.Log().Lines().size(), 2u);
}

// Guards the source side: a source's priority, its channel and its distance from the
// heard listener decide, and a source whose voice was cut plays on silently.
TEST(VoiceBudgetTest, SourcesPastTheBudgetGiveWayByPriorityAndDistanceFromTheListener) {
    test::Stage stage;
    // The reference is taken before ownership moves to `AudioDevices`, so the test can still read
    // the counts. It must not be used once the device is replaced at the end.
    auto recording = std::make_unique<NullAudioDevice>();
    NullAudioDevice& device = *recording;
    engine::AudioDevices::SetDevice(std::move(recording));
    engine::SceneObject& ears = stage.Create("Ears");
    ears.GetTransform().SetPosition({100.0f, 0.0f, 0.0f});
    ears.AddComponent<engine::AudioListener>();
    const auto clip = Clip();
    // Position, blend and priority are set before `Play`, so they already hold when the source
    // asks for a voice. Looping keeps a clip from ending and freeing its voice.
    const auto speaker = [&](const char* name, float x, int priority) -> engine::AudioSource& {
        engine::SceneObject& object = stage.Create(name);
        object.GetTransform().SetPosition({x, 0.0f, 0.0f});
        auto& source = object.AddComponent<engine::AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.spatialBlend = 1.0f;
        source.priority = priority;
        source.Play();
        return source;
    };
    engine::AudioSource& guarded = speaker("Guarded", 0.0f, 255);  // 100 m from the ears, but it matters
    // These 31 sources stand at x = 90 down to 60, which is 10 m to 40 m from the ears, and with
    // the guarded one they fill the 32 voices.
    for (int i = 0; i < VoiceBudget::kVoices - 1; ++i) speaker("Crowd", 90.0f - static_cast<float>(i), 128);
    // This source stands at the ears, so the one at x = 60 gives way. Measured from the origin it
    // would be among the farthest and would lose.
    engine::AudioSource& near = speaker("Near", 100.0f, 128);
    stage.Frames(2);
    EXPECT_EQ(device.GetCounts().live, VoiceBudget::kVoices);
    EXPECT_EQ(device.GetCounts().stops, 1) << "the farthest of the crowd gave way";
    EXPECT_TRUE(guarded.IsPlaying());
    EXPECT_TRUE(near.IsPlaying());
    // `IsPlaying` stays true for a source without a voice, so only a stop that reaches the device
    // proves that the voice was kept.
    guarded.Stop();
    EXPECT_EQ(device.GetCounts().stops, 2) << "the guarded source still had its voice";
    engine::AudioDevices::SetDevice(nullptr);
}

}  // namespace
