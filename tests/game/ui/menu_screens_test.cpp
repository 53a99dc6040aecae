// The menu scene's screens, called through their operations on the real scene: the
// main menu, mode and scene selection, the character line-up and car screen, the gun
// and level lists, and the settings panel.

#include <gtest/gtest.h>

#include "engine/core/input_feed.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_rules.h"
#include "game/ui/car_selection.h"
#include "game/ui/dropdown_element.h"
#include "game/ui/gun_selection.h"
#include "game/ui/level_item.h"
#include "game/ui/level_selection.h"
#include "game/ui/main_menu.h"
#include "game/ui/mode_selection.h"
#include "game/ui/scene_item.h"
#include "game/ui/scene_selection.h"
#include "game/ui/selection_menu.h"
#include "game/ui/settings_menu.h"
#include "platform/shooter_kit.h"
#include "screen_driver.h"

using engine::Preferences;
using game::GAME_MODE;
using game::GameManager;
using game::SCREEN_NAME;

namespace {

// Runs each test on a newly built stage with the Menu scene loaded. Tests show a screen through
// the UI manager or a handler, call the operations of the component found at a canvas path, and
// read back the manager's state, the preferences and the widgets.
class MenuScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InputFeed::Reset();
        // The chosen car is a static value that outlives the stage; 0 stands for none chosen yet.
        game::CarSelection::carNumber = 0;
        stage.Load("Menu");
        stage.Frames(2);
    }
    // Throws after noting the failure, since a reference cannot stand for a missing component. A
    // wrong path is reported apart from a path whose object lacks the component.
    template <typename T>
    T& On(std::string_view path) {
        engine::SceneObject* object = test::ObjectAt(path);
        if (!object) ADD_FAILURE() << "no object at " << path;
        T* component = object ? object->GetComponent<T>() : nullptr;
        if (!component) throw std::runtime_error("no component at " + std::string(path));
        return *component;
    }
    // The half second lets the change of screens play out before a test looks at the result.
    void Show(SCREEN_NAME name) {
        GameManager::UI->Show(name);
        stage.RunFor(0.5);
    }
    // Takes the parents into account, so an active child of a hidden panel is not shown. A path
    // that leads to no object also reads as not shown.
    bool Shown(std::string_view path) {
        const engine::SceneObject* object = test::ObjectAt(path);
        return object && object->ActiveInHierarchy();
    }
    // Tells whether the click sound is playing now, as 1 or 0; it does not add up presses. Stop
    // the sounds first to tie the answer to one press.
    int Clicks() { return GameManager::SFX->GetSound("Click")->IsPlaying() ? 1 : 0; }
    GameManager& State() { return GameManager::Instance(); }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
};

TEST_F(MenuScreensTest, TheSettingsButtonShowsThenHidesThePanelAndTheMainMenuStaysCurrent) {
    auto& menu = On<game::MainMenu>("Canvas/MainMenu");
    // Two presses of the same button: the first opens the panel, the second closes it. The panel
    // belongs to the main menu and is no screen of its own.
    for (bool shown : {true, false}) {
        menu.OnSettingsButton();
        EXPECT_EQ(Shown("Canvas/MainMenu/SettingsPanel"), shown);
        EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::MAIN_MENU);
    }
}

TEST_F(MenuScreensTest, StorePagesOpenTheirAddressesAndOnlyHttpAddresses) {
    std::vector<std::string> opened;
    // The opener records addresses instead of starting a browser. It holds a reference to the
    // local list, so it is taken out again before the test ends.
    engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    auto& menu = On<game::MainMenu>("Canvas/MainMenu");
    menu.OnMoreGamesbutton();
    menu.OnRateUsButton();
    // An address of another scheme must be refused: it is logged once and does not reach the
    // opener, which leaves two entries in the list.
    menu.rateUsUrl = "file:///etc/passwd";
    menu.OnRateUsButton();
    engine::Application::SetUrlOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://fps.example.org/more-games", "https://fps.example.org/rate"}));
    EXPECT_EQ(stage.Log().Count("Refused to open address: file:///etc/passwd"), 1);
}

