// The game scene's screens on the real scene: the gameplay overlay with its pause
// button, help text and minimap, the pause and game-over screens, and the booking of
// a won level.

#include <gtest/gtest.h>

#include "engine/core/input_feed.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/game_scene.h"
#include "game/ui/controls_helper.h"
#include "game/ui/game_play_ui.h"
#include "game/ui/interstitial.h"
#include "game/ui/level_complete.h"
#include "game/ui/mini_map.h"
#include "screen_driver.h"

using engine::Preferences;
using engine::Vec2;
using engine::Vec3;
using game::GAME_STATUS;
using game::GameManager;
using game::SCREEN_NAME;

namespace {

// Starts each test in GameScene-1 in play, reached by way of the Menu scene on the real assets.
// Tests find screens by their canvas path, call their button handlers directly and let the stage
// run frames or seconds before they read the result.
class GameScreensTest : public ::testing::Test {
protected:
    // The Escape and F1 tests end with their key still down, and the input feed is static, so it
    // is reset before any scene runs.
    void SetUp() override {
        engine::InputFeed::Reset();
        stage.Load("Menu");
        stage.Frames(2);
        EnterGame(1);
    }
    // The manager's fields are written before the load, so the scene finds its number, mission and
    // status when it starts. The time scale goes back to 1 because a won level leaves it at 0. Any
    // scene number but 1 loads GameScene-2.
    void EnterGame(int scene, int mission = 0) {
        GameManager::Instance().gameScene = scene;
        GameManager::Instance().missionLevel = mission;
        GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
        engine::Time::SetTimeScale(1.0f);
        stage.Load(scene == 1 ? "GameScene-1" : "GameScene-2");
        stage.Frames(2);
    }
    // Returns a reference, so there is no null to hand back: a missing object or component throws,
    // which gtest reports as a failure of the running test.
    template <typename T>
    T& On(std::string_view path) {
        engine::SceneObject* object = test::ObjectAt(path);
        T* component = object ? object->GetComponent<T>() : nullptr;
        if (!component) throw std::runtime_error("no component at " + std::string(path));
        return *component;
    }
    std::string TextAt(std::string_view path) { return On<engine::Text>(path).text; }
    SCREEN_NAME Current() { return GameManager::UI->CurrentScreen; }
    bool Playing(const char* sound) { return GameManager::SFX->GetSound(sound)->IsPlaying(); }
    // Wins the level without combat: lowers the enemy count one by one as deaths would, then runs
    // 2.1 seconds, after which callers expect the level-complete screen to be up.
    void KillAll() {
        game::GameScene* scene = GameManager::CONTROLLER->ThisScene.Get();
        while (scene->RemainingEnemies() > 0) scene->SetRemainingEnemies(scene->RemainingEnemies() - 1);
        stage.RunFor(2.1);
    }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
};

TEST_F(GameScreensTest, PauseWorksOnlyDuringPlay) {
    auto& overlay = On<game::GamePlayUI>("Canvas/GamePlay");
    for (GAME_STATUS status : {GAME_STATUS::PAUSE, GAME_STATUS::SUCCESS, GAME_STATUS::GAME_OVER, GAME_STATUS::BEGIN}) {
        SCOPED_TRACE(static_cast<int>(status));
        // The status is written by hand without its screen being shown, so the current screen
        // stays GAME_PLAY and a pause wrongly taken would show in both checks.
        GameManager::Instance().gameStatus = status;
        overlay.OnPauseButton();
        EXPECT_EQ(GameManager::Instance().gameStatus, status);
        EXPECT_EQ(Current(), SCREEN_NAME::GAME_PLAY);
    }
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    // The same pause from the keyboard; the key event is only queued input until a frame runs and
    // reads it.
    engine::InputFeed::KeyEvent(engine::Key::Escape, true);
    stage.Frames(1);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::PAUSE);
    EXPECT_EQ(Current(), SCREEN_NAME::PAUSE);
}

TEST_F(GameScreensTest, PauseAndGameOverStopTheSoundsAndAskForAnAdLaterEvenWithGameTimeFrozen) {
    EXPECT_TRUE(Playing("GamePlay"));
    // The request counter carries on from test to test, so the checks compare against this
    // starting value.
    const int before = game::InterstitialRequests();
    On<game::GamePlayUI>("Canvas/GamePlay").OnPauseButton();
    // The two waits bracket one second: nothing asked for at 0.9 s, one request by 1.1 s. The time
    // scale is 0 all the while, so a delay counted in game time would never end.
    stage.RunFor(0.9);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(Playing("GamePlay"));
    EXPECT_EQ(game::InterstitialRequests(), before);
    stage.RunFor(0.2);
    EXPECT_EQ(game::InterstitialRequests(), before + 1);

    // Resumed before its second: no advertisement.
    On<game::UIScreen>("Canvas/Pause").OnResumeButton();
    stage.RunFor(0.6);
    // The pause button works only in GAME_PLAY, so the status is set here to make sure the second
    // pause takes.
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    On<game::GamePlayUI>("Canvas/GamePlay").OnPauseButton();
    stage.RunFor(0.5);
    On<game::UIScreen>("Canvas/Pause").OnResumeButton();
    // With the 0.5 s spent paused this makes 1.5 s since the press, well past the one-second mark,
    // so a request that survived the resume would have been counted.
    stage.RunFor(1.0);
    EXPECT_EQ(game::InterstitialRequests(), before + 1);

    GameManager::CONTROLLER->GameOverThis();
    stage.RunFor(1.05);
    ASSERT_EQ(Current(), SCREEN_NAME::GAME_OVER);
    EXPECT_TRUE(Playing("Failure"));
    EXPECT_FALSE(Playing("GamePlay"));
    // Brackets the game-over request: none by 3.85 s after GameOverThis (1.05 + 2.8), one by 4.15
    // s.
    stage.RunFor(2.8);
    EXPECT_EQ(game::InterstitialRequests(), before + 1);
    stage.RunFor(0.3);
    EXPECT_EQ(game::InterstitialRequests(), before + 2);
}

