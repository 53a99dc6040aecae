// The program's menus driven by clicks and taps on the buttons' screen positions,
// along every road from the main menu to a loaded game scene, and back from a won
// level.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/input_feed.h"
#include "game/core/game_controller.h"
#include "game/core/game_scene.h"
#include "game/ui/car_selection.h"
#include "game/ui/interstitial.h"
#include "screen_driver.h"

using engine::Preferences;
using game::GAME_MODE;
using game::GAME_STATUS;
using game::GameManager;
using game::SCREEN_NAME;

namespace {

/// A fresh program in the menu scene, as launched for the first time.
class MenuRoadsTest : public ::testing::Test {
protected:
    // Tests also call this in mid-run to start a new program, so it has to clear away the old
    // stage as well as build one.
    void SetUp() override {
        engine::InputFeed::Reset();
        game::CarSelection::carNumber = 0;  // one value for the program: start each road afresh
        // The driver was built on the stage and goes first. The old stage is then destroyed before
        // the new one is made; a plain assignment would build the second while the first was still
        // alive.
        driver.reset();
        stage.reset();
        stage = std::make_unique<test::Stage>(test::AssetsAt(FPS_ASSET_DIR));
        driver = std::make_unique<test::ScreenDriver>(*stage);
        stage->Load("Menu");
        stage->Frames(2);
    }

    // Gives back a text naming the path when nothing is found, so a comparison fails with a
    // readable message instead of a crash.
    std::string TextAt(std::string_view path) {
        const engine::SceneObject* object = test::ObjectAt(path);
        const engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<no text at " + std::string(path) + ">";
    }

