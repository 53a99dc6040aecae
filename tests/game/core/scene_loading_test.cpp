// The loading screen and the splash scene.

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/loading_screen.h"
#include "game/core/splash.h"
#include "game/ui/ui_manager.h"
#include "stage.h"

using engine::SceneObject;

namespace game {
namespace {

// No frame runs in this test, so the bar and the text hold exactly what the direct ShowProgress
// calls put there.
TEST(LoadingScreenTest, ShowsProgressPlusATenthOnTheBarAndAsAPercentage) {
    test::Stage stage;
    SceneObject& object = stage.Create("Loading");
    object.SetActive(false);
    auto& bar = stage.Create("Bar", &object).AddComponent<engine::Image>();
    auto& text = stage.Create("Percentage", &object).AddComponent<engine::Text>();
    // The component is built apart and given its bar and text first, so both references are
    // already in place when it joins the object. AddComponent takes ownership, hence the cast of
    // its result to reach ShowProgress.
    auto screen = std::make_unique<LoadingScreen>();
    screen->loadingBar = &bar;
    screen->loadingPercentageText = &text;
    LoadingScreen& loading = static_cast<LoadingScreen&>(object.AddComponent(std::move(screen)));
    struct Case {
        float progress;
        const char* text;
        float fill;
    };
    // The last case is the upper end: 0.9 plus 0.1 fills the bar and reads "100 %". The fill is
    // compared with a tolerance because a float sum such as 0.45 + 0.1 need not equal 0.55
    // exactly.
    for (const Case& c : {Case{0.0f, "10 %", 0.1f}, Case{0.45f, "55 %", 0.55f}, Case{0.9f, "100 %", 1.0f}}) {
        loading.ShowProgress(c.progress);
        EXPECT_EQ(text.text, c.text);
        EXPECT_NEAR(bar.FillAmount(), c.fill, 1e-6f);
    }
}

TEST(LoadingScreenTest, TheMenuLoadsTheChosenGameSceneInTheBackgroundAndEntersItInPlay) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    stage.Load("Menu");
    stage.Frames(1);
    stage.GetEngine().Loader().SetBackgroundBudget(8);  // several frames of building
    // The scene has to be chosen before the loading screen is shown, because showing it starts the
    // load. The 2 leads to "GameScene-2", the name checked after the loop.
    GameManager::Instance().gameScene = 2;
    GameManager::UI->Show(SCREEN_NAME::LOADING);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_PLAY) << "set by the activation step";
    auto* loading = static_cast<LoadingScreen*>(GameManager::UI->GetUI(SCREEN_NAME::LOADING));
    // Read every frame after the per-frame steps, before a scene switch at the frame's end.
    engine::Ref<engine::Text> percentage(loading->loadingPercentageText.Get());
    std::vector<std::string> shown;
    stage.GetEngine().AddFrameHandler([&] {
        // The handler stays registered after the switch, when the text of the Menu scene is gone.
        // The reference then tests false and nothing more is recorded, so shown.back() is the
        // switching frame.
        if (percentage) shown.push_back(percentage->text);
    });
    // The limit of 200 frames turns a load that never finishes into a failed name check instead of
    // an endless loop.
    for (int frame = 0; frame < 200 && engine::SceneManager::ActiveSceneName() == "Menu"; ++frame) stage.Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene-2");
    // Start and the frame that reads the file at 10 %, the building frames rising,
    // and the switching frame at 100 %.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], "10 %");
    EXPECT_EQ(shown[1], "10 %");
    EXPECT_NE(shown[2], "10 %");
    EXPECT_EQ(shown.back(), "100 %");
    // stoi stops at the blank before the percent sign, so "55 %" compares as 55. Equal neighbours
    // are allowed, since the first two frames both show 10.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(std::stoi(shown[i - 1]), std::stoi(shown[i])) << "frame " << i;
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_PLAY);
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::MAIN_MENU) << "the new scene's own manager";
    // The new scene's manager needs one frame of its own to move from MAIN_MENU to GAME_PLAY.
    stage.Frames(1);
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::GAME_PLAY);
}

class SplashTest : public ::testing::Test {
protected:
    /// A splash scene at `buildIndex` of the fixture build list (Menu, Level).
    void LoadSplash(int buildIndex, float startFill) {
        auto root = std::make_unique<SceneObject>("Splash");
        auto bar = std::make_unique<SceneObject>("Bar");
        auto percentage = std::make_unique<SceneObject>("Percentage");
        engine::Image& image = bar->AddComponent<engine::Image>();
        image.SetFillAmount(startFill);
        Splash& splash = root->AddComponent<Splash>();
        splash.loadingBar = &image;
        splash.loadingPercentageText = &percentage->AddComponent<engine::Text>();
        // Moving the unique_ptrs below passes on ownership without moving the objects, so this
        // pointer stays good while the splash scene is loaded. It must not be read after the scene
        // changes.
        this->text = splash.loadingPercentageText.Get();
        engine::SceneTree::AttachChild(*root, std::move(bar));
        engine::SceneTree::AttachChild(*root, std::move(percentage));
        std::vector<std::unique_ptr<SceneObject>> roots;
        roots.push_back(std::move(root));
        stage.LoadBuilt("Splash", buildIndex, std::move(roots));
    }
    test::Stage stage{test::AssetsAt(GAME_FIXTURE_DIR)};
    engine::Text* text = nullptr;
};

TEST_F(SplashTest, AFullBarShowsOneHundredPercentEveryFrameAndTheSceneStillChangesAtThreeAndAHalfSeconds) {
    // The build list has two entries, so the index after 1 is 2, which is past the end.
    LoadSplash(1, 1.0f);
    const int framesBeforeLoad = 209;  // 3.5 s at 60 frames a second, less the first frame
    for (int frame = 0; frame < framesBeforeLoad; ++frame) {
        stage.Frames(1);
        ASSERT_EQ(text->text, "100 %") << frame;
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "Splash") << frame;
    }
    stage.Frames(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu") << "past the end of the build list: wraps to 0";
}

TEST_F(SplashTest, AnEmptyBarFillsInAboutThreeSecondsAndTheNextSceneOfTheBuildFollows) {
    LoadSplash(0, 0.0f);
    stage.Frames(1);
    EXPECT_EQ(text->text, "0 %");
    // The bar gains about 0.3 a second, so 3.4 s would give 1.02 and the bar is full just before
    // the change at 3.5 s.
    stage.RunFor(1.0);
    EXPECT_EQ(text->text, "30 %");
    stage.RunFor(2.4);  // 3.4 s: full, and still the splash
    EXPECT_EQ(text->text, "100 %");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Splash");
    // This brings the total to 3.6 s, past the change, and index 0 is followed by index 1.
    stage.RunFor(0.2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level");
}

}  // namespace
}  // namespace game
