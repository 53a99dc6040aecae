// Pictures of the screens as a player sees them, drawn with OpenGL ES under SDL's
// offscreen driver on software Mesa (skipped, loudly, where no GL context can be
// made). Each is saved as screens/<name>.png in the test's directory and checked at
// the pixels where a broken screen would show.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/input_feed.h"
#include "game/core/game_controller.h"
#include "game/core/game_scene.h"
#include "game/ui/game_play_ui.h"
#include "game/ui/selection_menu.h"
#include "offscreen_gl.h"
#include "platform/ads.h"
#include "screen_driver.h"

using engine::Vec2;
using game::GameManager;
using game::SCREEN_NAME;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Rgb {
    int r, g, b;
};

// These are loose ranges and not exact colours, so shaded and blended pixels still count. Each
// looks only at the channels it names: IsBlue compares blue with red alone, so a cyan of (0, 255,
// 255) passes as blue too.
bool IsGold(Rgb p) { return p.r > 200 && p.g > 150 && p.b < 110; }
bool IsBlue(Rgb p) { return p.b > 140 && p.b > p.r + 60; }
bool IsGreen(Rgb p) { return p.g > 120 && p.g > p.r + 40 && p.g > p.b + 40; }
bool IsRed(Rgb p) { return p.r > 170 && p.g < 90 && p.b < 90; }
// The three channels together stay below 180, an average under 60 each.
bool IsDark(Rgb p) { return p.r + p.g + p.b < 180; }

class ScreensImageTest : public ::testing::Test {
protected:
    // One context serves the whole suite, while each test still gets its own stage as a member of
    // the fixture.
    static void SetUpTestSuite() { test::OffscreenGl::Open(kWidth, kHeight); }
    static void TearDownTestSuite() { test::OffscreenGl::Close(); }
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running. The stage member already exists by
        // then; only the loading of scenes depends on the context.
        if (!test::OffscreenGl::Renderer())
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the screen pictures were not made ("
                         << test::OffscreenGl::WhyNot() << ") ***\n";
        engine::InputFeed::Reset();
        stage.Load("Menu");
        stage.Frames(2);
    }

    /// Draws the current frame, saves it and keeps its pixels for Pixel().
    void Picture(const std::string& name) {
        stage.Frames(1);
        // Each picture replaces the pixels of the one before, so Pixel() and CountIn() speak of
        // the latest one and need at least one picture to have been made.
        ASSERT_TRUE(test::OffscreenGl::Snapshot("screens/" + name + ".png", m_pixels));
    }
    Rgb Pixel(Vec2 at) const {
        // Four bytes for each pixel, row after row without gaps: (10, 2) starts at (2 * 1280 + 10)
        // * 4 = 10280. The point has to lie inside the picture, since it is not checked here.
        const size_t i = (static_cast<size_t>(at.y) * kWidth + static_cast<size_t>(at.x)) * 4u;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    /// How many pixels of a widget's rectangle pass `test`.
    int CountIn(std::string_view path, const std::function<bool(Rgb)>& test) const {
        const engine::SceneObject* widget = test::ObjectAt(path);
        if (!widget) {
            ADD_FAILURE() << "no widget at " << path;
            return 0;
        }
        // The rectangle comes from the live widget and the colours from the saved picture, so
        // count before anything moves the widget. Corners 0 and 2 are opposite, with the smaller
        // coordinates at 0. Parts outside the window are passed over.
        const auto corners = widget->GetComponent<engine::RectTransform>()->ScreenCorners();
        int count = 0;
        for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[2].y); ++y)
            for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && test(Pixel(Vec2(x, y)))) ++count;
        return count;
    }
    // Reads a single pixel, so whatever is drawn over the middle of the widget decides the result.
    // Where that could be a caption, the tests read a point to the side instead.
    Rgb CentreOf(std::string_view path) const { return Pixel(test::CentreOf(*test::ObjectAt(path))); }
    // Works the menu's own buttons, so it has to start on the main menu, where SetUp leaves the
    // stage.
    void EnterGame() {
        driver.Click("Canvas/MainMenu/PlayButton");
        driver.Click("Canvas/SceneSelection/Scene-1/SceneButton");
        ASSERT_TRUE(driver.WaitForScene("GameScene-1"));
        stage.Frames(3);
    }

    // Declared before the driver, which is built from it and keeps a reference to it.
    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
    test::ScreenDriver driver{stage};
    std::vector<uint8_t> m_pixels;
};


