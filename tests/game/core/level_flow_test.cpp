// The level flow of a game scene: spawning, kill counting, complete and game over,
// the countdown, and the nearest-object helper.

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"
#include "game/core/level.h"
#include "game/core/timer.h"
#include "game/core/utility.h"
#include "game/ui/ui_manager.h"
#include "stage.h"

using engine::SceneObject;

namespace game {
namespace {

/// Stands in for an enemy soldier: reports its death to the level once.
class FakeSoldier : public engine::Behaviour {
public:
    // Lowering the count is what makes the scene spawn a replacement or start the completion wait.
    // It comes before the destruction, which only takes effect at the end of the frame.
    void Die() {
        GameScene& scene = *GameManager::CONTROLLER->ThisScene;
        scene.SetRemainingEnemies(scene.RemainingEnemies() - 1);
        engine::Destroy(Owner());
    }
};

ENGINE_REGISTER(FakeSoldier, engine::Behaviour) {}

// The tag and component sit on the template's root, so soldiers spawned from it carry both and can
// be found by component.
std::shared_ptr<const engine::Template> SoldierTemplate(const std::string& name) {
    auto root = std::make_unique<SceneObject>(name);
    root->tag = "Enemy";
    root->AddComponent<FakeSoldier>();
    return std::make_shared<const engine::Template>(std::move(root));
}

// The screen starts inactive and is left for the UI manager to show. The list entry refers to the
// component, which stays where it is when the object's owner moves.
std::unique_ptr<SceneObject> ScreenObject(SCREEN_NAME name, UIManager& ui) {
    auto object = std::make_unique<SceneObject>(engine::EnumName(name));
    object->SetActive(false);
    UIScreen& screen = object->AddComponent<UIScreen>();
    screen.Name = name;
    ui.UI_LIST.emplace_back(screen);
    return object;
}

// With the default time limit of 0 no countdown ends the level, so tests that are not about time
// leave it alone.
struct GameSceneSetup {
    int enemyPoints = 3;
    float timeLimit = 0.0f;
};

// Builds the smallest scene the level flow can run in: game state, controller with scene, spawning
// points, three screens and their manager. A test stores the career level under "LEVEL1" first,
// loads the scene and runs a frame to let the start steps spawn the soldiers.
class LevelFlowTest : public ::testing::Test {
protected:
    /// A game scene built in code, loaded with the game in play.
    void LoadGameScene(GameSceneSetup setup = {}) {
        std::vector<std::unique_ptr<SceneObject>> roots;
        auto state = std::make_unique<SceneObject>("GameManager");
        state->AddComponent<GameManager>();
        roots.push_back(std::move(state));

        auto root = std::make_unique<SceneObject>("GameController");
        root->AddComponent<GameController>();
        GameScene& scene = root->AddComponent<GameScene>();
        scene.enemyTemplates = {soldierA, soldierB};
        scene.timeLimit = setup.timeLimit;
        roots.push_back(std::move(root));
        for (int i = 0; i < setup.enemyPoints; ++i) {
            auto point = std::make_unique<SceneObject>("Point");
            point->tag = "Enemy-Spawning-Point";
            // The points stand at x = 0, 10, 20 and so on, so a soldier's x tells which point it
            // came from.
            point->GetTransform().SetPosition({10.0f * i, 0, 0});
            roots.push_back(std::move(point));
        }
        auto manager = std::make_unique<SceneObject>("UIManager");
        UIManager& ui = manager->AddComponent<UIManager>();
        for (SCREEN_NAME name : {SCREEN_NAME::GAME_PLAY, SCREEN_NAME::LEVEL_COMPLETE, SCREEN_NAME::GAME_OVER}) {
            auto screen = ScreenObject(name, ui);
            // The countdown lives under the play screen and writes to the Text on its own object,
            // so both components are needed there.
            if (name == SCREEN_NAME::GAME_PLAY) {
                auto timerObject = std::make_unique<SceneObject>("Timer");
                timerObject->AddComponent<engine::Text>();
                timerObject->AddComponent<Timer>();
                engine::SceneTree::AttachChild(*screen, std::move(timerObject));
            }
            roots.push_back(std::move(screen));
        }
        roots.push_back(std::move(manager));
        stage.LoadBuilt("GameScene-1", 1, std::move(roots));
        // Set before the first frame runs. Completing and ending a level both require the game to
        // be in play.
        GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    }

