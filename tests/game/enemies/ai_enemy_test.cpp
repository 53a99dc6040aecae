// The soldier's state machine: noticing the player, firing and "RunAfterFiring", the
// comrade alert, patrol wrap, the kill report with its item, health thresholds and a
// restarted run.

#include <gtest/gtest.h>

#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"
#include "game/enemies/ai_enemy.h"
#include "platform/shooter_kit.h"
#include "stage.h"

using engine::SceneObject;
using game::AI_ENEMY_STATE;
using game::AI_Enemy;

namespace {

/// Counts trigger pulls.
class CountingGun : public engine::Behaviour, public kit::IWeapon {
public:
    int shots = 0;
    void StartShooting() override { ++shots; }
    void ResetShooting() override {}
};

ENGINE_REGISTER(CountingGun, engine::Behaviour) {}

// The tests find what a dead soldier left behind by the tag "Item", so the tag matters here and
// the name does not.
std::shared_ptr<const engine::Template> ItemTemplate() {
    auto root = std::make_unique<SceneObject>("AppleFood");
    root->tag = "Item";
    return std::make_shared<const engine::Template>(std::move(root));
}

class AIEnemyTest : public ::testing::Test {
protected:
    // The count is set after the first frame, so nothing that frame does can replace it. Ten keeps
    // a single kill in a test well away from being the last one, which behaves differently.
    void SetUp() override {
        std::vector<std::unique_ptr<SceneObject>> roots;
        auto state = std::make_unique<SceneObject>("GameManager");
        state->AddComponent<game::GameManager>();
        roots.push_back(std::move(state));
        auto controller = std::make_unique<SceneObject>("GameController");
        controller->AddComponent<game::GameController>();
        controller->AddComponent<game::GameScene>();
        roots.push_back(std::move(controller));
        stage.LoadBuilt("GameScene-1", 1, std::move(roots));
        SceneObject& body = stage.Create("Player");
        body.tag = "Player";
        body.AddComponent<kit::Health>().character = kit::CharacterKind::Player;
        body.AddComponent<kit::PlayerCharacter>();
        player = &body;
        stage.Frames(1);
        Scene().SetRemainingEnemies(10);
    }

    // Both pointers are followed unchecked, so this works only once SetUp has loaded the scene and
    // run its frame.
    game::GameScene& Scene() { return *game::GameManager::CONTROLLER->ThisScene; }

    // The gun sits on a child and is attached before the AI_Enemy component, so it exists by the
    // time the soldier starts. State and drop item are set before any frame runs, which lets the
    // first Frames call start the soldier in the requested state.
    AI_Enemy& Soldier(engine::Vec3 position, AI_ENEMY_STATE initial = AI_ENEMY_STATE::IDLE) {
        SceneObject& object = stage.Create("Soldier");
        object.tag = "Enemy";
        object.GetTransform().SetPosition(position);
        SceneObject& hands = stage.Create("Hands", &object);
        guns.push_back(&hands.AddComponent<CountingGun>());
        AI_Enemy& soldier = object.AddComponent<AI_Enemy>();
        soldier.CurrentState = initial;
        soldier.dropItem = ItemTemplate();
        return soldier;
    }

    void Waypoints(int count) {
        for (int i = 0; i < count; ++i) {
            SceneObject& point = stage.Create("Waypoint " + std::to_string(i));
            point.tag = "Waypoint";
            point.GetTransform().SetPosition({40.0f + 5.0f * i, 0.0f, 40.0f});
        }
    }

    void PlayerAt(engine::Vec3 position) { player->GetTransform().SetPosition(position); }
    // Works only for soldiers made by Soldier(), because the counter found among the children is
    // used without a null check.
    static int Shots(const AI_Enemy& soldier) {
        return soldier.Owner().GetComponentInChildren<CountingGun>()->shots;
    }

