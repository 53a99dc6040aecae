// The named-sound player.

#include <gtest/gtest.h>

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_options.h"
#include "platform/shooter_kit.h"
#include "stage.h"

using engine::AudioSource;
using engine::SceneObject;

namespace game {
namespace {

// Puts one SoundManager on the stage and lets a test add named sources to its list. All of them
// share one clip of 1000 samples at 1000 per second, which lasts exactly one second.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& player = stage.Create("SoundManager");
        sfx = &player.AddComponent<SoundManager>();
        // One second of silence at a low rate is enough to watch playback.
        clip = engine::AudioClip::FromSamples("tone", 1000, 1, std::vector<int16_t>(1000, 0));
    }
    // The object's name is the name the sound is played by. Sources join the list in the order of
    // the calls, which decides between equal names.
    AudioSource& AddSource(const std::string& name) {
        SceneObject& object = stage.Create(name, &sfx->Owner());
        AudioSource& source = object.AddComponent<AudioSource>();
        source.clip = engine::AudioClipRef(clip);
        sfx->sounds.emplace_back(source);
        return source;
    }

    test::Stage stage;
    SoundManager* sfx = nullptr;
    std::shared_ptr<engine::AudioClip> clip;
};

// No frame has run yet: adding the component is enough to register it.
TEST_F(SoundManagerTest, RegistersAsTheClassWideSoundPlayer) { EXPECT_EQ(GameManager::SFX.Get(), sfx); }

// The second "Click" can't be reached by name, neither for playing nor for looking up.
TEST_F(SoundManagerTest, PlayTakesTheFirstOfTwoEqualNames) {
    AudioSource& first = AddSource("Click");
    AudioSource& second = AddSource("Click");
    sfx->Play("Click", false);
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_EQ(sfx->GetSound("Click"), &first);
    EXPECT_EQ(sfx->GetSound("click"), nullptr) << "names match case and whole string";
}

// Playback must be past 0.4 seconds before the second Play, otherwise a time of 0 afterwards would
// prove nothing.
TEST_F(SoundManagerTest, PlayRestartsAPlayingSourceFromTheBeginning) {
    AudioSource& click = AddSource("Click");
    sfx->Play("Click", false);
    stage.Frames(30);
    ASSERT_GT(click.PlaybackTime(), 0.4f);
    sfx->Play("Click", false);
    EXPECT_TRUE(click.IsPlaying());
    EXPECT_EQ(click.PlaybackTime(), 0.0f);
}

// Passing false does not clear the loop flag. After 2.5 seconds a one-second clip would have ended
// long ago, so a source that still plays is looping.
TEST_F(SoundManagerTest, ALoopTurnedOnByAnEarlierPlayStaysOn) {
    AudioSource& music = AddSource("GamePlay");
    sfx->Play("GamePlay", true);
    EXPECT_TRUE(music.loop);
    sfx->Play("GamePlay", false);
    EXPECT_TRUE(music.loop);
    stage.RunFor(2.5);
    EXPECT_TRUE(music.IsPlaying());
}

// Play and Stop log different warnings for an unknown name, and a lookup returns null without
// failing.
TEST_F(SoundManagerTest, StopAllStopsEverySourceAndUnknownNamesAreIgnoredWithAWarning) {
    AudioSource& a = AddSource("GamePlay");
    AudioSource& b = AddSource("Success");
    sfx->Play("GamePlay", false);
    sfx->Play("Success", false);
    sfx->StopAll();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());

    sfx->Play("Nothing", false);
    sfx->Stop("Nothing");
    EXPECT_EQ(stage.Log().Count("SoundManager: no sound named \"Nothing\" to play"), 1);
    EXPECT_EQ(stage.Log().Count("SoundManager: no sound named \"Nothing\" to stop"), 1);
    EXPECT_EQ(sfx->GetSound("Nothing"), nullptr);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Regression: the sound switch and the volumes used to reach only the sound player's
// own sources; a gun's shot and a one-shot impact played on at full volume.
TEST(SoundSwitchTest, EverySoundEffectFollowsTheSwitchAndTheVolumesAndMusicKeepsItsChannel) {
    // The volumes are stored before the scene is loaded, because the new scene's player reads them
    // when it sets up the mix. They are percentages: 50 is heard as 0.5 and 80 as 0.8.
    test::Stage stage;
    engine::Preferences::SetInt(PlayerOptions::Info(OptionId::EffectsVolume).key, 50);
    engine::Preferences::SetInt(PlayerOptions::Info(OptionId::MusicVolume).key, 80);
    auto player = std::make_unique<SceneObject>("SoundManager");
    auto music = std::make_unique<SceneObject>("GamePlay");
    AudioSource& musicSource = music->AddComponent<AudioSource>();
    // The list refers to the component itself. Moving the owning pointers into the roots later
    // does not move the object, so the reference stays good.
    player->AddComponent<SoundManager>().sounds.emplace_back(musicSource);
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(player));
    roots.push_back(std::move(music));
    stage.LoadBuilt("Sounds", 0, std::move(roots));  // a new scene's player sets up the mix

    auto clip = engine::AudioClipRef(engine::AudioClip::FromSamples("tone", 1000, 1, std::vector<int16_t>(2000, 0)));
    AudioSource& gun = stage.Create("Rifle").AddComponent<AudioSource>();  // a weapon's own source
    // Neither this source nor the gun's is in the player's list, which is the point of the test.
    // No frame runs from here on, so the one-shot can't end while it is being looked at.
    AudioSource& impact = *kit::OneShotAudio::Play(clip, engine::Vec3(0.0f)).Owner().GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(gun.HeardVolume(), 0.5f);
    EXPECT_FLOAT_EQ(impact.HeardVolume(), 0.5f);
    EXPECT_FLOAT_EQ(musicSource.HeardVolume(), 0.8f);

    // The flag is set first and then applied, as the call takes its state from the flag.
    GameManager::Instance().isSound = false;
    GameManager::SFX->ApplySoundSwitch();
    EXPECT_EQ(gun.HeardVolume(), 0.0f);
    EXPECT_EQ(impact.HeardVolume(), 0.0f);
    EXPECT_FLOAT_EQ(musicSource.HeardVolume(), 0.8f) << "music plays on";
    // Turning the sound back on brings back 0.5, so muting must not overwrite the chosen volume.
    GameManager::Instance().isSound = true;
    GameManager::SFX->ApplySoundSwitch();
    EXPECT_FLOAT_EQ(gun.HeardVolume(), 0.5f);
}

}  // namespace
}  // namespace game
