// The healing item in the shipped game scenes: the player, walking by the keys, picks
// it up and is healed. Regression: the scenes' player had no body, so no trigger ever
// reported the player's touch and items were never picked up.

#include <gtest/gtest.h>

#include "engine/core/input_feed.h"
#include "game/core/game_manager.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

TEST(ItemPickupSceneTest, ThePlayerWalksIntoAnItemAndIsHealed) {
    for (const char* scene : {"GameScene-1", "GameScene-2"}) {
        SCOPED_TRACE(scene);
        kit::KitInput::Reset();
        test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
        stage.Load("Menu");
        game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
        stage.Load(scene);
        stage.Frames(2);
        // Where the game placed the player, an item 2 m ahead.
        kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
        ASSERT_NE(player, nullptr);
        const engine::Vec3 feet = player->GetTransform().Position();
        const engine::Vec3 ahead = player->GetTransform().Forward();
        auto item = stage.GetEngine().Templates().Load("templates/items/AppleFood.json");
        ASSERT_TRUE(item.Ok()) << item.ErrorText();
        engine::Instantiate(*item.Value(), feet + 2.0f * ahead + engine::Vec3{0.0f, 0.3f, 0.0f}, engine::kQuatIdentity);
        kit::Health* health = player->GetHealth();
        kit::DamageInfo hit;
        hit.damage = 50.0f;
        health->TakeDamage(hit);
        const float hurt = health->CurrentHealth();
        stage.Frames(2);

        engine::InputFeed::KeyEvent(engine::Key::W, true);
        stage.RunFor(1.5);
        engine::InputFeed::KeyEvent(engine::Key::W, false);
        stage.Frames(2);
        EXPECT_GT(health->CurrentHealth(), hurt);
        EXPECT_EQ(engine::SceneObject::Find("AppleFood"), nullptr);
        engine::InputFeed::Reset();
        kit::KitInput::Reset();
    }
}

}  // namespace