    // Declared before the driver so that it is destroyed after it, as the driver works on this
    // stage.
    std::unique_ptr<test::Stage> stage;
    std::unique_ptr<test::ScreenDriver> driver;
};

// One way through the menus: the buttons clicked in order, the screen current after the last
// click, the game scene that follows and a check of the state written on the way.
struct Road {
    const char* what;
    std::vector<const char*> clicks;
    SCREEN_NAME reached;
    /// The game scene loaded at the end; empty when the road stays in the menu.
    const char* scene;
    // Runs right after the last click, before the wait for the scene, so it sees what the menus
    // themselves wrote.
    std::function<void(const GameManager&)> check;
    test::Pointer pointer = test::Pointer::Mouse;
};

TEST_F(MenuRoadsTest, EveryRoadWritesItsStateAndReachesItsScreen) {
    const Road roads[] = {
        {"play, scene 2",
         {"Canvas/MainMenu/PlayButton", "Canvas/SceneSelection/Scene-2/SceneButton"},
         SCREEN_NAME::LOADING, "GameScene-2",
         [](const GameManager& s) {
             EXPECT_EQ(s.gameScene, 2);
             EXPECT_EQ(s.GameMode, GAME_MODE::LEVELS);
         }},
        {"play, scene 1, by touch",
         {"Canvas/MainMenu/PlayButton", "Canvas/SceneSelection/Scene-1/SceneButton"},
         SCREEN_NAME::LOADING, "GameScene-1", [](const GameManager& s) { EXPECT_EQ(s.gameScene, 1); },
         test::Pointer::Touch},
        {"free ride, play",
         {"Canvas/MainMenu/FreeRideButton", "Canvas/SelectionMenu/PlayButton"},
         SCREEN_NAME::LOADING, "GameScene-1", [](const GameManager& s) { EXPECT_EQ(s.GameMode, GAME_MODE::FREE_RIDE); }},
        {"gun select, gun 3, play: missions go to the level list first",
         {"Canvas/MainMenu/GunSelectButton", "Canvas/SelectionMenu/GunRow/Gun-3", "Canvas/SelectionMenu/PlayButton"},
         SCREEN_NAME::LEVEL_SELECTION, "",
         [](const GameManager& s) {
             // The row was clicked with no mode chosen and no mission, which is why play leads to
             // the level list; the gun and the play status are already recorded by then.
             EXPECT_EQ(s.initGun, 3);
             EXPECT_EQ(s.selectedGun, 3);
             EXPECT_EQ(s.gameStatus, GAME_STATUS::GAME_PLAY);
         }},
        {"mission 1 chosen, then play, by touch",
         {"Canvas/MainMenu/GunSelectButton", "Canvas/SelectionMenu/PlayButton", "Canvas/LevelSelection/Levels/1",
          "Canvas/SelectionMenu/PlayButton"},
         SCREEN_NAME::LOADING, "GameScene-1",
         [](const GameManager& s) {
             // Choosing the mission returns to the line-up, so the fourth click is the same play
             // button as the second, this time with a mission set.
             EXPECT_EQ(s.missionLevel, 1);
             EXPECT_EQ(s.currentLevel, 1);
         },
         test::Pointer::Touch},
        {"a locked mission is refused",
         {"Canvas/MainMenu/MissionsButton", "Canvas/ModeSelection/MissionButton", "Canvas/LevelSelection/Levels/2"},
         SCREEN_NAME::LEVEL_SELECTION, "",
         [](const GameManager& s) {
             // The refused click leaves the mission at 0, its value for none chosen.
             EXPECT_EQ(s.missionLevel, 0);
             EXPECT_EQ(s.GameMode, GAME_MODE::LEVELS);
         }},
        {"mode selection, free ride",
         {"Canvas/MainMenu/MissionsButton", "Canvas/ModeSelection/FreeRideButton"},
         SCREEN_NAME::LOADING, "GameScene-1", [](const GameManager& s) { EXPECT_EQ(s.GameMode, GAME_MODE::FREE_RIDE); }},
        {"car screen: a locked number refuses to play",
         {"Canvas/MainMenu/FreeRideButton", "Canvas/SelectionMenu/DetailsButton", "Canvas/CarSelection/Car-4",
          "Canvas/CarSelection/SelectButton"},
         SCREEN_NAME::CAR_SELECTION, "",
         [](const GameManager&) {
             // A locked number is still recorded as the choice; only going on to play is refused.
             EXPECT_EQ(game::CarSelection::carNumber, 4);
             EXPECT_TRUE(test::ObjectAt("Canvas/CarSelection/Lock") != nullptr);
         }},
        {"car screen: an open number plays",
         {"Canvas/MainMenu/FreeRideButton", "Canvas/SelectionMenu/DetailsButton", "Canvas/CarSelection/Car-4",
          "Canvas/CarSelection/Car-2", "Canvas/CarSelection/SelectButton"},
         SCREEN_NAME::LOADING, "GameScene-1", [](const GameManager&) { EXPECT_EQ(game::CarSelection::carNumber, 2); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Static state and preferences written by one road must not leak into the next. The first
        // road repeats what gtest has just done, which does no harm.
        SetUp();  // a new program for each road
        SCREEN_NAME reached = SCREEN_NAME::MAIN_MENU;
        // Each click returns the screen it led to and only the last is kept, so a click that fails
        // midway shows up as a wrong final screen.
        for (const char* path : road.clicks) reached = driver->Click(path, road.pointer);
        EXPECT_EQ(reached, road.reached);
        road.check(driver->State());
        // Tests for an empty name by its first character, so a road that stays in the menu needs
        // "" here, not a null pointer.
        if (*road.scene) {
            ASSERT_TRUE(driver->WaitForScene(road.scene));
            stage->Frames(2);
            EXPECT_EQ(driver->State().gameStatus, GAME_STATUS::GAME_PLAY);
            EXPECT_EQ(driver->Current(), SCREEN_NAME::GAME_PLAY);
        } else {
            EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
        }
    }
}

// Guards against a test scene (the stress scene) reaching players: on the scene list, or
// as the scene the splash at the end of the build list hands over to.
TEST_F(MenuRoadsTest, TheSceneListLeadsToTheGameScenesAloneAndTheSplashHandsOverToTheMenu) {
    // Scenes on the list have indexes below the count, so an index at or past it means the stress
    // scene cannot be reached by number.
    ASSERT_GE(stage->GetEngine().Loader().BuildIndexOf("Stress"), engine::SceneManager::SceneCount());
    driver->Click("Canvas/MainMenu/PlayButton");
    std::vector<std::string> buttons;
    const engine::SceneObject* list = test::ObjectAt("Canvas/SceneSelection");
    ASSERT_NE(list, nullptr);
    // Names are copied out first because SetUp below destroys the list they come from. Children
    // without a scene button, such as the way back, are passed over.
    for (int i = 0; i < list->ChildCount(); ++i)
        if (list->Child(i)->FindChild("SceneButton")) buttons.push_back(list->Child(i)->name);
    std::set<std::string> reached;
    for (const std::string& button : buttons) {
        SCOPED_TRACE(button);
        SetUp();
        driver->Click("Canvas/MainMenu/PlayButton");
        driver->Click("Canvas/SceneSelection/" + button + "/SceneButton");
        // Gives up after 600 frames; a button that leads nowhere then puts "Menu" into the set and
        // fails the comparison below.
        for (int frame = 0; frame < 600 && engine::SceneManager::ActiveSceneName() == "Menu"; ++frame) stage->Frames(1);
        reached.insert(engine::SceneManager::ActiveSceneName());
    }
    // Equality works both ways: no other scene may be reached, and both game scenes have to be.
    EXPECT_EQ(reached, (std::set<std::string>{"GameScene-1", "GameScene-2"}));

    SetUp();
    engine::SceneManager::LoadScene("Splash");
    stage->Frames(1);
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "Splash");
    // Waits up to five seconds for the splash to move on by itself, with no click.
    EXPECT_TRUE(driver->WaitForScene("Menu", 5.0));
}

TEST_F(MenuRoadsTest, EachArrivalOnTheSceneListAsksForOneInterstitial) {
    const int before = game::InterstitialRequests();
    driver->Click("Canvas/MainMenu/PlayButton");
    // Going back must not ask for one: two arrivals and one return make a difference of exactly 2.
    driver->Click("Canvas/SceneSelection/BackButton");
    driver->Click("Canvas/MainMenu/PlayButton");
    EXPECT_EQ(game::InterstitialRequests() - before, 2);
}

TEST_F(MenuRoadsTest, AWonLevelRaisesTheCareerLevelAndTheMenuShowsTheCoins) {
    driver->Click("Canvas/MainMenu/PlayButton");
    driver->Click("Canvas/SceneSelection/Scene-1/SceneButton");
    ASSERT_TRUE(driver->WaitForScene("GameScene-1"));
    stage->Frames(2);
    game::GameScene* scene = GameManager::CONTROLLER->ThisScene.Get();
    ASSERT_NE(scene, nullptr);
    // On first launch LEVEL1 is 1, which gives five enemies.
    ASSERT_EQ(scene->TotalEnemies, 5);
    EXPECT_EQ(TextAt("Canvas/GamePlay/EnemiesCountFrame/Count"), "5");
    // Five soldiers report their deaths, as they do: read, lower by one.
    for (int kill = 0; kill < 5; ++kill) {
        scene->SetRemainingEnemies(scene->RemainingEnemies() - 1);
        // The count on the overlay is refreshed by a running frame, so each death gets one.
        stage->Frames(1);
    }
    EXPECT_EQ(TextAt("Canvas/GamePlay/EnemiesCountFrame/Count"), "0");
    stage->RunFor(2.2);
    ASSERT_EQ(driver->Current(), SCREEN_NAME::LEVEL_COMPLETE);
    EXPECT_EQ(Preferences::GetInt("LEVEL1"), 2);
    EXPECT_EQ(Preferences::GetInt("LEVEL2"), 1);
    EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/CareerText"), "2");
    // This screen counts the won scene alone: level 2 * 17 = 34. The score is 5 kills * 100.
    EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/CollectedCoins"), "34");
    EXPECT_EQ(TextAt("Canvas/LevelComplete/AchievmentBg/Score"), "500");
    EXPECT_EQ(Preferences::GetInt("SCORES"), 500);

    driver->Click("Canvas/LevelComplete/Panel/MenuButton");
    ASSERT_TRUE(driver->WaitForScene("Menu"));
    stage->Frames(2);
    EXPECT_EQ(driver->Current(), SCREEN_NAME::MAIN_MENU);
    // The menu counts both scenes, (2 + 1) * 17 = 51, and so shows more than the 34 on the
    // level-complete screen.
    EXPECT_EQ(TextAt("Canvas/MainMenu/TopBar/Coins"), "51");
    EXPECT_EQ(TextAt("Canvas/MainMenu/TopBar/Score"), "500");
    driver->Click("Canvas/MainMenu/PlayButton");
    // Each career level above the first adds a tenth: level 2 gives 10%, level 1 gives 0%.
    EXPECT_EQ(TextAt("Canvas/SceneSelection/Scene-1/ProgressBar/progressText"), "10%");
    EXPECT_EQ(TextAt("Canvas/SceneSelection/Scene-2/ProgressBar/progressText"), "0%");
}

}  // namespace

namespace {

// Null when nothing has the focus, as on a screen just opened with a mouse.
const engine::SceneObject* FocusedObject() {
    const engine::Selectable* focused = engine::UiSystem::Focused();
    return focused ? &focused->Owner() : nullptr;
}

// Press and release are fed on either side of a frame, so that the press is seen as held once. The
// 0.6 s afterwards lets a screen change finish before the next button.
void Pad(test::Stage& stage, engine::GamepadButton button) {
    engine::InputFeed::GamepadButtonEvent(button, true);
    stage.Frames(1);
    engine::InputFeed::GamepadButtonEvent(button, false);
    stage.RunFor(0.6);
}

TEST_F(MenuRoadsTest, AGameControllerPlaysTheMenusWithTheDpadAndTheSouthButton) {
    using engine::GamepadButton;
    Pad(*stage, GamepadButton::DpadDown);  // the first move focuses the top button: PLAY
    EXPECT_EQ(FocusedObject(), test::ObjectAt("Canvas/MainMenu/PlayButton"));
    // South acts on the focused button, so the focus check above also tells which button this
    // press clicks.
    Pad(*stage, GamepadButton::South);
    EXPECT_EQ(driver->Current(), SCREEN_NAME::SCENE_SELECTION);
    Pad(*stage, GamepadButton::DpadDown);  // the left scene
    // Focus moves by direction on the screen, from Scene-1 to its right-hand neighbour; the test
    // depends on the two entries lying side by side.
    Pad(*stage, GamepadButton::DpadRight);
    EXPECT_EQ(FocusedObject(), test::ObjectAt("Canvas/SceneSelection/Scene-2/SceneButton"));
    Pad(*stage, GamepadButton::South);
    EXPECT_EQ(driver->State().gameScene, 2);
    EXPECT_TRUE(driver->WaitForScene("GameScene-2"));
}

}  // namespace
