// The boot path of the program.

#include <gtest/gtest.h>

#include "app/boot.h"
#include "game/core/game_manager.h"
#include "stage.h"

namespace {

// Boots the real assets through a stage and checks the scene that results, then checks the scene
// name rules without an engine. Stored preferences are set before the boot, since the level is
// taken from them while the scene starts. Refusals are compared by their full text, so renaming or
// adding a scene in the build list means changing the expected messages here.
TEST(BootTest, BootingIntoAGameSceneEntersItInPlayWithItsStoredLevel) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    engine::Preferences::SetInt("IS_FIRST_TIME", 1);  // not a first run: keep LEVEL1 as stored
    engine::Preferences::SetInt("LEVEL1", 2);
    ASSERT_TRUE(app::Boot(stage.GetEngine(), "GameScene-1", stage.FrameTime()).Ok());
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene-1");
    EXPECT_EQ(game::GameManager::Instance().gameStatus, game::GAME_STATUS::GAME_PLAY);
    // The stored level is checked after one frame has run, unlike the scene and the status, which
    // must hold as soon as the boot returns.
    stage.Frames(1);
    EXPECT_EQ(game::GameManager::Instance().currentLevel, 2);
    EXPECT_EQ(engine::SceneObject::FindAllWithTag("Enemy").size(), 6u);
    // A long stretch of idle play must not end the level or switch the scene.
    stage.Frames(300);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene-1");
}

TEST(BootTest, BootingWithoutASceneStaysInTheMenuAndAnUnknownSceneIsRefused) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    ASSERT_TRUE(app::Boot(stage.GetEngine(), "", stage.FrameTime()).Ok());
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 0);
    // The second boot uses the engine that already stands in the menu.
    engine::Status refused = app::Boot(stage.GetEngine(), "Nowhere", stage.FrameTime());
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.ErrorText(),
              "the build list has no scene 'Nowhere'; its scenes are: Menu, GameScene-1, GameScene-2, Splash; its test scenes: Stress");
}

TEST(BootTest, SceneNamesAreCheckedAgainstTheBuildListAndItsTestScenes) {
    struct Case {
        const char* scene;
        const char* error;  // empty: accepted
    };
    // An empty name passes because it means no scene was asked for. Matching is case-sensitive:
    // 'gamescene-2' is refused although GameScene-2 exists.
    const Case cases[] = {
        {"", ""},
        {"GameScene-2", ""},
        {"Stress", ""},
        {"gamescene-2", "the build list has no scene 'gamescene-2'; its scenes are: Menu, GameScene-1, GameScene-2, Splash; its test scenes: Stress"},
        {"Nowhere", "the build list has no scene 'Nowhere'; its scenes are: Menu, GameScene-1, GameScene-2, Splash; its test scenes: Stress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const engine::Status checked = app::CheckSceneName(FPS_ASSET_DIR, c.scene);
        EXPECT_EQ(checked.Ok() ? "" : checked.ErrorText(), c.error);
    }
    // False covers ordinary scenes and unknown names alike, so it does not show that a scene
    // exists.
    for (const char* scene : {"", "Menu", "GameScene-1", "Nowhere"}) EXPECT_FALSE(app::IsTestScene(FPS_ASSET_DIR, scene)) << scene;
    EXPECT_TRUE(app::IsTestScene(FPS_ASSET_DIR, "Stress"));
    const engine::Status noList = app::CheckSceneName("/nonexistent-assets", "Menu");
    ASSERT_FALSE(noList.Ok());
    EXPECT_EQ(noList.ErrorText(), "build.json: file not found in /nonexistent-assets");
}

}  // namespace
