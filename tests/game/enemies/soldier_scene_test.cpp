// Soldiers in GameScene-1 as shipped: five patrol the waypoints in list order, one
// fires at a player who comes within range, and the player shoots each of them down
// with the player's gun until the level completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/core/input_feed.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"
#include "game/enemies/ai_enemy.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

using game::AI_ENEMY_STATE;
using game::AI_Enemy;
using game::GameManager;

class SoldierSceneTest : public ::testing::Test {
protected:
    std::set<AI_Enemy*> dead;

    void SetUp() override {
        kit::KitInput::Reset();
        stage.Load("Menu");
        engine::Preferences::SetInt("LEVEL1", 1);  // five soldiers, all spawned at the start
        GameManager::Instance().gameScene = 1;
        GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
        GameManager::Instance().initGun = 2;  // the rifle
        stage.Load("GameScene-1");
        stage.Frames(2);
        MovePlayer({100.0f, 0.0f, 100.0f}, 0.0f, 0.0f);  // out of everyone's way
        // Soldiers and the turret keep shooting at the player; this one outlasts them.
        kit::Health* health = kit::PlayerCharacter::Instance()->GetHealth();
        health->maxHealth = 1e6f;
        health->IncrementHealth(1e6f);
    }
    void TearDown() override {
        engine::InputFeed::Reset();
        kit::KitInput::Reset();
    }

    static void MovePlayer(engine::Vec3 feet, float yaw, float pitch) {
        kit::PlayerCharacter::Instance()->GetTransform().SetPosition(feet);
        kit::PlayerCamera::Instance()->SetLook(yaw, pitch);
        engine::Physics::SyncTransforms();
    }
    static std::vector<AI_Enemy*> Soldiers() { return engine::SceneObject::FindAll<AI_Enemy>(); }
    static game::GameScene& Scene() { return *GameManager::CONTROLLER->ThisScene; }
    // A soldier's body touches a waypoint's trigger box (2.5 m wide) this far from its
    // centre at most, half a second of walking included.
    static constexpr float kWaypointReach = 3.0f;
    static float DistanceToNearestWaypoint(const AI_Enemy& soldier) {
        const engine::Vec3 at = soldier.GetTransform().Position();
        float nearest = std::numeric_limits<float>::max();
        for (const auto& point : soldier.WayPoints()) {
            if (!point.Get()) continue;
            const engine::Vec3 d = point.Get()->Position() - at;
            nearest = std::min(nearest, std::hypot(d.x, d.z));
        }
        return nearest;
    }
    static float PlayerHealth() { return kit::PlayerCharacter::Instance()->GetHealth()->CurrentHealth(); }

    // A spot 6 m from the soldier with a clear line from eye height to its torso.
    static engine::Vec3 ClearSpotNear(const AI_Enemy& soldier) {
        const engine::Vec3 torso = soldier.GetTransform().Position() + engine::Vec3(0.0f, 1.3f, 0.0f);
        for (int step = 0; step < 16; ++step) {
            const float angle = static_cast<float>(step) * 0.3927f;
            const engine::Vec3 feet = soldier.GetTransform().Position() + 6.0f * engine::Vec3(std::sin(angle), 0.0f, -std::cos(angle));
            const engine::Vec3 eye = feet + engine::Vec3(0.0f, 1.6f, 0.0f);
            engine::RaycastHit hit;
            const engine::Vec3 toTorso = torso - eye;
            if (engine::Physics::Raycast(eye, engine::Normalized(toTorso), hit, engine::Distance(eye, torso) + 1.0f) && hit.object &&
                (hit.object == &soldier.Owner() || hit.object->IsDescendantOf(soldier.Owner())))
                return feet;
        }
        return soldier.GetTransform().Position() + engine::Vec3(0.0f, 0.0f, -6.0f);
    }

    // Aims the player's view at a point and holds the trigger until `done` or a timeout.
    template <typename Done>
    bool ShootAt(const AI_Enemy& soldier, Done done) {
        for (int frame = 0; frame < 600; ++frame) {
            if (done()) break;
            const engine::Vec3 eye = kit::PlayerCamera::Instance()->GetTransform().Position();
            const engine::Vec3 target = soldier.GetTransform().Position() + engine::Vec3(0.0f, 1.3f, 0.0f);
            const engine::Vec3 d = target - eye;
            const float yaw = std::atan2(d.x, d.z) * 57.29578f;
            const float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * 57.29578f;
            kit::PlayerCamera::Instance()->SetLook(yaw, pitch);
            engine::InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
            stage.Frames(1);
        }
        engine::InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
        stage.Frames(1);
        return done();
    }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
};