TEST_F(MenuScreensTest, FreeRideThenBackThenGunSelectStillPlaysFreeRide) {
    auto& menu = On<game::MainMenu>("Canvas/MainMenu");
    menu.OnFreeRideButton();
    stage.RunFor(0.5);
    On<game::SelectionMenu>("Canvas/SelectionMenu").OnBackButton();
    stage.RunFor(0.5);
    // The gun button leads to the same line-up without touching the mode, so the earlier free ride
    // choice still stands.
    menu.OnGunSelect();
    stage.RunFor(0.5);
    EXPECT_EQ(State().GameMode, GAME_MODE::FREE_RIDE);
    // In free ride, play goes straight to loading; a mode reset to LEVELS would end on the level
    // list instead.
    On<game::SelectionMenu>("Canvas/SelectionMenu").OnPlayButton();
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::LOADING);
}

TEST_F(MenuScreensTest, EachModeSelectionArrivalStepsTheAdCounterRoundSevenValues) {
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        Show(SCREEN_NAME::MODE_SELECTION);
        seen.push_back(State().interstitialAdCounter);
        // Leaving in between makes each showing a new arrival. The counter starts at 0 and wraps
        // after 6, so the seventh arrival is back at 0.
        Show(SCREEN_NAME::MAIN_MENU);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
}

TEST_F(MenuScreensTest, ASceneEntryFillsTenthsOfItsCareerLevelTheSameOnEveryShowing) {
    struct Case {
        int level;
        float fill;
        const char* text;
    };
    // The fill is (level - 1) / 10 held between 0 and 1: level 6 gives 0.5, level 0 would be -0.1
    // and stays at 0, level 40 would be 3.9 and stays at 1.
    const Case cases[] = {{0, 0.0f, "0%"}, {1, 0.0f, "0%"}, {2, 0.1f, "10%"}, {6, 0.5f, "50%"}, {11, 1.0f, "100%"}, {40, 1.0f, "100%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Preferences::SetInt("LEVEL2", c.level);
        stage.Load("Menu");  // entries read their level when created
        stage.Frames(1);
        // Repeated because a fill that was added to on each showing would be right only the first
        // time.
        for (int showing = 0; showing < 3; ++showing) {
            Show(SCREEN_NAME::SCENE_SELECTION);
            auto& item = On<game::SceneItem>("Canvas/SceneSelection/Scene-2");
            EXPECT_FLOAT_EQ(item.progressBar->FillAmount(), c.fill);
            EXPECT_EQ(item.progressText->text, c.text);
            Show(SCREEN_NAME::MAIN_MENU);
        }
    }
}

TEST_F(MenuScreensTest, ASceneNumberOtherThanOneOrTwoIsReportedAndChangesNothing) {
    Show(SCREEN_NAME::SCENE_SELECTION);
    On<game::SceneSelection>("Canvas/SceneSelection").OnSceneButton(3);
    // The scene number keeps its starting value 1, so a refused number leaves a scene that can
    // still be loaded.
    EXPECT_EQ(State().gameScene, 1);
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::SCENE_SELECTION);
    EXPECT_EQ(stage.Log().Count("SceneSelection on 'SceneSelection': no game scene number 3"), 1);
}

