// The screen manager, the screen base and the basic screen transition.

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/ui/t_basic_algo.h"
#include "game/ui/ui_manager.h"
#include "stage.h"

using engine::SceneObject;
using engine::Time;
using engine::Vec3;

namespace game {
namespace {

/// A screen that counts its activation steps.
class CountingScreen : public UIScreen {
public:
    int activations = 0;

protected:
    void OnActivate() override {
        // Counts before handing over to the base step, so `activations` tells how often the object
        // really went from inactive to active; a request on an object that is already active
        // leaves it unchanged.
        ++activations;
        UIScreen::OnActivate();
    }
};

ENGINE_REGISTER(CountingScreen, UIScreen) {}

// What one screen of a test scene looks like. Tests fill it by position, so the order of the
// fields matters: {PAUSE, false, true, true} is an inactive pause screen with a tween that freezes
// time.
struct ScreenSetup {
    SCREEN_NAME name;
    bool active = false;
    bool tweened = false;
    bool freezes = false;
};

class ScreensTest : public ::testing::Test {
protected:
    /// Loads a scene built in code: the game state, a manager and the given screens.
    void LoadScreens(std::vector<ScreenSetup> setups, int buildIndex = 1) {
        std::vector<std::unique_ptr<SceneObject>> roots;
        auto state = std::make_unique<SceneObject>("GameManager");
        state->AddComponent<GameManager>();
        roots.push_back(std::move(state));
        auto manager = std::make_unique<SceneObject>("UIManager");
        // The reference stays good after `manager` is moved into `roots`, because moving the
        // unique_ptr does not move the object it owns. The loop below relies on this to fill
        // UI_LIST.
        UIManager& ui = manager->AddComponent<UIManager>();
        for (const ScreenSetup& setup : setups) {
            auto object = std::make_unique<SceneObject>(engine::EnumName(setup.name));
            object->SetActive(setup.active);
            CountingScreen& screen = object->AddComponent<CountingScreen>();
            screen.Name = setup.name;
            screen.isTimeScaleSetZero = setup.freezes;
            if (setup.tweened) object->AddComponent<t_BasicAlgo>();
            ui.UI_LIST.emplace_back(screen);
            m_screens[setup.name] = &screen;
            roots.push_back(std::move(object));
        }
        // Puts the manager at index 1, after the game state and ahead of the screens, although the
        // screens were built into the list first.
        roots.insert(roots.begin() + 1, std::move(manager));
        stage.LoadBuilt("Screens", buildIndex, std::move(roots));
    }
    // Uses at(), so asking for a screen that was never loaded throws instead of adding a null
    // entry to the map.
    CountingScreen& Screen(SCREEN_NAME name) { return *m_screens.at(name); }
    // Dereferences the game state's link to the manager without a check. The tests run a frame
    // after LoadScreens before calling it.
    UIManager& UI() { return *GameManager::UI.Get(); }