    GameScene& Scene() { return *GameManager::CONTROLLER->ThisScene; }
    std::vector<FakeSoldier*> Soldiers() { return SceneObject::FindAll<FakeSoldier>(); }
    void Kill(int count) {
        // The soldiers are looked up again for every kill, because a death removes one and may
        // bring in another.
        for (int i = 0; i < count; ++i) Soldiers().front()->Die();
        stage.Frames(1);  // the dead leave at the end of the frame
    }
    GAME_STATUS Status() { return GameManager::Instance().gameStatus; }

    test::Stage stage{test::AssetsAt(GAME_FIXTURE_DIR)};
    engine::TemplateRef soldierA{SoldierTemplate("Soldier-A")};
    engine::TemplateRef soldierB{SoldierTemplate("Soldier-B")};
};

// Five soldiers on three points wrap around: 0, 10, 20, then 0 and 10 again. The second load must
// begin at the first point with a count of 5, not carry on from where the previous scene stopped.
TEST_F(LevelFlowTest, LevelOneSpawnsFiveAtThePointsInTurnAndAReloadStartsAgain) {
    engine::Preferences::SetInt("LEVEL1", 1);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        LoadGameScene();
        stage.Frames(1);
        std::vector<float> xs;
        for (FakeSoldier* soldier : Soldiers()) xs.push_back(soldier->GetTransform().Position().x);
        EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 0, 10}));
        EXPECT_EQ(Scene().TotalEnemies, 5);
        EXPECT_EQ(Scene().spawnedEnemies, 5);
    }
}

// Level 3 has 15 soldiers with 6 on the field at once. Nine kills bring in nine more, 6 + 9 = 15,
// and leave 6 standing. From then on nobody is replaced, so five kills leave one.
TEST_F(LevelFlowTest, LevelThreeTopsUpPerKillUntilFifteenAndCompletesTwoSecondsAfterTheLast) {
    engine::Preferences::SetInt("LEVEL1", 3);
    LoadGameScene();
    stage.Frames(1);
    EXPECT_EQ(GameManager::Instance().currentLevel, 3);
    EXPECT_EQ(Scene().TotalEnemies, 15);
    EXPECT_EQ(Soldiers().size(), 6u);
    Kill(9);
    EXPECT_EQ(Scene().spawnedEnemies, 15);
    EXPECT_EQ(Soldiers().size(), 6u);
    Kill(5);
    EXPECT_EQ(Scene().spawnedEnemies, 15) << "never more than the total";
    EXPECT_EQ(Soldiers().size(), 1u);
    Kill(1);
    EXPECT_EQ(Scene().RemainingEnemies(), 0);
    // The checks at 1.9 and about 2.05 seconds enclose the two-second wait.
    stage.RunFor(1.9);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_PLAY);
    stage.RunFor(0.15);
    EXPECT_EQ(Status(), GAME_STATUS::SUCCESS);
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::LEVEL_COMPLETE);
}

// The absent key reads 0, giving a total of 0. Five soldiers still appear, but with nothing left
// to count the completion wait begins at the start and does not depend on them.
TEST_F(LevelFlowTest, ACareerLevelOfZeroCompletesTwoSecondsAfterTheSceneStarts) {
    LoadGameScene();  // "LEVEL1" absent
    stage.Frames(1);
    EXPECT_EQ(Scene().TotalEnemies, 0);
    EXPECT_EQ(Soldiers().size(), 5u);
    stage.RunFor(1.9);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_PLAY);
    stage.RunFor(0.15);
    EXPECT_EQ(Status(), GAME_STATUS::SUCCESS);
}

// The countdown ends the level one second after showing zero, so at about 4 seconds, while
// completion takes 2 seconds from the last kill. A kill at 2.5 would complete at 4.5 and loses;
// one at 1.5 completes at 3.5 and wins.
TEST_F(LevelFlowTest, TheFirstRoutineToDecideWinsTheRaceOfTheLastKillAgainstTheCountdown) {
    // The countdown reaches zero 3 s after the start step; the last kill comes
    // 0.5 s or 1.5 s before that.
    struct Case {
        double killAt;
        GAME_STATUS outcome;
    };
    for (const Case& c : {Case{2.5, GAME_STATUS::GAME_OVER}, Case{1.5, GAME_STATUS::SUCCESS}}) {
        SCOPED_TRACE(c.killAt);
        engine::Preferences::SetInt("LEVEL1", 1);
        LoadGameScene({.enemyPoints = 3, .timeLimit = 3.0f});
        stage.Frames(1);
        const double start = engine::Time::GameTime();
        Kill(4);
        // Takes off the time the first four kills have used and one frame more, so that the last
        // kill falls at the planned moment.
        stage.RunFor(c.killAt - (engine::Time::GameTime() - start) - stage.FrameTime());
        Kill(1);
        // Long enough for both waits to run out, so this also checks that the later one does not
        // overturn the result.
        stage.RunFor(4.0);
        EXPECT_EQ(Status(), c.outcome);
        EXPECT_EQ(GameManager::UI->CurrentScreen,
                  c.outcome == GAME_STATUS::SUCCESS ? SCREEN_NAME::LEVEL_COMPLETE : SCREEN_NAME::GAME_OVER);
    }
}