// Regression: the pause screen's advertisement came up over the options opened from it.
TEST_F(GameScreensTest, TheOptionsOpenedFromPauseAreNeverCoveredByItsAdvertisement) {
    const int before = game::InterstitialRequests();
    On<game::GamePlayUI>("Canvas/GamePlay").OnPauseButton();
    stage.RunFor(0.3);
    On<game::UIScreen>("Canvas/Pause").OnOptionsButton();
    // 2.3 s after the pause its request would long be due, so an unchanged count shows that
    // leaving for the options dropped it.
    stage.RunFor(2.0);
    EXPECT_EQ(Current(), SCREEN_NAME::SETTINGS);
    EXPECT_EQ(game::InterstitialRequests(), before);
}

TEST_F(GameScreensTest, AWinBooksTheSceneLevelAndShowsLevelScoreAndCoins) {
    // The career text is the stored level plus one and the coins are 17 times that: from 4 the win
    // gives "5" and 5 * 17 = "85". An absent key counts as 0, giving "1" and "17".
    struct Case {
        int scene;
        int storedBefore;  // -1: absent
        const char* career;
        const char* coins;
    };
    const Case cases[] = {{1, 1, "2", "34"}, {2, 1, "2", "34"}, {2, 4, "5", "85"}, {1, -1, "1", "17"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + " from " + std::to_string(c.storedBefore));
        // Wins of earlier cases stay in the preferences, so both levels are put back to 1 before
        // the one under test is overwritten or deleted. This must come before EnterGame, which
        // loads the scene that reads them.
        Preferences::SetInt("LEVEL1", 1);
        Preferences::SetInt("LEVEL2", 1);
        const std::string key = "LEVEL" + std::to_string(c.scene);
        if (c.storedBefore < 0) Preferences::DeleteKey(key);
        else Preferences::SetInt(key, c.storedBefore);
        EnterGame(c.scene);
        // Drops what loading logged, so the counts below cover the win alone.
        stage.Log().Clear();
        KillAll();
        ASSERT_EQ(Current(), SCREEN_NAME::LEVEL_COMPLETE);
        EXPECT_EQ(Preferences::GetInt(key), std::max(c.storedBefore, 0) + 1);
        EXPECT_EQ(Preferences::GetInt(c.scene == 1 ? "LEVEL2" : "LEVEL1"), 1) << "the other scene is untouched";
        EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/CareerText"), c.career);
        EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/CollectedCoins"), c.coins);
        // A level has five enemies per stored level, at 100 points each: stored 4 gives 20 kills
        // and "2000". The screen shows this level's points, not a sum with the earlier cases.
        const int kills = std::max(c.storedBefore, 0) * 5;
        EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/Score"), std::to_string(kills * 100));
        EXPECT_TRUE(Playing("Success"));
        ASSERT_GE(stage.Log().Lines().size(), 2u);
        // The win logs the old level and the new one, once each: "4" and "5" for the third case.
        EXPECT_EQ(stage.Log().Count(std::to_string(std::max(c.storedBefore, 0))), 1);
        EXPECT_EQ(stage.Log().Count(c.career), 1);
    }
}

TEST_F(GameScreensTest, ContinueRestoresGameSpeedAndPlaysTheNextLevelOfTheScene) {
    KillAll();
    ASSERT_EQ(Current(), SCREEN_NAME::LEVEL_COMPLETE);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
    On<game::LevelComplete>("Canvas/LevelComplete").OnContinueButton();
    // Checked before any frame runs, so the button itself has to lift the freeze that the win put
    // on game time.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_PLAY);
    stage.Frames(2);
    // The win raised LEVEL1 from 1 to 2, and two levels of five enemies make 10.
    EXPECT_EQ(GameManager::CONTROLLER->ThisScene->TotalEnemies, 10);

    // The pause screen's top bar then counts 17 coins per level of both scenes.
    On<game::GamePlayUI>("Canvas/GamePlay").OnPauseButton();
    stage.Frames(1);
    // LEVEL1 is now 2 and LEVEL2 still 1, so (2 + 1) * 17 = 51.
    EXPECT_EQ(TextAt("Canvas/Pause/TopBar/Coins"), "51");
}