TEST_F(ScreensImageTest, MainMenu) {
    Picture("main_menu");
    EXPECT_GT(CountIn("Canvas/MainMenu/Title", IsGold), 500) << "the yellow title";
    EXPECT_TRUE(IsBlue(CentreOf("Canvas/MainMenu/PlayButton")));
    // Read 80 pixels left of the centre, so that the button's face is tested and not a caption in
    // its middle.
    EXPECT_TRUE(IsRed(Pixel(test::CentreOf(*test::ObjectAt("Canvas/MainMenu/ExitButton")) + Vec2(-80, 0))));
    EXPECT_GT(CountIn("Canvas/MainMenu/TopBar/CoinIcon", IsGold), 200) << "the coin of the top bar";

    driver.Click("Canvas/MainMenu/SettingsButton");
    // Only the sound is switched, so one picture holds both states: green for on and red for off.
    // The check for no green at all makes sure that the old state is not still drawn.
    driver.Click("Canvas/MainMenu/SettingsPanel/SoundButton");  // off
    Picture("settings");
    EXPECT_GT(CountIn("Canvas/MainMenu/SettingsPanel/MusicButton", IsGreen), 500) << "music on";
    EXPECT_GT(CountIn("Canvas/MainMenu/SettingsPanel/SoundButton", IsRed), 500) << "sound off";
    EXPECT_EQ(CountIn("Canvas/MainMenu/SettingsPanel/SoundButton", IsGreen), 0);
}

TEST_F(ScreensImageTest, SceneSelectionWithProgressBars) {
    // Written before the menu is loaded again, so that the new scene finds the value when it
    // starts.
    engine::Preferences::SetInt("LEVEL1", 6);  // half full
    stage.Load("Menu");
    stage.Frames(1);
    driver.Click("Canvas/MainMenu/PlayButton");
    Picture("scene_selection");
    const engine::SceneObject* bar = test::ObjectAt("Canvas/SceneSelection/Scene-1/ProgressBar");
    const auto corners = bar->GetComponent<engine::RectTransform>()->ScreenCorners();
    const float y = (corners[0].y + corners[2].y) * 0.5f;
    const float left = corners[0].x, right = corners[2].x;
    // Probes the bar at half its height, a quarter and three quarters of the way along. On a bar
    // from 100 to 300 these are 150 and 250, so a half full one is green at the first point and
    // not at the second.
    EXPECT_TRUE(IsGreen(Pixel({left + (right - left) * 0.25f, y})));
    EXPECT_FALSE(IsGreen(Pixel({left + (right - left) * 0.75f, y})));
    EXPECT_EQ(CountIn("Canvas/SceneSelection/Scene-2/ProgressBar", IsGreen), 0) << "level 1: an empty bar";
    // Two kinds of pixel add up to the thousand: green ones, and those strong in both red and
    // green.
    EXPECT_GT(CountIn("Canvas/SceneSelection/Scene-2/SceneButton", IsGreen) +
                  CountIn("Canvas/SceneSelection/Scene-2/SceneButton", [](Rgb p) { return p.r > 150 && p.g > 120; }),
              1000) << "the scene picture";
}

TEST_F(ScreensImageTest, CharacterSelectionWithALockedFigure) {
    driver.Click("Canvas/MainMenu/FreeRideButton");
    driver.Click("Canvas/SelectionMenu/NextButton");
    driver.Click("Canvas/SelectionMenu/NextButton");  // the third figure: locked at first run
    stage.RunFor(0.5);
    Picture("character_selection");
    EXPECT_GT(CountIn("Canvas/SelectionMenu/Lock", IsGold), 1500) << "the lock sign";
    // The figure (orange) shows below the lock on its chest.
    int figure = 0;
    // The figure is part of the scene and is looked for in a fixed area, 80 by 55 pixels or 4400
    // in all, of which more than 1500 must be orange. The numbers hold for a 1280 x 720 window;
    // moving the figure or its camera means choosing them again.
    for (int y = 330; y < 385; ++y)
        for (int x = 600; x < 680; ++x) {
            const Rgb p = Pixel(Vec2(x, y));
            if (p.r > 90 && p.r > p.b + 40 && p.g > p.b + 10) ++figure;
        }
    EXPECT_GT(figure, 1500);
    EXPECT_GT(CountIn("Canvas/SelectionMenu/GunRow/Gun-1/Selected", IsGold), 300) << "gun 1 chosen";
}

