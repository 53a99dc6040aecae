// The stress scene as shipped: the larger game scene's ground and buildings with thirty
// soldiers fighting the player, dusk lamps, debris, hit marks and the HUD, run headless
// for several seconds without a warning or an error.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/core/game_manager.h"
#include "game/enemies/ai_enemy.h"
#include "game/ui/ui_manager.h"
#include "game/weapons/debris.h"
#include "game/weapons/hit_effect.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

using game::AI_ENEMY_STATE;
using game::AI_Enemy;
using game::GameManager;

constexpr int kSoldiers = 30;
constexpr int kDebrisPieces = 200;
constexpr int kFrames = 480;

// What the fight showed over all its frames. Flashes, marks and particles come and go, so the
// highest count in a single frame is kept; a look at the last frame alone could miss them.
struct FightSeen {
    // A set, so a soldier seen firing in many frames counts once. The pointers serve only as
    // identities and are not followed.
    std::set<const AI_Enemy*> fired;
    int mostMuzzleFlashes = 0;
    int mostHitMarks = 0;
    int mostParticles = 0;
};

// Looks only at lights below a soldier in the hierarchy, which keeps the scene's lamps out of the
// count.
int LitMuzzles() {
    int lit = 0;
    for (const AI_Enemy* soldier : engine::SceneObject::FindAll<AI_Enemy>())
        for (const engine::Light* light : soldier->Owner().GetComponentsInChildren<engine::Light>())
            lit += light->Enabled() ? 1 : 0;
    return lit;
}

// Adds up every particle system found in the scene, whichever object it belongs to.
int LiveParticles() {
    int count = 0;
    for (const engine::ParticleSystem* system : engine::SceneObject::FindAll<engine::ParticleSystem>())
        count += system->ParticleCount();
    return count;
}

TEST(StressSceneTest, ThirtySoldiersFightThePlayerAmongLampsDebrisAndHitMarksWithoutAnError) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    kit::KitInput::Reset();
    stage.Load("Menu");
    stage.Frames(1);
    GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    // Drops what the menu logged, so the check at the end judges only the stress scene, its
    // loading included.
    stage.Log().Clear();
    stage.Load("Stress");
    stage.Frames(2);

    EXPECT_EQ(engine::SceneObject::FindAll<AI_Enemy>().size(), static_cast<size_t>(kSoldiers));
    int pieces = 0;
    // A pile is one Debris object with its pieces below it, so the pieces are counted by their
    // rigid bodies and summed over the piles.
    for (const game::Debris* pile : engine::SceneObject::FindAll<game::Debris>())
        pieces += static_cast<int>(pile->Owner().GetComponentsInChildren<engine::RigidBody>().size());
    EXPECT_EQ(pieces, kDebrisPieces);
    int lamps = 0;
    // The conditional covers both tests: a light adds 1 only if its object is named "Light" and
    // also has a parent.
    for (const engine::Light* light : engine::SceneObject::FindAll<engine::Light>())
        lamps += light->Owner().name == "Light" && light->Owner().GetTransform().Parent() ? 1 : 0;
    EXPECT_GE(lamps, 8) << "the dusk lamps";
    ASSERT_NE(kit::Hud::Instance(), nullptr);

    FightSeen seen;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Sampling follows each single frame, because a soldier's firing state or a flash may be
        // gone a few frames later.
        stage.Frames(1);
        for (const AI_Enemy* soldier : engine::SceneObject::FindAll<AI_Enemy>())
            if (soldier->CurrentState == AI_ENEMY_STATE::FIRE) seen.fired.insert(soldier);
        seen.mostMuzzleFlashes = std::max(seen.mostMuzzleFlashes, LitMuzzles());
        seen.mostHitMarks = std::max(seen.mostHitMarks, static_cast<int>(engine::SceneObject::FindAll<game::HitEffect>().size()));
        seen.mostParticles = std::max(seen.mostParticles, LiveParticles());
    }

    // The set reaches thirty only if each soldier was in the FIRE state in at least one sampled
    // frame; they need not fire together.
    EXPECT_EQ(seen.fired.size(), static_cast<size_t>(kSoldiers)) << "every soldier joins the fight";
    EXPECT_GE(seen.mostMuzzleFlashes, 10) << "muzzle flashes lit at once";
    EXPECT_GE(seen.mostHitMarks, 30) << "hit marks at once";
    EXPECT_GE(seen.mostParticles, 100) << "particles alive at once";
    const kit::Health* health = kit::PlayerCharacter::Instance()->GetHealth();
    EXPECT_LT(health->CurrentHealth(), health->maxHealth) << "the soldiers hit the player";
    // The player has to be hurt but still alive after all the frames, since a death would end the
    // level and replace the GAME_PLAY screen checked below. Changes to the soldiers' damage or aim
    // can therefore fail this test.
    EXPECT_GT(health->CurrentHealth(), 0.0f);
    ASSERT_TRUE(GameManager::UI);
    EXPECT_EQ(GameManager::UI->CurrentScreen, game::SCREEN_NAME::GAME_PLAY);
    EXPECT_EQ(engine::SceneObject::FindAll<AI_Enemy>().size(), static_cast<size_t>(kSoldiers));
    // Info lines may be of any number here, but a single line of another level fails the test and
    // prints its text.
    for (const engine::LogLine& line : stage.Log().Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

}  // namespace