    test::Stage stage{test::AssetsAt(GAME_FIXTURE_DIR)};
    // Set in SetUp and owned by the stage; the tests only move it.
    SceneObject* player = nullptr;
    std::vector<CountingGun*> guns;
};

TEST_F(AIEnemyTest, NoticesThePlayerByDistanceAlone) {
    struct Case {
        float distance;
        AI_ENEMY_STATE expected;
    };
    // The limit itself is out of range. 100 + 15 is exact in float, so the second soldier stands
    // precisely on it and stays idle, while 14.9 is enough to make the first one fire.
    for (const Case& c : {Case{14.9f, AI_ENEMY_STATE::FIRE}, Case{15.0f, AI_ENEMY_STATE::IDLE}}) {
        SCOPED_TRACE(c.distance);
        PlayerAt({100.0f, 0.0f, 0.0f});
        AI_Enemy& soldier = Soldier({100.0f + c.distance, 0.0f, 0.0f});
        // A wall between them changes nothing.
        SceneObject& wall = stage.Create("Wall");
        wall.GetTransform().SetPosition({100.0f + c.distance / 2.0f, 1.0f, 0.0f});
        wall.AddComponent<engine::BoxCollider>().size = {0.5f, 4.0f, 4.0f};
        stage.Frames(3);
        EXPECT_EQ(soldier.CurrentState, c.expected);
        // Removal takes effect with the frame that follows. Without it, the soldier and the wall
        // of this case would still stand in the next one.
        engine::Destroy(soldier.Owner());
        engine::Destroy(wall);
        stage.Frames(1);
    }
}

TEST_F(AIEnemyTest, FiringOutOfRangeShootsOnceAndRunsThreeSecondsLaterUnlessDead) {
    for (bool dies : {false, true}) {
        SCOPED_TRACE(dies);
        PlayerAt({0.0f, 0.0f, 0.0f});
        // Fifty units is far beyond the 15 at which a soldier notices the player, so only the
        // explicit switch below can make this one fire.
        AI_Enemy& soldier = Soldier({50.0f, 0.0f, 0.0f});
        stage.Frames(2);
        // No frame runs between the switch and the checks: the shot is fired and FIRE is left
        // again inside this very call.
        soldier.SwitchState(AI_ENEMY_STATE::FIRE);
        EXPECT_EQ(Shots(soldier), 1);
        EXPECT_NE(soldier.CurrentState, AI_ENEMY_STATE::FIRE);
        stage.Frames(5);
        EXPECT_EQ(Shots(soldier), 1) << "fires exactly once";
        // Dying while the delayed run is still pending must cancel it, otherwise the soldier would
        // leave DEATH when the wait ends.
        if (dies) soldier.Die();
        // With the five frames before it, this makes about 3.08 s since the shot, just past the
        // three-second wait.
        stage.RunFor(3.0);
        EXPECT_EQ(soldier.CurrentState, dies ? AI_ENEMY_STATE::DEATH : AI_ENEMY_STATE::RUN);
        engine::Destroy(soldier.Owner());
        stage.Frames(1);
    }
}

TEST_F(AIEnemyTest, ADyingSoldierAlertsComradesByDistance) {
    struct Case {
        float comrade;  // from the dying soldier, along x
        float player;   // from the comrade
        AI_ENEMY_STATE expected;
    };
    // At 12 units a comrade runs, at 18 it walks and at 25 it does nothing. Closer in, at 7 or 3
    // units, its own distance to the player decides: idle at 100, run at 30, fire at 20.
    const Case cases[] = {
        {7.0f, 100.0f, AI_ENEMY_STATE::IDLE}, {12.0f, 100.0f, AI_ENEMY_STATE::RUN},
        {18.0f, 100.0f, AI_ENEMY_STATE::WALK}, {25.0f, 100.0f, AI_ENEMY_STATE::IDLE},
        {3.0f, 30.0f, AI_ENEMY_STATE::RUN},    {3.0f, 20.0f, AI_ENEMY_STATE::FIRE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.comrade << " / " << c.player);
        AI_Enemy& dying = Soldier({0.0f, 0.0f, 0.0f});
        AI_Enemy& comrade = Soldier({c.comrade, 0.0f, 0.0f});
        // The player shares the comrade's x, so c.player is their exact distance. The smallest is
        // 20, beyond the noticing range of 15, so both soldiers are still idle after two frames
        // and a change can only come from the alert.
        PlayerAt({c.comrade, 0.0f, c.player});
        stage.Frames(2);
        dying.Die();
        // The alert is delivered inside Die(), so the comrade's state is checked without running a
        // frame.
        EXPECT_EQ(comrade.CurrentState, c.expected);
        if (c.expected == AI_ENEMY_STATE::FIRE) {
            EXPECT_TRUE(comrade.IsIntensionalFiring());
            EXPECT_EQ(Shots(comrade), 1) << "fires in the same frame";
            stage.RunFor(2.0);
            EXPECT_EQ(comrade.CurrentState, AI_ENEMY_STATE::FIRE) << "keeps firing out of range";
            // Two seconds are about 120 frames, so more than 100 shots means it pulls the trigger
            // nearly every frame, unlike the single shot after a plain switch to FIRE out of
            // range.
            EXPECT_GT(Shots(comrade), 100);
            // 3.1 s after the alert the intentional firing is over, and the soldier runs.
            stage.RunFor(1.1);
            EXPECT_EQ(comrade.CurrentState, AI_ENEMY_STATE::RUN);
        }
        engine::Destroy(dying.Owner());
        engine::Destroy(comrade.Owner());
        stage.Frames(1);
    }
}

// An idle comrade 12 units away would be sent running, as the table in the previous test shows.
// Here both stand about that far from the dying soldier, and neither may change state.
TEST_F(AIEnemyTest, ComradesFiringOrDeadAreLeftAlone) {
    AI_Enemy& dying = Soldier({0.0f, 0.0f, 0.0f});
    AI_Enemy& firing = Soldier({12.0f, 0.0f, 0.0f});
    AI_Enemy& dead = Soldier({12.0f, 0.0f, 2.0f});
    PlayerAt({12.0f, 0.0f, 10.0f});  // in range of the firing one only
    stage.Frames(2);
    dead.Die();
    stage.Frames(1);
    ASSERT_EQ(firing.CurrentState, AI_ENEMY_STATE::FIRE);
    // Taken right before the death with no frame in between, so an extra shot could only come from
    // the alert.
    const int before = Shots(firing);
    dying.Die();
    EXPECT_EQ(firing.CurrentState, AI_ENEMY_STATE::FIRE);
    EXPECT_EQ(Shots(firing), before);
    EXPECT_EQ(dead.CurrentState, AI_ENEMY_STATE::DEATH);
}

TEST_F(AIEnemyTest, PatrolIndexWraps) {
    struct Case {
        int waypoints, startIndex, expected;
    };
    // Starting in WALK moves the index on by one, modulo the number of points: 2 of 3 wraps to 0,
    // and a single point follows itself. With no points at all the index must stay 0 and the
    // soldier keeps walking.
    for (const Case& c : {Case{1, 0, 0}, Case{3, 2, 0}, Case{3, 0, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.waypoints << " from " << c.startIndex);
        PlayerAt({-100.0f, 0.0f, -100.0f});
        std::vector<SceneObject*> points;
        for (int i = 0; i < c.waypoints; ++i) {
            points.push_back(&stage.Create("Waypoint"));
            points.back()->tag = "Waypoint";
        }
        AI_Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
        soldier.wayPointIndex = c.startIndex;
        soldier.CurrentState = AI_ENEMY_STATE::WALK;
        stage.Frames(2);
        EXPECT_EQ(soldier.WayPoints().size(), static_cast<size_t>(c.waypoints));
        EXPECT_EQ(soldier.wayPointIndex, c.expected);
        EXPECT_EQ(soldier.CurrentState, AI_ENEMY_STATE::WALK);
        engine::Destroy(soldier.Owner());
        // Soldiers collect their points by tag, so three left over from one case would make the
        // next count six instead of three.
        for (SceneObject* point : points) engine::Destroy(*point);
        stage.Frames(1);
    }
}

TEST_F(AIEnemyTest, EveryDeathButTheLastLeavesAnItemAboveTheBody) {
    // With two enemies left, the first death lowers the count to 1 and drops an item; the second
    // lowers it to 0 and drops nothing.
    Scene().SetRemainingEnemies(2);
    PlayerAt({100.0f, 0.0f, 100.0f});
    for (int remaining : {1, 0}) {
        SCOPED_TRACE(remaining);
        AI_Enemy& soldier = Soldier({5.0f, 0.0f, 3.0f});
        stage.Frames(2);
        soldier.Die();
        // The steps bracket the delays: the report is still due at 1.6 s and done at 1.75 s, and
        // at 2.85 s the body is gone.
        stage.RunFor(1.6);
        EXPECT_EQ(Scene().RemainingEnemies(), remaining + 1) << "not before 1.7 s";
        stage.RunFor(0.15);
        EXPECT_EQ(Scene().RemainingEnemies(), remaining);
        stage.RunFor(1.1);
        EXPECT_TRUE(SceneObject::FindAll<AI_Enemy>().empty()) << "the body goes 2.7 s after the death";
    }
    const std::vector<SceneObject*> items = SceneObject::FindAllWithTag("Item");
    ASSERT_EQ(items.size(), 1u);
    // The item keeps the body's x and z and lies one unit higher.
    EXPECT_EQ(items[0]->GetTransform().Position(), engine::Vec3(5.0f, 1.0f, 3.0f));
}

TEST_F(AIEnemyTest, DeathReportsOnceHoweverOftenItIsCalled) {
    AI_Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
    stage.Frames(2);
    soldier.Die();
    stage.Frames(10);
    // Ten frames are about 0.17 s, so the first report is still pending. The two seconds that
    // follow would also cover a second report, which would leave 8 instead of 9.
    soldier.Die();
    stage.RunFor(2.0);
    EXPECT_EQ(Scene().RemainingEnemies(), 9);
}

TEST_F(AIEnemyTest, HealthThresholds) {
    PlayerAt({100.0f, 0.0f, 100.0f});
    AI_Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
    stage.Frames(2);
    ASSERT_TRUE(soldier.IsRoutineRunning("State_Idle"));
    // Health goes from 100 to 20. That stops the idle routine although CurrentState still says
    // IDLE, so the state alone does not tell whether a routine is running.
    soldier.ChangeHealth(-80.0f);
    EXPECT_FLOAT_EQ(soldier.Health, 20.0f);
    EXPECT_FALSE(soldier.IsRoutineRunning("State_Idle"));
    EXPECT_EQ(soldier.CurrentState, AI_ENEMY_STATE::IDLE);
    // Reaching zero this way removes the soldier without the steps of Die(), so the count stays at
    // 10 and no item appears.
    soldier.ChangeHealth(-20.0f);
    stage.Frames(1);
    EXPECT_TRUE(SceneObject::FindAll<AI_Enemy>().empty());
    EXPECT_EQ(Scene().RemainingEnemies(), 10) << "no kill report";
    EXPECT_TRUE(SceneObject::FindAllWithTag("Item").empty());
}

TEST_F(AIEnemyTest, SwitchingToRunAgainRestartsTheRun) {
    PlayerAt({100.0f, 0.0f, 100.0f});
    AI_Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f}, AI_ENEMY_STATE::RUN);
    stage.Frames(2);
    stage.RunFor(2.0);
    // A run lasts between 2.0 and 2.6 s. The first wait would therefore end before the check 4 s
    // in; the soldier still runs there because this switch started a new wait, which is over at
    // 4.6 s.
    soldier.SwitchState(AI_ENEMY_STATE::RUN);
    stage.RunFor(2.0);
    EXPECT_EQ(soldier.CurrentState, AI_ENEMY_STATE::RUN) << "the first wait was dropped";
    stage.RunFor(0.6);
    EXPECT_NE(soldier.CurrentState, AI_ENEMY_STATE::RUN);
}

TEST(AIEnemyStateTest, EachStateIsItsTriggersId) {
    // Only the first entry names std::pair; the element type deduced from it serves for the others
    // as well.
    for (auto [state, name] : {std::pair{AI_ENEMY_STATE::IDLE, "Idle"}, {AI_ENEMY_STATE::WALK, "Walk"},
                               {AI_ENEMY_STATE::RUN, "Run"}, {AI_ENEMY_STATE::FIRE, "Fire"},
                               {AI_ENEMY_STATE::AIM, "Aim"}, {AI_ENEMY_STATE::DEATH, "Death"}}) {
        SCOPED_TRACE(name);
        // A state's value doubles as the id of its animator trigger, so renaming a trigger or
        // renumbering a state on one side only breaks the match.
        EXPECT_EQ(static_cast<int32_t>(state), engine::Animator::StringToHash(name));
    }
}

}  // namespace