    test::Stage stage{test::AssetsAt(GAME_FIXTURE_DIR)};
    // Borrowed pointers: the scene objects handed to the stage own the screens. A second load in
    // the same test replaces the entries for the names it uses again, so ask only for names given
    // to the latest LoadScreens.
    std::map<SCREEN_NAME, CountingScreen*> m_screens;
};

TEST_F(ScreensTest, ShowHidesThePreviousScreenAndTracksCurrentAndLast) {
    // Build index 1 keeps the start step from showing the main menu itself, so the Show below is
    // the first change of screen.
    LoadScreens({{SCREEN_NAME::MAIN_MENU, true}, {SCREEN_NAME::SCENE_SELECTION}});
    stage.Frames(1);
    UI().Show(SCREEN_NAME::SCENE_SELECTION);
    EXPECT_FALSE(Screen(SCREEN_NAME::MAIN_MENU).Owner().ActiveSelf());
    EXPECT_TRUE(Screen(SCREEN_NAME::SCENE_SELECTION).Owner().ActiveSelf());
    EXPECT_EQ(UI().CurrentScreen, SCREEN_NAME::SCENE_SELECTION);
    EXPECT_EQ(UI().LastScreen, SCREEN_NAME::MAIN_MENU);
    EXPECT_EQ(UI().GetUI(SCREEN_NAME::PAUSE), nullptr);

    UI().Show(SCREEN_NAME::PAUSE);  // no such screen: logged, nothing changes
    EXPECT_EQ(stage.Log().Count("UIManager: no screen named PAUSE on 'UIManager'"), 1);
    EXPECT_EQ(UI().CurrentScreen, SCREEN_NAME::SCENE_SELECTION);
    EXPECT_EQ(UI().LastScreen, SCREEN_NAME::MAIN_MENU);
    EXPECT_TRUE(Screen(SCREEN_NAME::SCENE_SELECTION).Owner().ActiveSelf());
}

TEST_F(ScreensTest, TheMenuSceneShowsTheMainMenuAtStartOtherScenesDoNot) {
    // The screen is loaded inactive in both passes, so it can only become active through the
    // manager's start step, which does this at build index 0 and not at 1.
    for (int buildIndex : {0, 1}) {
        SCOPED_TRACE(buildIndex);
        LoadScreens({{SCREEN_NAME::MAIN_MENU, false}}, buildIndex);
        stage.Frames(1);
        EXPECT_EQ(Screen(SCREEN_NAME::MAIN_MENU).Owner().ActiveSelf(), buildIndex == 0);
    }
}

TEST_F(ScreensTest, ShowingTheCurrentScreenWithoutATweenActivatesItAgain) {
    LoadScreens({{SCREEN_NAME::MAIN_MENU, true}}, 0);
    // The first activation comes from loading an active object, before any frame has run.
    EXPECT_EQ(Screen(SCREEN_NAME::MAIN_MENU).activations, 1);
    stage.Frames(1);  // the manager's start step shows MAIN_MENU, already current
    // An active object cannot be activated again unless it was deactivated in between. The second
    // count therefore shows that, without a tween, hiding takes effect at once and the show that
    // follows brings the screen back.
    EXPECT_EQ(Screen(SCREEN_NAME::MAIN_MENU).activations, 2);
    EXPECT_TRUE(Screen(SCREEN_NAME::MAIN_MENU).Owner().ActiveSelf());
}

TEST_F(ScreensTest, ShowingTheCurrentScreenWithATweenStartsItsHideTween) {
    LoadScreens({{SCREEN_NAME::MAIN_MENU, true, true}}, 0);
    stage.Frames(1);
    // With a tween, hiding only starts the movement and the object is still active when it is
    // asked to activate. The count stays at 1, and the end of the tween then switches the screen
    // off.
    EXPECT_EQ(Screen(SCREEN_NAME::MAIN_MENU).activations, 1) << "the activation request had no effect";
    stage.RunFor(0.6);
    EXPECT_FALSE(Screen(SCREEN_NAME::MAIN_MENU).Owner().ActiveSelf()) << "the hide tween ended by deactivating it";
}

TEST_F(ScreensTest, AFreezingScreenStopsTimeAtOnceWithoutATweenAndAfterItsShowTweenWithOne) {
    for (bool tweened : {false, true}) {
        SCOPED_TRACE(tweened ? "with tween" : "without tween");
        stage.Log().Clear();
        // The time scale is static and outlives a scene, and the first pass ends with it at 0.
        // Without this reset the tweened pass would begin frozen and its check for 1 would fail.
        Time::SetTimeScale(1.0f);
        LoadScreens({{SCREEN_NAME::GAME_PLAY, true}, {SCREEN_NAME::PAUSE, false, tweened, true}});
        stage.Frames(1);
        UI().Show(SCREEN_NAME::PAUSE);
        // Checked straight after Show with no frame in between: the plain screen has already
        // frozen time, while the tweened one waits until its show tween is done.
        EXPECT_EQ(Time::TimeScale(), tweened ? 1.0f : 0.0f);
        stage.RunFor(0.6);
        EXPECT_EQ(Time::TimeScale(), 0.0f);
        // The log line belongs to the immediate path; the tweened screen reaches the same time
        // scale without writing it.
        EXPECT_EQ(stage.Log().Count("TimeScale 0"), tweened ? 0 : 1);
    }
}

TEST_F(ScreensTest, ResumingFromAFrozenPauseScreenRunsItsHideTweenToTheEnd) {
    LoadScreens({{SCREEN_NAME::GAME_PLAY, true}, {SCREEN_NAME::PAUSE, false, true, true}});
    stage.Frames(1);
    // Set by hand, since showing the pause screen is not what is relied on for the status. The
    // later check for GAME_PLAY then proves that the resume button changed it.
    GameManager::Instance().gameStatus = GAME_STATUS::PAUSE;
    UI().Show(SCREEN_NAME::PAUSE);
    stage.RunFor(0.6);
    // An assertion that ends the test, because resuming proves nothing unless time was really
    // stopped first.
    ASSERT_EQ(Time::TimeScale(), 0.0f);

    Screen(SCREEN_NAME::PAUSE).OnResumeButton();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_PLAY);
    EXPECT_EQ(UI().CurrentScreen, SCREEN_NAME::GAME_PLAY);
    stage.RunFor(0.6);
    SceneObject& pause = Screen(SCREEN_NAME::PAUSE).Owner();
    EXPECT_FALSE(pause.ActiveSelf());
    // A hidden screen ends at +2500, the opposite side from the -2500 where a show starts, so it
    // crosses the view in one direction.
    EXPECT_EQ(pause.GetTransform().LocalPosition(), Vec3(2500, 0, 0));
    EXPECT_TRUE(Screen(SCREEN_NAME::GAME_PLAY).Owner().ActiveSelf());
}

TEST_F(ScreensTest, DefaultTransitionSlidesInLinearlyAndOutOnTheOutExpoCurve) {
    LoadScreens({{SCREEN_NAME::MAIN_MENU, true}, {SCREEN_NAME::SETTINGS, false, true}});
    stage.Frames(1);
    engine::Transform& settings = Screen(SCREEN_NAME::SETTINGS).GetTransform();
    UI().Show(SCREEN_NAME::SETTINGS);
    struct Sample {
        int frames;
        float x;
    };
    // Frame counts add up: 1, then 15, then 30 frames in all, which is half a second. Linear
    // motion covers 2500 / 30, about 83.3 units a frame, giving about -2416.7, then -1250, then 0.
    const Sample showing[] = {{1, -2500.0f + 2500.0f / 30}, {14, -1250.0f}, {15, 0.0f}};
    for (const Sample& sample : showing) {
        stage.Frames(sample.frames);
        EXPECT_NEAR(settings.LocalPosition().x, sample.x, 1e-2f);
    }
    UI().Show(SCREEN_NAME::MAIN_MENU);
    // Out-expo is 1 - 2^(-10t). At 15 of 30 frames t is 0.5, so x is 2500 * (1 - 1/32) = 2421.875.
    // At t = 1 the bare formula would give about 2497.6, so the expected 2500 also checks that the
    // tween finishes exactly on its end value.
    const Sample hiding[] = {{15, 2500.0f * (1.0f - std::pow(2.0f, -5.0f))}, {15, 2500.0f}};
    for (const Sample& sample : hiding) {
        stage.Frames(sample.frames);
        EXPECT_NEAR(settings.LocalPosition().x, sample.x, 1e-2f);
    }
    EXPECT_FALSE(settings.Owner().ActiveSelf());
}

TEST_F(ScreensTest, TransitionTypesDriveRotationAndScale) {
    LoadScreens({{SCREEN_NAME::MAIN_MENU, true}});
    t_BasicAlgo& algo = Screen(SCREEN_NAME::MAIN_MENU).Owner().AddComponent<t_BasicAlgo>();
    algo.tweenType = t_BasicAlgo::t_TYPE::ROTATE;
    // Called directly with no tween running, to test just how a value is applied for each type. A
    // yaw of 90 degrees turns forward from +Z to +X, hence x near 1.
    algo.UpdateToValue({0, 90, 0});
    EXPECT_NEAR(algo.GetTransform().Forward().x, 1.0f, 1e-5f);
    algo.tweenType = t_BasicAlgo::t_TYPE::SCALE;
    algo.UpdateToValue({2, 3, 4});
    EXPECT_EQ(algo.GetTransform().LocalScale(), Vec3(2, 3, 4));
    // A value outside the types used above must be ignored, so the scale from the previous step
    // has to survive.
    algo.tweenType = static_cast<t_BasicAlgo::t_TYPE>(9);
    algo.UpdateToValue({7, 7, 7});
    EXPECT_EQ(algo.GetTransform().LocalScale(), Vec3(2, 3, 4));
}

TEST_F(ScreensTest, MenuAndRestartButtonsUnfreezeSetTheStatusAndLoad) {
    // The fixture build list: Menu, Level.
    LoadScreens({{SCREEN_NAME::PAUSE, true, false, true}}, 1);
    // The pause screen is loaded active and without a tween, so time is already frozen before the
    // first frame.
    ASSERT_EQ(Time::TimeScale(), 0.0f);
    Screen(SCREEN_NAME::PAUSE).OnRestartButton();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::GAME_PLAY);
    // The scene changes during the next frame, not inside the button call. The built scene was
    // named "Screens", so finding "Level" proves that entry 1 of the build list was loaded.
    stage.Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level");

    GameManager::Instance().gameStatus = GAME_STATUS::PAUSE;
    // The restart replaced the scene along with its screens, so a new pause screen is needed
    // before the menu button can be pressed.
    LoadScreens({{SCREEN_NAME::PAUSE, true, false, true}}, 1);
    Screen(SCREEN_NAME::PAUSE).OnMenuButton();
    EXPECT_EQ(GameManager::Instance().gameStatus, GAME_STATUS::BEGIN);
    stage.Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
}

}  // namespace
}  // namespace game