TEST_F(SoldierSceneTest, FivePatrolInListOrderFireWithinRangeAndFallToThePlayer) {
    ASSERT_EQ(Soldiers().size(), 5u);
    const size_t waypointCount = Soldiers().front()->WayPoints().size();
    ASSERT_EQ(waypointCount, 6u);

    // Patrol: every soldier walks, and each new point handed out follows the last one and
    // is handed out at a waypoint. The walk lasts until each soldier has reached a waypoint,
    // at most as long as the longest first leg takes at walking pace (with a margin): no
    // soldier needs to cross another waypoint's volume on its way to make it in time.
    std::map<AI_Enemy*, int> last, reached;
    float longestLeg = 0.0f;
    for (AI_Enemy* soldier : Soldiers()) {
        last[soldier] = soldier->wayPointIndex;
        const auto* agent = soldier->Owner().GetComponent<engine::NavigationAgent>();
        ASSERT_TRUE(agent && agent->HasPath()) << soldier->Owner().name;
        longestLeg = std::max(longestLeg, agent->RemainingDistance());
    }
    const double patrolTime = longestLeg / AI_Enemy::kWalkSpeed * 1.2 + 5.0;
    auto everyoneReached = [&] {
        for (AI_Enemy* soldier : Soldiers())
            if (reached[soldier] == 0) return false;
        return true;
    };
    for (double walked = 0.0; walked < patrolTime && !everyoneReached(); walked += 0.5) {
        stage.RunFor(0.5);
        for (AI_Enemy* soldier : Soldiers()) {
            ASSERT_EQ(soldier->CurrentState, AI_ENEMY_STATE::WALK);
            if (soldier->wayPointIndex == last[soldier]) continue;
            EXPECT_EQ(soldier->wayPointIndex, (last[soldier] + 1) % static_cast<int>(waypointCount));
            EXPECT_LT(DistanceToNearestWaypoint(*soldier), kWaypointReach) << soldier->Owner().name;
            last[soldier] = soldier->wayPointIndex;
            ++reached[soldier];
        }
    }
    for (AI_Enemy* soldier : Soldiers()) EXPECT_GE(reached[soldier], 1) << "reached a waypoint's volume";

    // A player 14.9 units from a soldier, in the open yard, is fired at and hurt.
    AI_Enemy& first = *Soldiers().front();
    const engine::Vec3 at = first.GetTransform().Position();
    const engine::Vec3 toCentre = engine::Normalized(engine::Vec3(-at.x, 0.0f, -at.z));
    MovePlayer(at + toCentre * 14.9f, 0.0f, 0.0f);
    const float healthBefore = PlayerHealth();
    stage.Frames(2);
    EXPECT_EQ(first.CurrentState, AI_ENEMY_STATE::FIRE);
    stage.RunFor(1.0);
    EXPECT_LT(PlayerHealth(), healthBefore);

    // The player kills each soldier; each kill lowers the count 1.7 s after that death.
    ASSERT_EQ(Scene().RemainingEnemies(), 5);
    std::vector<double> deaths, reports;
    int remaining = 5;
    auto watch = [&] {
        for (AI_Enemy* soldier : Soldiers())
            if (soldier->CurrentState == AI_ENEMY_STATE::DEATH && !dead.count(soldier)) {
                dead.insert(soldier);
                deaths.push_back(engine::Time::GameTime());
            }
        for (; remaining > Scene().RemainingEnemies(); --remaining) reports.push_back(engine::Time::GameTime());
    };
    for (int round = 0; round < 10 && remaining > 0; ++round) {
        AI_Enemy* target = nullptr;
        for (AI_Enemy* soldier : Soldiers())
            if (soldier->CurrentState != AI_ENEMY_STATE::DEATH) target = soldier;
        if (!target) {
            stage.Frames(1);
            watch();
            continue;
        }
        SCOPED_TRACE(target->Owner().name);
        MovePlayer(ClearSpotNear(*target), 0.0f, 0.0f);
        ASSERT_TRUE(ShootAt(*target, [&] {
            watch();
            return target->CurrentState == AI_ENEMY_STATE::DEATH;
        }));
        for (int frame = 0; frame < 200; ++frame) {
            stage.Frames(1);
            watch();
        }
    }
    ASSERT_EQ(deaths.size(), 5u);
    ASSERT_EQ(reports.size(), 5u);
    for (size_t i = 0; i < deaths.size(); ++i) EXPECT_NEAR(reports[i] - deaths[i], 1.7, 0.02) << "kill " << i;
    EXPECT_EQ(remaining, 0);
    stage.RunFor(2.0);
    EXPECT_EQ(GameManager::Instance().gameStatus, game::GAME_STATUS::SUCCESS);
}

}  // namespace