// One second of the wait passes before the pause and 0.9 after it, which is still short of two;
// another 0.2 completes it. The 5 seconds at time scale 0 add nothing.
TEST_F(LevelFlowTest, PausingWithTimeScaleZeroFreezesTheWaitAndResumingCompletes) {
    engine::Preferences::SetInt("LEVEL1", 1);
    LoadGameScene();
    stage.Frames(1);
    Kill(5);
    stage.RunFor(1.0);
    engine::Time::SetTimeScale(0.0f);
    GameManager::Instance().gameStatus = GAME_STATUS::PAUSE;
    stage.RunFor(5.0);
    EXPECT_EQ(Status(), GAME_STATUS::PAUSE);
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    engine::Time::SetTimeScale(1.0f);
    stage.RunFor(0.9);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_PLAY);
    stage.RunFor(0.2);
    EXPECT_EQ(Status(), GAME_STATUS::SUCCESS);
}

// In play, the end comes between 0.9 and 1.1 seconds after the call. When the game is paused, the
// same call must leave the status as it is.
TEST_F(LevelFlowTest, GameOverThisEndsTheLevelOneSecondLaterOnlyInPlay) {
    engine::Preferences::SetInt("LEVEL1", 1);
    LoadGameScene();
    stage.Frames(1);
    GameManager::CONTROLLER->GameOverThis();
    stage.RunFor(0.9);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_PLAY);
    stage.RunFor(0.2);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_OVER);

    LoadGameScene();
    stage.Frames(1);
    GameManager::Instance().gameStatus = GAME_STATUS::PAUSE;
    GameManager::CONTROLLER->GameOverThis();
    stage.RunFor(2.0);
    EXPECT_EQ(Status(), GAME_STATUS::PAUSE) << "the routine looked once and did nothing";
}

// Level 1 tries to spawn five soldiers. A failed spawn logs one line and the loop goes on, hence
// five lines and no soldier.
TEST_F(LevelFlowTest, AMissingSpawningPointOrTemplateIsLoggedNotACrash) {
    engine::Preferences::SetInt("LEVEL1", 1);
    LoadGameScene({.enemyPoints = 0});
    stage.Frames(1);
    EXPECT_EQ(Soldiers().size(), 0u);
    EXPECT_EQ(stage.Log().Count("GameScene: no Enemy-Spawning-Point in the scene; no soldier spawned"), 5);
}

TEST_F(LevelFlowTest, AMissionLevelCountsTheChildrenOfItsEnemiesObject) {
    LoadGameScene();
    stage.Frames(1);
    SceneObject& levelObject = stage.Create("Level");
    // Kept inactive while the children are added, so that the Level's creation step runs on
    // activation and finds them already there. Activated earlier, it would count an incomplete
    // object.
    levelObject.SetActive(false);
    SceneObject& enemies = stage.Create("Enemies", &levelObject);
    stage.Create("One", &enemies);
    stage.Create("Two", &enemies);
    stage.Create("Player-Spawning-Point", &levelObject);
    Level& level = levelObject.AddComponent<Level>();
    levelObject.SetActive(true);
    // Only the children of "Enemies" count, so the spawning point beside it is not included.
    EXPECT_EQ(level.TotalEnemies, 2);
    EXPECT_EQ(level.playerSpawningPoint.Get(), &levelObject.FindChild("Player-Spawning-Point")->GetTransform());
    level.SetRemainingEnemies(0);
    stage.RunFor(2.1);
    EXPECT_EQ(Status(), GAME_STATUS::SUCCESS);
}

class TimerTest : public LevelFlowTest {
protected:
    // Loads a new scene and starts the countdown by hand, under the name the tests later ask for.
    // A timer returned by an earlier call belongs to the replaced scene and must not be used after
    // the next call.
    Timer& StartCountdown(float seconds) {
        LoadGameScene();
        stage.Frames(1);
        Timer& timer = *SceneObject::FindFirst<Timer>();
        timer.RemainingTime = seconds;
        timer.StartRoutine(timer.StartTime(), "StartTime");
        return timer;
    }
    std::string Text(Timer& timer) { return timer.GUITimer->text; }
};

