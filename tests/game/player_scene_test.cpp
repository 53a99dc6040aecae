// The player in a game scene as shipped: walking it with injected input, and its
// death ending the level.

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

using engine::Input;
using engine::Key;
using game::GAME_STATUS;
using game::GameManager;

// Each test gets its own Stage and starts in a running level, with the player placed at a known
// point and already on the ground. The expected coordinates below hold only from that start.
class PlayerSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::KitInput::Reset();
        stage.Load("Menu");
        engine::Preferences::SetInt("LEVEL1", 1);
        GameManager::Instance().gameScene = 1;
        GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
        // The first player spawning point: (0, 1, 0), facing +z.
        engine::Random::SetSource([] { return 0u; });
        stage.Load("GameScene-1");
        stage.RunFor(1.0);  // start, drop onto the ground
        // The constant source is needed just until the player is placed. The tests themselves run
        // with the source unset again.
        engine::Random::SetSource(nullptr);
    }
    void TearDown() override {
        // Input state is static and outlives the Stage, so it is cleared here to keep one test's
        // keys out of the next.
        Input::Reset();
        kit::KitInput::Reset();
    }
    engine::Vec3 Feet() const { return kit::PlayerCharacter::Instance()->GetTransform().Position(); }
    // Holds one key for the given time. The two frames after the release let it take effect, so a
    // following Feet() or Hold() starts from a player no longer driven by this key.
    void Hold(Key key, double seconds) {
        Input::KeyEvent(key, true);
        stage.RunFor(seconds);
        Input::KeyEvent(key, false);
        stage.Frames(2);
    }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
};

TEST_F(PlayerSceneTest, InjectedKeysWalkThePlayerAroundACrateToAMarkedSpot) {
    ASSERT_NE(kit::PlayerCharacter::Instance(), nullptr);
    EXPECT_NEAR(Feet().x, 0.0f, 0.01f);
    EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
    // Crate-14 stands between the spawning point and the spot at (12, 0, 1).
    Hold(Key::D, 2.5);
    // The stop is at x = 5.56. The later legs fit a walk of about 4 units a second, at which 2.5
    // seconds would reach x = 10 with nothing in the way.
    EXPECT_NEAR(Feet().x, 5.96f - 0.4f, 0.1f) << "the crate stops a straight walk";
    // W passes the crate at z of about 4, D adds 6.4 to x (5.56 to 11.96), and S takes 3 off z,
    // which leaves about 1.
    Hold(Key::W, 1.0);
    Hold(Key::D, 1.6);
    Hold(Key::S, 0.75);
    EXPECT_NEAR(Feet().x, 12.0f, 0.3f);
    EXPECT_NEAR(Feet().z, 1.0f, 0.3f);
    EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
}

TEST_F(PlayerSceneTest, DamageKillsThePlayerAndTheLevelEndsAsGameOverOneSecondLater) {
    kit::DamageInfo hit;
    hit.damage = 60.0f;
    kit::PlayerCharacter::Instance()->TakeDamage(hit);
    // The two hits bracket the player's health: with 100, the first leaves 40 and the second takes
    // more than what is left.
    EXPECT_TRUE(kit::PlayerCharacter::Instance()->IsAlive());
    kit::PlayerCharacter::Instance()->TakeDamage(hit);
    EXPECT_FALSE(kit::PlayerCharacter::Instance()->IsAlive());
    // Checks at 0.9 and 1.05 seconds after the death pin the delay from both sides: the status
    // must not change early, nor much later than one second.
    stage.RunFor(0.9);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_PLAY);
    stage.RunFor(0.15);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_OVER);
    EXPECT_EQ(GameManager::UI->CurrentScreen, game::SCREEN_NAME::GAME_OVER);
}

}  // namespace
