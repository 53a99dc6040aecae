// Impact and start sounds: no immediate repeat, the impact threshold, too few clips,
// and the timed removal.

#include <gtest/gtest.h>

#include "game/weapons/random_sounds.h"
#include "game/weapons/wait_and_destroy.h"
#include "gun_bench.h"
#include "platform/engine.h"
#include "stage.h"

namespace {

// Drives the sound components directly and reads the audio source to see what they played. Impacts
// are fed in as made-up collisions that carry nothing but a speed, while the start sound and the
// timed removal are set off by running the stage. One-shot counts show whether a sound was made,
// and the source's clip shows which one.
engine::Collision StruckAt(float speed) {
    engine::Collision collision;
    collision.relativeVelocity = {0.0f, -speed, 0.0f};
    return collision;
}

TEST(RandomSoundsTest, ImpactsNeverRepeatTheClipThatSoundedLast) {
    // The draw is random, so several seeds are tried to reach different picks.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        test::StageOptions options;
        options.seed = seed;
        test::Stage stage(options);
        engine::SceneObject& object = stage.Create("Crate");
        auto& source = object.AddComponent<engine::AudioSource>();
        auto& impact = object.AddComponent<game::ImpactAudio>();
        const engine::AudioClipRef a = test::Clip("a", 0.1f), b = test::Clip("b", 0.1f), c = test::Clip("c", 0.1f);
        impact.impactSounds = {a, b, c};
        stage.Frames(1);
        impact.ReceiveCollisionEntered(StruckAt(3.0f));
        const engine::AudioClip* first = source.clip.Get();
        // The clip in slot 0 is left out of the draw, and the clip played is swapped into it. If b
        // is drawn, {a, b, c} becomes {b, a, c}, and the next draw cannot pick b.
        ASSERT_TRUE(first == b.Get() || first == c.Get());
        EXPECT_EQ(impact.impactSounds[0].Get(), first);
        EXPECT_EQ(impact.impactSounds[first == b.Get() ? 1 : 2].Get(), a.Get()) << "the played clip swaps with the first";
        EXPECT_GE(source.pitch, 0.9f);
        EXPECT_LE(source.pitch, 1.0f);
        // The clips last 0.1 s. The source must fall silent first, because an impact on a busy
        // source is ignored.
        stage.RunFor(0.2);
        impact.ReceiveCollisionEntered(StruckAt(3.0f));
        EXPECT_NE(source.clip.Get(), first);
    }
}

TEST(RandomSoundsTest, SoftTouchesBusySourcesAndTooFewClipsMakeNoSound) {
    struct Case {
        const char* name;
        float speed;
        int clips;
        bool busy;
    };
    // Each case has one reason for silence. The first shows that the threshold itself is still too
    // soft: the speed must be above 2.
    for (const Case& c : {Case{"exactly 2 m/s", 2.0f, 3, false}, Case{"one clip", 5.0f, 1, false},
                          Case{"still playing", 5.0f, 3, true}}) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        engine::SceneObject& object = stage.Create("Crate");
        auto& source = object.AddComponent<engine::AudioSource>();
        auto& impact = object.AddComponent<game::ImpactAudio>();
        for (int i = 0; i < c.clips; ++i) impact.impactSounds.push_back(test::Clip("k", 1.0f));
        stage.Frames(1);
        if (c.busy) {
            source.clip = test::Clip("hum", 2.0f);
            source.Play();
        }
        const int before = source.OneShotCount();
        impact.ReceiveCollisionEntered(StruckAt(c.speed));
        EXPECT_EQ(source.OneShotCount(), before);
    }
}

TEST(RandomSoundsTest, AStartSoundPlaysOnceWhenItsObjectStarts) {
    test::Stage stage;
    engine::SceneObject& object = stage.Create("Radio");
    auto& source = object.AddComponent<engine::AudioSource>();
    auto& start = object.AddComponent<game::playrandomsound>();
    start.Sounds = {test::Clip("a", 1.0f), test::Clip("b", 1.0f)};
    // Noted before the start sound plays, so the check does not depend on the order of the list
    // afterwards.
    const engine::AudioClip* second = start.Sounds[1].Get();
    EXPECT_EQ(source.OneShotCount(), 0);
    stage.Frames(1);
    EXPECT_EQ(source.OneShotCount(), 1);
    EXPECT_EQ(source.clip.Get(), second) << "with two clips only the second can be drawn";
}

TEST(RandomSoundsTest, WaitAndDestroyRemovesItsObjectAfterWaitTime) {
    test::Stage stage;
    engine::SceneObject& object = stage.Create("Piece");
    object.AddComponent<game::waitAndDestroy>();
    engine::Ref<engine::SceneObject> alive(&object);
    // The two runs reach 4.95 s and 5.05 s, which pins the default wait to about 5 s.
    stage.RunFor(4.95);
    EXPECT_TRUE(alive);
    stage.RunFor(0.1);
    EXPECT_FALSE(alive);
}

}  // namespace