TEST_F(MenuScreensTest, TheLineUpStopsAtBothEndsAndLocksTheFiguresNotYetAvailable) {
    auto& menu = On<game::SelectionMenu>("Canvas/SelectionMenu");
    Show(SCREEN_NAME::SELECTION_MENU);
    auto figureShown = [&](int index) { return menu.selectionVehicles[static_cast<size_t>(index)]->ActiveSelf(); };
    EXPECT_TRUE(figureShown(0));
    EXPECT_FALSE(menu.lockObject->ActiveSelf());
    menu.OnNavigatePreviousButton();  // at the first figure: nothing
    EXPECT_EQ(menu.vehicleIndex, 0);
    // Indexed by figure, one below the character number. The loop starts at 1, so the first entry
    // goes unread; figure 0 was checked above.
    const bool locked[] = {false, false, true, true};  // at first run only figure 1 (character 2) is open
    for (int index = 1; index <= 3; ++index) {
        SCOPED_TRACE(index);
        menu.OnNavigateNextButton();
        EXPECT_EQ(menu.vehicleIndex, index);
        EXPECT_TRUE(figureShown(index));
        // Only one figure stands in the line-up at a time, so moving on has to hide the one
        // before.
        EXPECT_FALSE(figureShown(index - 1));
        EXPECT_EQ(menu.lockObject->ActiveSelf(), locked[index]);
    }
    menu.OnNavigateNextButton();  // stops at the fourth figure
    EXPECT_EQ(menu.vehicleIndex, 3);
    // With no car chosen yet the play gate is open, lock sign or not.
    menu.OnPlayButton();
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::LEVEL_SELECTION);
    // The figures must all be off once the line-up is left, the last one shown included.
    for (int index = 0; index < 4; ++index) EXPECT_FALSE(figureShown(index));
}

TEST_F(MenuScreensTest, AFigureSpinsTwentyDegreesASecondAndComesBackToItsPlace) {
    auto& menu = On<game::SelectionMenu>("Canvas/SelectionMenu");
    Show(SCREEN_NAME::SELECTION_MENU);
    engine::Transform& figure = menu.selectionVehicles[0]->GetTransform();
    const engine::Vec3 start = figure.Position();
    const float before = engine::ToEuler(figure.Rotation()).y;
    stage.RunFor(1.0);
    // DeltaAngle takes the short way round, so the check holds even when the turn crosses 360
    // degrees. The tolerance allows for a frame more or less in the second.
    EXPECT_NEAR(engine::DeltaAngle(before, engine::ToEuler(figure.Rotation()).y), 20.0f, 0.7f);
    // Pushes the figure three units aside; leaving and showing the line-up again must put it back
    // where it started.
    figure.SetPosition(start + engine::Vec3(3, 0, 0));
    Show(SCREEN_NAME::MAIN_MENU);
    Show(SCREEN_NAME::SELECTION_MENU);
    EXPECT_NEAR(glm::length(figure.Position() - start), 0.0f, 1e-5f);
}

