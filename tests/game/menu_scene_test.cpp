// The menu scene of the build, as the program boots it.

#include <gtest/gtest.h>

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "stage.h"

namespace game {
namespace {

TEST(MenuSceneTest, BootsWithTheGameStateScreensAndSoundsInPlace) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    // Ties the load by name below to the build's scene list: the menu has to be its first entry.
    ASSERT_EQ(stage.GetEngine().Loader().SceneNameAt(0), "Menu");
    stage.Load("Menu");
    stage.Frames(2);

    EXPECT_EQ(stage.Log().Count("Singelton Created..."), 2) << "GameManager and AdsManager";
    EXPECT_EQ(stage.Log().Count("Init Prefs"), 1);
    ASSERT_TRUE(GameManager::UI);
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::MAIN_MENU);
    EXPECT_TRUE(GameManager::UI->GetUI(SCREEN_NAME::MAIN_MENU)->Owner().ActiveSelf());
    ASSERT_TRUE(GameManager::SFX);
    for (const char* name : {"Click", "GamePlay", "Success", "Failure"}) {
        engine::AudioSource* source = GameManager::SFX->GetSound(name);
        // Has to be an ASSERT, since the next line reads the clip through this pointer.
        ASSERT_NE(source, nullptr) << name;
        EXPECT_GT(source->clip->Length(), 0.0f) << name;
    }
    EXPECT_TRUE(GameManager::SFX->GetSound("GamePlay")->loop);

    // The tweened scene selection slides in.
    GameManager::UI->Show(SCREEN_NAME::SCENE_SELECTION);
    // Half a second lets the slide finish. The screen must then rest within 0.001 of x = 0, and
    // the main menu must have been hidden by the same Show call.
    stage.RunFor(0.5);
    EXPECT_NEAR(GameManager::UI->GetUI(SCREEN_NAME::SCENE_SELECTION)->GetTransform().LocalPosition().x, 0.0f, 1e-3f);
    EXPECT_FALSE(GameManager::UI->GetUI(SCREEN_NAME::MAIN_MENU)->Owner().ActiveSelf());
    // The three lines are the two creation messages and the one prefs message counted above, so a
    // further line of any level logged during boot or the slide fails here too.
    EXPECT_TRUE(stage.Log().Lines().size() == 3u) << "no warnings or errors: " << stage.Log().Lines().back().text;
}

}  // namespace
}  // namespace game
