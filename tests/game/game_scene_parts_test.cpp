// The player, HUD and screens every game scene places from the same templates, wired to
// that scene's own objects: the gun button changes guns, the player's death ends the
// level, and every in-game screen is listed with the screen manager.

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/shooter_kit.h"
#include "stage.h"
#include "ui/screen_driver.h"

namespace {

using game::GAME_STATUS;
using game::GameManager;
using game::SCREEN_NAME;

TEST(GameScenePartsTest, EachGameScenesPlacedPartsReachItsOwnObjects) {
    for (const char* scene : {"GameScene-1", "GameScene-2", "Stress"}) {
        SCOPED_TRACE(scene);
        test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
        kit::KitInput::Reset();
        stage.Load("Menu");
        stage.Frames(1);
        GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
        stage.Load(scene);
        stage.Frames(2);

        ASSERT_TRUE(GameManager::UI);
        for (SCREEN_NAME screen : {SCREEN_NAME::GAME_PLAY, SCREEN_NAME::PAUSE, SCREEN_NAME::GAME_OVER,
                                   SCREEN_NAME::LEVEL_COMPLETE, SCREEN_NAME::SETTINGS})
            EXPECT_NE(GameManager::UI->GetUI(screen), nullptr) << "screen " << static_cast<int>(screen);

        stage.RunFor(1.0);  // the first gun drawn
        kit::WeaponsManager* guns = kit::WeaponsManager::Current();
        ASSERT_NE(guns, nullptr);
        const int slot = guns->CurrentSlot();
        engine::SceneObject* gunButton = test::ObjectAt("HUD/Ammo/GunButton");
        ASSERT_NE(gunButton, nullptr);
        gunButton->GetComponent<engine::Button>()->Press();
        stage.RunFor(2.0);
        EXPECT_NE(guns->CurrentSlot(), slot) << "the gun button changes guns";

        kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
        kit::DamageInfo hit;
        hit.damage = player->GetHealth()->maxHealth;
        player->TakeDamage(hit);
        EXPECT_FALSE(player->IsAlive());
        stage.RunFor(1.1);
        EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_OVER) << "the player's death ends the level";
        EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::GAME_OVER);
    }
}

}  // namespace