TEST_F(ScreensImageTest, LevelSelectionWithLocksAndStars) {
    // Puts the checks on both sides of each boundary: with LEVEL at 3, level 3 is open and level 4
    // locked, and nine stars earn the badge while five do not.
    engine::Preferences::SetInt("LEVEL", 3);
    engine::Preferences::SetInt("LEVEL_STARS1", 9);
    engine::Preferences::SetInt("LEVEL_STARS2", 5);
    stage.Load("Menu");
    stage.Frames(1);
    // Shown through the UI manager directly, without the clicks that lead there from the main
    // menu.
    GameManager::UI->Show(SCREEN_NAME::LEVEL_SELECTION);
    stage.RunFor(0.6);
    Picture("level_selection");
    EXPECT_GT(CountIn("Canvas/LevelSelection/Levels/1/Badge", IsGold), 200) << "a nine-star level wears the badge";
    EXPECT_EQ(CountIn("Canvas/LevelSelection/Levels/2/Badge", IsGold), 0);
    EXPECT_GT(CountIn("Canvas/LevelSelection/Levels/4/Lock", IsGold), 300) << "level 4 is locked";
    EXPECT_EQ(CountIn("Canvas/LevelSelection/Levels/3/Lock", IsGold), 0);
    // The star rows are compared with each other, so no exact count of pixels is needed: nine
    // stars must show more gold than five, and five must show some.
    const int fullStars = CountIn("Canvas/LevelSelection/Levels/1/Stars", IsGold);
    const int someStars = CountIn("Canvas/LevelSelection/Levels/2/Stars", IsGold);
    EXPECT_GT(fullStars, someStars);
    EXPECT_GT(someStars, 0);
}

TEST_F(ScreensImageTest, GameplayOverlayWithHudAndMinimap) {
    EnterGame();
    stage.Frames(20);
    Picture("gameplay");
    EXPECT_GT(CountIn("Canvas/MiniMapGamePlay", IsRed), 20) << "soldiers on the minimap";
    // The arrow is a light cyan, strong in blue and green and weak in red. IsBlue would also
    // accept darker blues, so the test spells out its own range.
    EXPECT_GT(CountIn("Canvas/MiniMapGamePlay", [](Rgb p) { return p.b > 200 && p.g > 180 && p.r < 150; }), 10)
        << "the player's arrow";
    EXPECT_GT(CountIn("Canvas/GamePlay/EnemiesCountFrame/Count", IsGold), 50) << "the soldiers left";
    EXPECT_GT(CountIn("Canvas/GamePlay/PauseButton", [](Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }), 200);
}