TEST_F(MenuScreensTest, TheCarScreenStartsOnOneAndItsGateFollowsTheNumberChosen) {
    Show(SCREEN_NAME::CAR_SELECTION);
    auto& cars = On<game::CarSelection>("Canvas/CarSelection");
    // SetUp left the number at 0, so showing the screen is what turned it into 1.
    EXPECT_EQ(game::CarSelection::carNumber, 1);
    // The second child of a car button is its selection mark.
    EXPECT_TRUE(cars.buttons[0]->Child(1)->ActiveSelf());
    EXPECT_EQ(cars.carInfo->sprite, "ui/character_1.png");
    struct Case {
        int car;
        bool locked;
        SCREEN_NAME after;
    };
    // The open car comes last because choosing it leaves the screen; the two locked ones have to
    // stay on it.
    const Case cases[] = {{4, true, SCREEN_NAME::CAR_SELECTION}, {6, true, SCREEN_NAME::CAR_SELECTION},
                          {2, false, SCREEN_NAME::LEVEL_SELECTION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        cars.OnCarSelectButton(c.car);
        EXPECT_EQ(cars.lockObject->ActiveSelf(), c.locked);
        // Cars count from 1 and buttons from 0. Going through all six shows that the former choice
        // loses its mark.
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(cars.buttons[static_cast<size_t>(k - 1)]->Child(1)->ActiveSelf(), k == c.car);
        EXPECT_EQ(cars.carInfo->sprite, "ui/character_" + std::to_string(c.car) + ".png");
        cars.OnSelectButton();
        EXPECT_EQ(GameManager::UI->CurrentScreen, c.after);
    }
}

TEST_F(MenuScreensTest, PlayRoutesByModeFromBothScreens) {
    struct Case {
        GAME_MODE mode;
        int mission;
        SCREEN_NAME after;
    };
    // Free ride loads at once. Missions load only when one is chosen: mission 0 goes to the level
    // list first, mission 3 to loading.
    const Case cases[] = {{GAME_MODE::FREE_RIDE, 0, SCREEN_NAME::LOADING},
                          {GAME_MODE::LEVELS, 0, SCREEN_NAME::LEVEL_SELECTION},
                          {GAME_MODE::LEVELS, 3, SCREEN_NAME::LOADING}};
    for (const Case& c : cases) {
        for (bool fromCarScreen : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " mission " + std::to_string(c.mission) +
                         (fromCarScreen ? " car screen" : " line-up"));
            stage.Load("Menu");
            stage.Frames(1);
            Show(fromCarScreen ? SCREEN_NAME::CAR_SELECTION : SCREEN_NAME::SELECTION_MENU);
            // Written after the screen is shown, so that nothing done on arrival can overwrite the
            // case. The status is set to BEGIN so that GAME_PLAY can only come from the press.
            State().GameMode = c.mode;
            State().missionLevel = c.mission;
            State().gameStatus = game::GAME_STATUS::BEGIN;
            if (fromCarScreen) On<game::CarSelection>("Canvas/CarSelection").OnSelectButton();
            else On<game::SelectionMenu>("Canvas/SelectionMenu").OnPlayButton();
            EXPECT_EQ(GameManager::UI->CurrentScreen, c.after);
            EXPECT_EQ(State().gameStatus, game::GAME_STATUS::GAME_PLAY);
        }
    }
}

TEST_F(MenuScreensTest, GunChoicesKeepTheLastAndMarkIt) {
    Show(SCREEN_NAME::SELECTION_MENU);
    auto& guns = On<game::GunSelection>("Canvas/SelectionMenu/GunRow");
    guns.OnGunButton(2);
    // The second choice replaces the first in both gun fields and takes over the mark; choosing
    // does not leave the screen.
    guns.OnGunButton(3);
    EXPECT_EQ(State().selectedGun, 3);
    EXPECT_EQ(State().initGun, 3);
    EXPECT_EQ(GameManager::UI->CurrentScreen, SCREEN_NAME::SELECTION_MENU);
    for (int gun = 1; gun <= 3; ++gun)
        EXPECT_EQ(guns.gunButtons[static_cast<size_t>(gun - 1)]->FindChild("Selected")->ActiveSelf(), gun == 3);
}