TEST_F(GameScreensTest, AWonMissionOpensTheNextOneKeepsItsStarsAndContinueGoesOn) {
    // Mission 2 is made the highest open one, so that winning it has a next mission to open.
    Preferences::SetInt("LEVEL", 2);
    EnterGame(1, 2);
    // LEVEL1 is still 1 here and would give five enemies; the 10 come from mission 2.
    EXPECT_EQ(GameManager::CONTROLLER->ThisScene->TotalEnemies, 10) << "the mission sizes the level";
    KillAll();
    EXPECT_EQ(Preferences::GetInt("LEVEL"), 3);
    EXPECT_EQ(Preferences::GetInt("LEVEL_STARS2"), 10);
    EXPECT_EQ(Preferences::GetInt("TOTAL_STARS"), 10);
    // Despite the key's name, 1 stands for available.
    EXPECT_EQ(Preferences::GetInt("IS_LOCKED_CAR3"), 1) << "ten stars make the third character available";
    EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/StarsRow/Stars"), "10");
    On<game::LevelComplete>("Canvas/LevelComplete").OnContinueButton();
    EXPECT_EQ(GameManager::Instance().missionLevel, 3);
}

TEST_F(GameScreensTest, F1ShowsAndHidesTheHelpOncePerPress) {
    engine::Text& help = On<engine::Text>("Canvas/GamePlay/ControlsHelp");
    EXPECT_FALSE(help.Enabled());
    engine::InputFeed::KeyEvent(engine::Key::F1, true);
    stage.Frames(5);  // held
    EXPECT_TRUE(help.Enabled());
    // The help switches on a new press, so the key has to be seen released for a frame before the
    // second press counts.
    engine::InputFeed::KeyEvent(engine::Key::F1, false);
    stage.Frames(1);
    engine::InputFeed::KeyEvent(engine::Key::F1, true);
    stage.Frames(1);
    EXPECT_FALSE(help.Enabled());
}

TEST_F(GameScreensTest, TheMinimapIsUpExactlyWhileTheGameplayOverlayIsAndShowsTheSoldiersNearby) {
    engine::SceneObject* map = test::ObjectAt("Canvas/MiniMapGamePlay");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->ActiveSelf());
    stage.Frames(2);
    auto& minimap = *map->GetComponent<game::MiniMap>();
    // The expected count is worked out apart from the map, by distance on the ground: x and z
    // only, so a soldier's height does not matter.
    int near = 0;
    const Vec3 player = engine::SceneObject::FindWithTag("Player")->GetTransform().Position();
    for (engine::SceneObject* soldier : engine::SceneObject::FindAllWithTag("Enemy"))
        if (glm::length(Vec2(soldier->GetTransform().Position().x - player.x, soldier->GetTransform().Position().z - player.z)) <= minimap.range) ++near;
    // Without a soldier in range the next check would pass on 0 == 0.
    EXPECT_GT(near, 0);
    EXPECT_EQ(minimap.ShownMarkers(), near);

    On<game::GamePlayUI>("Canvas/GamePlay").OnPauseButton();
    // No frame has run since the press, so the map must be switched within the screen change
    // itself, and likewise on resume.
    EXPECT_FALSE(map->ActiveSelf());
    On<game::UIScreen>("Canvas/Pause").OnResumeButton();
    EXPECT_TRUE(map->ActiveSelf());
}

TEST(MiniMapPoint, PlacesOffsetsByThePlayersHeading) {
    struct Case {
        const char* what;
        Vec3 offset;
        Vec3 forward;
        std::optional<Vec2> expected;
    };
    // With a range of 40 and a map radius of 100, one unit of ground is 2.5 on the map: 20 ahead
    // gives 50 up, 10 to the right gives 25. Height is ignored, and the player's forward is always
    // up on the map. A distance of exactly 40 is still placed at the rim, 41 gives no point.
    const Case cases[] = {
        {"ahead is up", {0, 0, 20}, {0, 0, 1}, Vec2{0, 50}},
        {"right is right", {10, 5, 0}, {0, 0, 1}, Vec2{25, 0}},
        {"behind is down", {0, 0, -40}, {0, 0, 1}, Vec2{0, -100}},
        {"facing east, east is up", {20, 0, 0}, {1, 0, 0}, Vec2{0, 50}},
        {"facing east, north is left", {0, 0, 20}, {1, 0, 0}, Vec2{-50, 0}},
        {"beyond the range", {41, 0, 0}, {0, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto point = game::MiniMap::MapPoint(c.offset, c.forward, 40.0f, 100.0f);
        // An ASSERT, because the lines below read the expected point whenever the map returned
        // one.
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (point) {
            EXPECT_NEAR(point->x, c.expected->x, 1e-3f);
            EXPECT_NEAR(point->y, c.expected->y, 1e-3f);
        }
    }
}

}  // namespace