TEST_F(ScreensImageTest, PauseGameOverAndLevelComplete) {
    EnterGame();
    driver.Click("Canvas/GamePlay/PauseButton");
    Picture("pause");
    EXPECT_GT(CountIn("Canvas/Pause/Panel/Title", IsGold), 300);
    // Either point may show the green: the centre, or 120 pixels to its left in case the caption
    // covers the middle.
    EXPECT_TRUE(IsGreen(CentreOf("Canvas/Pause/Panel/ResumeButton")) ||
                IsGreen(Pixel(test::CentreOf(*test::ObjectAt("Canvas/Pause/Panel/ResumeButton")) + Vec2(-120, 0))));
    EXPECT_FALSE(test::ObjectAt("Canvas/MiniMapGamePlay")->ActiveSelf()) << "no minimap over the pause screen";

    // Resumed first, because the pause holds the time scale at zero and the game over screen
    // should arrive in a running game. The end is then called on the controller, without a fight.
    driver.Click("Canvas/Pause/Panel/ResumeButton");
    GameManager::CONTROLLER->GameOverThis();
    stage.RunFor(1.2);
    Picture("game_over");
    EXPECT_GT(CountIn("Canvas/GameOver/Panel/Title", IsRed), 300);
    EXPECT_TRUE(IsBlue(Pixel(test::CentreOf(*test::ObjectAt("Canvas/GameOver/Panel/RestartButton")) + Vec2(-120, 0))));

    driver.Click("Canvas/GameOver/Panel/RestartButton");
    ASSERT_TRUE(driver.WaitForScene("GameScene-1"));
    stage.Frames(2);
    // Fetched after the restart, so that it is the new scene and not the one that was left.
    // Lowering the count one by one down to zero, as kills would, brings up the level complete
    // screen.
    game::GameScene* scene = GameManager::CONTROLLER->ThisScene.Get();
    while (scene->RemainingEnemies() > 0) scene->SetRemainingEnemies(scene->RemainingEnemies() - 1);
    stage.RunFor(2.2);
    Picture("level_complete");
    EXPECT_GT(CountIn("Canvas/LevelComplete/AchievmentBg/CollectedCoins", IsGold), 100) << "the coins";
    EXPECT_GT(CountIn("Canvas/LevelComplete/Panel/Title", IsGold), 300);
    EXPECT_TRUE(IsGreen(Pixel(test::CentreOf(*test::ObjectAt("Canvas/LevelComplete/Panel/ContinueButton")) + Vec2(-120, 0))));
    // A pixel in the window's corner, away from the panel. The world behind may be dark or green
    // there, so both are accepted.
    EXPECT_TRUE(IsDark(Pixel({5, 5})) || IsGreen(Pixel({5, 5}))) << "the dimmed world";
}

}  // namespace

namespace {

// The options screen from the main menu (both pages) and from the pause screen of a
// game scene, each time back to where it was opened.
TEST_F(ScreensImageTest, OptionsFromTheMainMenuAndThePauseScreen) {
    driver.Click("Canvas/MainMenu/OptionsButton");
    Picture("options_game");
    EXPECT_GT(CountIn("Canvas/Options/Panel/Title", IsGold), 300) << "the title";
    EXPECT_TRUE(IsBlue(CentreOf("Canvas/Options/Panel/GameTab"))) << "the game page is up";
    EXPECT_GT(CountIn("Canvas/Options/Panel/GamePage/MasterVolume/Slider", IsBlue), 1000) << "a full volume bar";
    EXPECT_GT(CountIn("Canvas/Options/Panel/GamePage/MasterVolume/Value", IsGold), 50) << "its value";

    driver.Click("Canvas/Options/Panel/ControlsTab");
    // Leaves Jump waiting for a control, so the picture shows the page while it listens. The click
    // on Back further down then has to work its button even though the menu is still listening.
    driver.Click("Canvas/Options/Panel/ControlsPage/Rows/Jump/Keyboard");
    Picture("options_controls");
    EXPECT_TRUE(IsBlue(CentreOf("Canvas/Options/Panel/ControlsTab")));
    // Checked along with the other tab, because a highlight that did not move would leave both of
    // them blue.
    EXPECT_FALSE(IsBlue(CentreOf("Canvas/Options/Panel/GameTab")));
    EXPECT_GT(CountIn("Canvas/Options/Panel/ControlsPage/Rows/MoveRight/Caption", [](Rgb p) { return p.r > 180; }), 50)
        << "the last action's row is on the panel";

    driver.Click("Canvas/Options/Panel/BackButton");
    EXPECT_EQ(driver.Current(), SCREEN_NAME::MAIN_MENU);
}

TEST_F(ScreensImageTest, OptionsOverThePauseScreen) {
    adnet::AdSettings::SetSwitchedOff(true);  // the pause screen's interstitial would cover them
    EnterGame();
    driver.Click("Canvas/GamePlay/PauseButton");
    driver.Click("Canvas/Pause/Panel/OptionsButton");
    Picture("options_over_pause");
    // A point near the window's corner shows that the cover reaches beyond the panel in the
    // middle.
    EXPECT_TRUE(IsDark(Pixel({40, 40}))) << "the options cover the game";
    EXPECT_GT(CountIn("Canvas/Options/Panel/Title", IsGold), 300);
    driver.Click("Canvas/Options/Panel/BackButton");
    EXPECT_EQ(driver.Current(), SCREEN_NAME::PAUSE);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "the game stays paused";
    // The switch is static and would otherwise stay on for the tests that follow.
    adnet::AdSettings::SetSwitchedOff(false);
}

}  // namespace

