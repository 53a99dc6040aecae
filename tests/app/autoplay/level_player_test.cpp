// The bot in a level of the real game scene, playing through its controls only.

#include <gtest/gtest.h>

#include "app/autoplay/bot_controls.h"
#include "app/autoplay/bot_random.h"
#include "app/autoplay/level_player.h"
#include "app/boot.h"
#include "engine/core/input_feed.h"
#include "game/enemies/ai_enemy.h"
#include "game/enemies/secure_cam.h"
#include "kit/input/kit_input.h"
#include "kit/player/player_character.h"
#include "stage.h"

namespace {

// Regression: the bot walked past a turret that was firing at it.
TEST(LevelPlayerTest, ATurretFiringAtTheBotIsShotUntilItBreaks) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    engine::InputFeed::Reset();
    engine::Preferences::SetInt("IS_FIRST_TIME", 1);
    ASSERT_TRUE(app::Boot(stage.GetEngine(), "GameScene-1", stage.FrameTime()).Ok());
    stage.Frames(2);
    engine::SceneObject* turretObject = engine::SceneObject::Find("SecureCam-1");
    ASSERT_NE(turretObject, nullptr);
    game::SecureCam& turret = *turretObject->GetComponent<game::SecureCam>();
    // The soldiers stand aside, so only the turret is there to fight.
    for (game::AI_Enemy* soldier : engine::SceneObject::FindAll<game::AI_Enemy>()) soldier->Owner().SetActive(false);
    kit::PlayerCharacter& player = *kit::PlayerCharacter::Instance();
    player.GetTransform().SetPosition(turretObject->GetTransform().Position() + engine::Vec3{0.0f, 0.0f, -7.0f});
    stage.Frames(1);

    app::autoplay::BotRandom random(7);
    app::autoplay::BotControls controls;
    controls.ReadBindings(stage.GetEngine().AssetPath(kit::InputBindings::kDefaultFile));
    app::autoplay::LevelPlayer bot(random);
    bot.Begin();
    for (int frame = 0; frame < 60 * 20 && turret.alive; ++frame) {
        bot.Step(controls);
        controls.Send();
        stage.Frames(1);
    }
    EXPECT_FALSE(turret.alive) << "the turret still stands after 20 s";
    engine::InputFeed::Reset();
}

}  // namespace