TEST_F(MenuScreensTest, LevelButtonsAreOpenUpToTheUnlockedLevelAndShowTheirStars) {
    struct Case {
        int unlocked;  // stored "LEVEL"; -1: absent
        int level;
        int stars;     // stored "LEVEL_STARS" + level; -1: absent
        bool open;
        int slider;
        bool badge;
    };
    // A level is open up to the stored one, an absent "LEVEL" counting as 1. The slider stands at
    // stars - 1 but not below 1: 5 stars give 4, while 2, 0 or absent give 1. The badge needs nine
    // stars: 8 has none, 9 has it.
    const Case cases[] = {
        {-1, 1, -1, true, 1, false},  // the first mission is always open
        {-1, 2, 0, false, 1, false},  {3, 3, 2, true, 1, false},  {3, 4, 5, false, 4, false},
        {3, 2, 8, true, 7, false},    {3, 1, 9, true, 8, true},   {10, 10, 10, true, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LEVEL " + std::to_string(c.unlocked) + ", level " + std::to_string(c.level));
        // Stars and levels of earlier cases would otherwise stay stored, and the cases marked
        // absent need the keys gone.
        Preferences::DeleteAll();
        if (c.unlocked >= 0) Preferences::SetInt("LEVEL", c.unlocked);
        if (c.stars >= 0) Preferences::SetInt("LEVEL_STARS" + std::to_string(c.level), c.stars);
        stage.Load("Menu");
        stage.Frames(1);
        Show(SCREEN_NAME::LEVEL_SELECTION);
        const std::string path = "Canvas/LevelSelection/Levels/" + std::to_string(c.level);
        auto& item = On<game::LevelItem>(path);
        EXPECT_EQ(item.level, c.level);
        EXPECT_EQ(Shown(path + "/Lock"), !c.open);
        EXPECT_EQ(Shown(path + "/Badge"), c.badge);
        EXPECT_FLOAT_EQ(item.progressBar->Value(), static_cast<float>(c.slider));

        // Loading may already have logged this number, so only the growth is checked.
        const int logged = stage.Log().Count(std::to_string(c.level));
        On<game::LevelSelection>("Canvas/LevelSelection").OnLevelButton(c.level);
        // A press logs the level once, and once more when it is the stored highest: stored 3 and
        // level 3 add two lines, stored 3 and level 2 add one.
        EXPECT_EQ(stage.Log().Count(std::to_string(c.level)), logged + 1 + (c.unlocked == c.level ? 1 : 0));
        EXPECT_EQ(GameManager::UI->CurrentScreen, c.open ? SCREEN_NAME::SELECTION_MENU : SCREEN_NAME::LEVEL_SELECTION);
        // The second case expects 0 right after the first chose mission 1, so a choice must not
        // outlive the reload of the menu.
        EXPECT_EQ(State().missionLevel, c.open ? c.level : 0);
    }
}

TEST_F(MenuScreensTest, TheSettingsIndicatorsCycleAndTheDifficultySetsTheGameMode) {
    auto& settings = On<game::SettingsMenu>("Canvas/MainMenu/SettingsPanel");
    On<game::MainMenu>("Canvas/MainMenu").OnSettingsButton();
    stage.Frames(1);
    EXPECT_EQ(settings.modeText->text, "EASY");
    EXPECT_EQ(settings.controllerText->text, "ARCADE");
    const char* difficulties[] = {"NORMAL", "HARD", "EASY"};
    const char* controls[] = {"SINGLE", "MULTIPLE", "ARCADE"};
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        // Silences the click of the press before, so that Clicks() answers for this one alone.
        GameManager::SFX->StopAll();
        settings.OnControlsIndicatorButton();
        EXPECT_EQ(settings.controllerText->text, controls[press]);
        EXPECT_EQ(Clicks(), 0) << "the controls indicator is silent";
        settings.OnModeIndicatorButton();
        EXPECT_EQ(settings.modeText->text, difficulties[press]);
        // Modes run from 1 for EASY to 3 for HARD. Starting at EASY, the presses give 2, 3 and
        // then 1 again.
        EXPECT_EQ(State().mode, press == 2 ? 1 : press + 2);
        EXPECT_EQ(Clicks(), 1);
    }
}

// Regression: the sound switch used to change only its picture while every sound played on.
TEST_F(MenuScreensTest, TheSoundSwitchMutesTheEffectsButNotTheMusicAndTheMusicSwitchPausesAll) {
    auto& settings = On<game::SettingsMenu>("Canvas/MainMenu/SettingsPanel");
    game::SoundManager& sfx = *GameManager::SFX.Get();
    settings.OnSoundIndicatorButton();
    EXPECT_FALSE(State().isSound);
    EXPECT_EQ(settings.soundImage->sprite, settings.offSprite);
    // Reads the volume as heard, so it tests the muting itself and not the state of the switch.
    for (const char* effect : {"Click", "Success", "Failure"})
        EXPECT_EQ(sfx.GetSound(effect)->HeardVolume(), 0.0f) << effect;
    // "GamePlay" counts as music and must stay audible while the effects are muted.
    EXPECT_GT(sfx.GetSound("GamePlay")->HeardVolume(), 0.0f);

    // A scene loaded while the switch is off starts muted.
    stage.Load("Menu");
    stage.Frames(1);
    // The reload built a new sound manager and panel, so both are looked up again; the references
    // taken above belong to the old scene.
    EXPECT_EQ(GameManager::SFX->GetSound("Click")->HeardVolume(), 0.0f);
    auto& again = On<game::SettingsMenu>("Canvas/MainMenu/SettingsPanel");
    again.OnSoundIndicatorButton();
    EXPECT_TRUE(State().isSound);
    EXPECT_GT(GameManager::SFX->GetSound("Click")->HeardVolume(), 0.0f);

    again.OnMusicIndicatorButton();
    EXPECT_TRUE(engine::AudioSystem::IsPaused());
    EXPECT_EQ(again.musicImage->sprite, again.offSprite);
    // The audio pause is static, so the second press also leaves it off for the tests that follow.
    again.OnMusicIndicatorButton();
    EXPECT_FALSE(engine::AudioSystem::IsPaused());
    EXPECT_EQ(again.musicImage->sprite, again.onSprite);
}