namespace {

// The options screen on a phone held upright and on a short landscape screen: the
// panel, its tabs and its bottom buttons all on the screen.
class OptionsPictureTest : public ::testing::TestWithParam<Vec2> {
protected:
    // Each parameter needs a window of its own size, so the context is made anew for each test
    // instead of once for the suite. Closing first drops one that may still be open at another
    // size.
    void SetUp() override {
        test::OffscreenGl::Close();
        test::OffscreenGl::Open(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
        if (!test::OffscreenGl::Renderer()) GTEST_SKIP() << "no OpenGL ES context: " << test::OffscreenGl::WhyNot();
        engine::InputFeed::Reset();
        stage.Load("Menu");
        stage.Frames(2);
    }
    void TearDown() override { test::OffscreenGl::Close(); }

    /// Gold pixels of the picture inside the widget at `path`.
    int GoldIn(std::string_view path, const std::vector<uint8_t>& pixels) const {
        const engine::SceneObject* widget = test::ObjectAt(path);
        if (!widget) {
            ADD_FAILURE() << "no widget at " << path;
            return 0;
        }
        const auto corners = widget->GetComponent<engine::RectTransform>()->ScreenCorners();
        const int width = static_cast<int>(GetParam().x), height = static_cast<int>(GetParam().y);
        int count = 0;
        // The bounds are cut to the window before the loops start. A widget that is partly outside
        // counts only its visible part, and one that is wholly outside gives 0, which fails the
        // caller's check.
        for (int y = std::max(0, static_cast<int>(corners[0].y)); y < std::min(height, static_cast<int>(corners[2].y)); ++y)
            for (int x = std::max(0, static_cast<int>(corners[0].x)); x < std::min(width, static_cast<int>(corners[2].x)); ++x) {
                // The row length is the parameter's width: in a 720 pixel wide picture (5, 1)
                // starts at (720 + 5) * 4 = 2900.
                const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u;
                if (IsGold({pixels[i], pixels[i + 1], pixels[i + 2]})) ++count;
            }
        return count;
    }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
    test::ScreenDriver driver{stage};
};

TEST_P(OptionsPictureTest, PanelTabsAndButtonsFitTheScreen) {
    // Becomes part of the file names, for example 720x1280, so the pictures of one size do not
    // overwrite those of the other.
    const std::string size = std::to_string(int(GetParam().x)) + "x" + std::to_string(int(GetParam().y));
    std::vector<uint8_t> pixels;
    driver.Click("Canvas/MainMenu/OptionsButton");
    stage.Frames(1);
    ASSERT_TRUE(test::OffscreenGl::Snapshot("screens/options_game_" + size + ".png", pixels));
    EXPECT_GT(GoldIn("Canvas/Options/Panel/Title", pixels), 300);
    EXPECT_GT(GoldIn("Canvas/Options/Panel/GamePage/FieldOfView/Value", pixels), 30);
    driver.Click("Canvas/Options/Panel/ControlsTab");
    stage.Frames(1);
    ASSERT_TRUE(test::OffscreenGl::Snapshot("screens/options_controls_" + size + ".png", pixels));
    // The click goes to the button's centre. If that lay outside the window it would miss the
    // button, the options would stay open and the result would not be MAIN_MENU.
    EXPECT_EQ(driver.Click("Canvas/Options/Panel/BackButton"), SCREEN_NAME::MAIN_MENU) << "the back button is reachable";
}

// One tall and one low window; the test runs once for each, with its own fixture and context.
INSTANTIATE_TEST_SUITE_P(PhoneAndShortScreens, OptionsPictureTest, ::testing::Values(Vec2(720, 1280), Vec2(1280, 600)));

}  // namespace