TEST_F(TimerTest, CountsDownInMinutesAndSecondsAndEndsTheLevelAtZero) {
    // Level 1 leaves five living soldiers, so only the countdown can end the level. With the key
    // absent the level would complete by itself after two seconds.
    engine::Preferences::SetInt("LEVEL1", 1);
    Timer& timer = StartCountdown(3.0f);
    for (const char* expected : {"00:02", "00:01", "00:00"}) {
        stage.RunFor(1.0);
        EXPECT_EQ(Text(timer), expected);
    }
    EXPECT_EQ(Status(), GAME_STATUS::GAME_PLAY);
    // Zero is shown for a full second before the level ends: the text reads "00:00" at 3 seconds
    // and the game is over just after 4.
    stage.RunFor(1.05);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_OVER);
    EXPECT_FALSE(timer.IsRoutineRunning("StartTime"));
}

TEST_F(TimerTest, HoursAreDroppedAndAPausedCountdownHoldsItsText) {
    engine::Preferences::SetInt("LEVEL1", 1);
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. One second later 3724 remain, and without
    // the hour that reads 02:04.
    Timer& longOne = StartCountdown(3725.0f);
    stage.RunFor(1.0);
    EXPECT_EQ(Text(longOne), "02:04");

    Timer& paused = StartCountdown(11.0f);
    stage.RunFor(1.0);
    ASSERT_EQ(Text(paused), "00:10");
    // The routine keeps running while paused but takes nothing off, so after three paused seconds
    // it goes on from 10 to 9.
    paused.IsPause = true;
    for (int i = 0; i < 3; ++i) {
        stage.RunFor(1.0);
        EXPECT_EQ(Text(paused), "00:10");
    }
    paused.IsPause = false;
    stage.RunFor(1.0);
    EXPECT_EQ(Text(paused), "00:09");
}

TEST_F(TimerTest, NoGameOverWhenNotInPlayAtZeroOrWhenTheStartValueIsNotWhole) {
    engine::Preferences::SetInt("LEVEL1", 1);
    Timer& notInPlay = StartCountdown(1.0f);
    // The status is checked when the countdown runs out. Outside play the routine simply ends and
    // changes nothing.
    GameManager::Instance().gameStatus = GAME_STATUS::PAUSE;
    stage.RunFor(3.0);
    EXPECT_EQ(Status(), GAME_STATUS::PAUSE);
    EXPECT_FALSE(notInPlay.IsRoutineRunning("StartTime"));

    // The countdown goes down in whole seconds: 2.5, 1.5, 0.5, -0.5. It stops below zero without
    // ever being exactly 0, and only an exact 0 ends the level.
    Timer& fractional = StartCountdown(2.5f);
    stage.RunFor(5.0);
    EXPECT_EQ(Status(), GAME_STATUS::GAME_PLAY);
    EXPECT_FLOAT_EQ(fractional.RemainingTime, -0.5f);
    EXPECT_FALSE(fractional.IsRoutineRunning("StartTime"));

    Timer& zero = StartCountdown(0.0f);
    EXPECT_EQ(Text(zero), "") << "a countdown from 0 ends at once without touching the text";
}

// With true, local positions are compared, otherwise world positions. A is 3 away locally but 97
// in the world because of its parent at 100, so it ties with B in the first case and loses in the
// second. A tie goes to whichever is listed first, and an empty list gives null.
TEST(UtilityTest, GetClosestObjectKeepsTheFirstOfEqualDistancesLocallyAndInTheWorld) {
    test::Stage stage;
    SceneObject& reference = stage.Create("Reference");
    SceneObject& parent = stage.Create("Parent");
    parent.GetTransform().SetPosition({100, 0, 0});
    SceneObject& a = stage.Create("A", &parent);
    SceneObject& b = stage.Create("B");
    SceneObject& c = stage.Create("C");
    a.GetTransform().SetLocalPosition({-3, 0, 0});  // world (97, 0, 0), local distance 3
    b.GetTransform().SetPosition({3, 0, 0});
    c.GetTransform().SetPosition({0, 0, -3});
    EXPECT_EQ(Utility::GetClosestObject(reference, {&b, &c}, false), &b);
    EXPECT_EQ(Utility::GetClosestObject(reference, {&c, &b}, false), &c);
    EXPECT_EQ(Utility::GetClosestObject(reference, {&a, &b}, true), &a);
    EXPECT_EQ(Utility::GetClosestObject(reference, {&a, &b}, false), &b);
    EXPECT_EQ(Utility::GetClosestObject(reference, {}, false), nullptr);
}

}  // namespace
}  // namespace game