TEST_F(MenuScreensTest, DropDownsOfferTheKitChoicesInOrderAndAClickedChoiceSetsTheKitSetting) {
    // Differs from the first entry of the list, so a label that merely showed its first choice
    // would be caught.
    kit::KitSettings::SetDamageIndication(kit::DamageIndication::ForAll);
    stage.Load("Menu");  // drop-downs read the kit value on their first frame
    stage.Frames(2);
    test::ScreenDriver driver(stage);
    driver.Click("Canvas/MainMenu/SettingsButton");
    const std::string panel = "Canvas/MainMenu/SettingsPanel/";
    // Lists the choices while the drop-down is still closed, hence ActiveSelf: a row in a hidden
    // list is not active in the hierarchy. Rows switched off themselves are left out.
    auto names = [&](const char* dropdown) {
        std::vector<std::string> shown;
        const engine::SceneObject* list = test::ObjectAt(panel + dropdown + "/List");
        for (int i = 0; i < list->ChildCount(); ++i)
            if (list->Child(i)->ActiveSelf()) shown.push_back(list->Child(i)->GetComponentInChildren<engine::Text>(true)->text);
        return shown;
    };
    EXPECT_EQ(names("DifficultyDropdown"), (std::vector<std::string>{"Easy", "Normal", "Hard", "Delta", "Extreme"}));
    EXPECT_EQ(names("DamageDropdown"), (std::vector<std::string>{"OnlyCharacters", "ForAll", "OFF"}));
    EXPECT_EQ(On<engine::Text>(panel + "DamageDropdown/Label").text, "ForAll") << "the kit value before any choice";
    // Has to be read before the cases below, which change the kit's settings.
    EXPECT_EQ(On<engine::Text>(panel + "DifficultyDropdown/Label").text, "Normal") << "the kit's default";

    struct Case {
        const char* dropdown;
        const char* choice;
        // Asks whether the kit now holds the chosen value; it changes nothing itself.
        std::function<bool()> set;
    };
    const Case cases[] = {
        {"DifficultyDropdown", "Hard", [] { return kit::KitSettings::GetDifficultyLevel() == kit::DifficultyLevel::Hard; }},
        {"DamageDropdown", "OFF", [] { return kit::KitSettings::GetDamageIndication() == kit::DamageIndication::OFF; }},
        {"CrosshairDropdown", "Hidden", [] { return !kit::KitSettings::GetShowCrosshair(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropdown);
        // Real clicks at screen positions: the first opens the list, the second picks a row, and
        // the pick must set the kit value, take over the label and close the list.
        driver.Click(panel + c.dropdown);
        EXPECT_TRUE(Shown(panel + c.dropdown + "/List"));
        driver.Click(panel + c.dropdown + "/List/" + c.choice);  // drawn over the rows above it
        EXPECT_TRUE(c.set());
        EXPECT_EQ(On<engine::Text>(panel + c.dropdown + "/Label").text, c.choice);
        EXPECT_FALSE(Shown(panel + c.dropdown + "/List"));
    }
}

}  // namespace
