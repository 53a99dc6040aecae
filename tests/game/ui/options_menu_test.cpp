// The options screen as a player works it: every option changes the game at once and
// is still chosen after a restart, controls are rebound by pressing the new one (a
// control in use is swapped, Escape cancels), and the reset brings the defaults back.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "engine/core/input_feed.h"
#include "game/audio/sound_manager.h"
#include "game/core/player_options.h"
#include "game/ui/options_menu.h"
#include "offscreen_gl.h"
#include "platform/ads.h"
#include "platform/shooter_kit.h"
#include "screen_driver.h"
#include "temp_directory.h"

using engine::AudioChannel;
using engine::AudioSystem;
using engine::Display;
using game::GameManager;
using game::OptionId;
using game::PlayerOptions;
using kit::BindingSlot;
using kit::InputAction;
using kit::InputSource;

namespace {

// Both prefixes end in a slash because a name is appended to them directly: Row() adds an option's
// name, PressBinding() an action's name and then the button of the slot.
constexpr const char* kRows = "Canvas/Options/Panel/GamePage/";
constexpr const char* kBindings = "Canvas/Options/Panel/ControlsPage/Rows/";

// Uses the game's real assets but keeps the preferences in the given file. Two stages built one
// after the other on the same path therefore share what was stored, which is how the tests play a
// restart.
test::StageOptions GameAssets(const std::filesystem::path& store) {
    test::StageOptions options = test::AssetsAt(FPS_ASSET_DIR);
    options.preferencesFile = store;
    return options;
}

/// The headless window starts each test as a fresh program's would.
void ResetHeadlessDisplay() {
    // The display is changed through static calls and not through a stage, so a mode chosen in one
    // run would still be in force in the next. These are the values that the reset test expects of
    // a default DisplayMode.
    Display::SetFullScreen(false);
    Display::SetWindowSize({1280, 720});
    Display::SetVsync(true);
    Display::SetRenderScale(1.0f);
}

// Dereferences the instance unchecked, so it may only be called once a scene with a player camera
// is loaded. GameRun's constructor sees to that by loading GameScene-1.
kit::PlayerCamera& Camera() { return *kit::PlayerCamera::Instance(); }

/// A run of the game on a store file: the menu, then GameScene-1 with the options open
/// over its pause screen, so every option has something to change.
class GameRun {
public:
    explicit GameRun(const std::filesystem::path& store) : stage(GameAssets(store)), driver(stage) {
        // Cleared before the first frame, so that a key or button an earlier test left down cannot
        // act in this run.
        engine::InputFeed::Reset();
        adnet::AdSettings::SetSwitchedOff(true);  // the pause screen's interstitial would cover the options
        stage.Load("Menu");
        stage.Frames(2);
        // The stored choice is read only here, after the stage on this store exists. Reading it at
        // creation is what lets a counter chosen in the first run show again in the second.
        engine::FrameCounter::Create(PlayerOptions::Get(OptionId::ShowFps) == 1);
        // Set by hand because the run loads the game scene directly instead of entering it through
        // the menu's buttons.
        GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
        stage.Load("GameScene-1");
        stage.Frames(3);
        // The order is fixed: the options button sits on the pause panel, so the game has to be
        // paused first.
        driver.Click("Canvas/GamePlay/PauseButton");
        driver.Click("Canvas/Pause/Panel/OptionsButton");
    }
    ~GameRun() {
        // Pausing sets the time scale to zero, and most runs end with the options still open. Both
        // this scale and the ad switch are static, so leaving them changed would freeze the next
        // test's game or keep its ads off.
        engine::Time::SetTimeScale(1.0f);
        adnet::AdSettings::SetSwitchedOff(false);
    }

    // A row's object is named after its option, so the name in the option's info is also the last
    // step of the path.
    game::OptionRow& Row(OptionId id) {
        return *test::ObjectAt(std::string(kRows) + std::string(PlayerOptions::Info(id).name))->GetComponent<game::OptionRow>();
    }
    /// Works the row as a player would: drags its slider, or presses its button until it shows `value`.
    void Choose(OptionId id, int value) {
        game::OptionRow& row = Row(id);
        // A row without a slider is taken to have a button. The slider is given the option's own
        // number, such as 40 for a volume of 40 percent, not a fraction.
        if (engine::Slider* slider = row.slider.Get()) {
            slider->SetValue(static_cast<float>(value));
        } else {
            engine::Button* button = row.Owner().FindChild("Button")->GetComponent<engine::Button>();
            // Each press moves on one value, so the wanted one may be several presses away, and an
            // option already there is not pressed at all. The limit of 20 keeps a value the button
            // never reaches from hanging the test.
            for (int presses = 0; PlayerOptions::Get(id) != value && presses < 20; ++presses) button->Press();
        }
        stage.Frames(1);
    }
    game::OptionsMenu& Menu() { return *test::ObjectAt("Canvas/Options")->GetComponent<game::OptionsMenu>(); }
    void PressBinding(InputAction action, BindingSlot slot) {
        // The button is pressed directly and not with the mouse. A mouse button is itself a
        // control the menu can bind, so a real click would put one into the input feed just as
        // listening begins.
        const std::string row = std::string(kBindings) + std::string(kit::InputActionName(action));
        test::ObjectAt(row + (slot == BindingSlot::Keyboard ? "/Keyboard" : "/Gamepad"))->GetComponent<engine::Button>()->Press();
        stage.Frames(1);
    }
    void Key(engine::Key key) {
        // Down and up are sent in separate frames, so that one frame sees the key held and the
        // next sees it released.
        engine::InputFeed::KeyEvent(key, true);
        stage.Frames(1);
        engine::InputFeed::KeyEvent(key, false);
        stage.Frames(1);
    }

    // Must stay declared before the driver, which is built from it and keeps a reference to it.
    test::Stage stage;
    test::ScreenDriver driver;
};

float SoundHeard(const char* name) { return GameManager::SFX->GetSound(name)->HeardVolume(); }

// Pairs an option with a value to choose and a probe that asks the engine or the kit, not
// PlayerOptions. That way a test can tell a value that was merely stored from one that took
// effect.
struct OptionCase {
    OptionId id;
    int value;
    /// True when the game shows the value now.
    std::function<bool()> applied;
};

// The cases must stand in the order of the OptionId values, one for each option, because two tests
// use the id itself as an index into this list. A case added out of order would make them probe
// the wrong option.
const std::vector<OptionCase>& OptionCases() {
    // Percentages reach the game as factors (40 becomes 0.4, 250 becomes 2.5), while the field of
    // view arrives unchanged. The resolution is an index into Display::Sizes(), so 0 is the first
    // size listed.
    static const std::vector<OptionCase> cases{
        {OptionId::MasterVolume, 40, [] { return AudioSystem::MasterVolume() == 0.4f; }},
        {OptionId::MusicVolume, 30, [] { return AudioSystem::ChannelVolume(AudioChannel::Music) == 0.3f; }},
        {OptionId::EffectsVolume, 20, [] { return AudioSystem::ChannelVolume(AudioChannel::Effects) == 0.2f; }},
        {OptionId::MouseSensitivity, 250, [] { return kit::KitSettings::LookSensitivityFor(kit::InputDevice::KeyboardMouse) == 2.5f; }},
        {OptionId::StickSensitivity, 50, [] { return kit::KitSettings::LookSensitivityFor(kit::InputDevice::Gamepad) == 0.5f; }},
        {OptionId::InvertLook, 1, [] { return kit::KitSettings::GetInvertLook(); }},
        {OptionId::FieldOfView, 80, [] { return Camera().mainCamera->fieldOfView == 80.0f; }},
        {OptionId::FullScreen, 1, [] { return Display::Current().fullScreen; }},
        {OptionId::Resolution, 0, [] { return Display::Current().size == Display::Sizes().front(); }},
        {OptionId::RenderScale, 50, [] { return Display::Current().renderScale == 0.5f; }},
        {OptionId::Vsync, 0, [] { return !Display::Current().vsync; }},
        {OptionId::ShowFps, 1, [] { return engine::FrameCounter::Instance()->Shown(); }},
    };
    return cases;
}

TEST(OptionsMenuTest, EveryOptionIsAppliedAtOnceAndStillChosenAfterARestart) {
    test::TempDirectory folder;
    const auto store = folder.Path() / "prefs.db";
    ResetHeadlessDisplay();
    {
        // The inner block ends the first run, and with it its stage, before the second one opens
        // the same store.
        GameRun run(store);
        for (const OptionCase& c : OptionCases()) {
            SCOPED_TRACE(PlayerOptions::Info(c.id).name);
            // The probe has to fail first; if the chosen value were already in force, the case
            // would pass without the option doing anything.
            ASSERT_FALSE(c.applied()) << "the case must change something";
            run.Choose(c.id, c.value);
            EXPECT_EQ(PlayerOptions::Get(c.id), c.value);
            EXPECT_TRUE(c.applied());
        }
        // The loop above left master at 40, music at 30 and effects at 20 percent. The click must
        // therefore be heard at 0.4 * 0.2 = 0.08 of its own volume and the music at 0.4 * 0.3 =
        // 0.12, which shows that the two levels multiply.
        EXPECT_FLOAT_EQ(SoundHeard("Click"), 0.4f * 0.2f * GameManager::SFX->GetSound("Click")->volume)
            << "a sound effect is heard through the master and effects volumes";
        EXPECT_FLOAT_EQ(SoundHeard("GamePlay"), 0.4f * 0.3f * GameManager::SFX->GetSound("GamePlay")->volume);
    }
    // With the display back at its starting mode, the window options read below come from the
    // store and not from what the first run left behind.
    ResetHeadlessDisplay();
    GameRun again(store);
    for (const OptionCase& c : OptionCases()) {
        SCOPED_TRACE(PlayerOptions::Info(c.id).name);
        EXPECT_EQ(PlayerOptions::Get(c.id), c.value);
        EXPECT_EQ(again.Row(c.id).valueText->text, PlayerOptions::ValueText(c.id)) << "the screen shows the choice";
    }
    // The mix, the kit and the overlay take the stored choice on their own; the window
    // is the program's to open (with StoredDisplayMode).
    for (OptionId id : {OptionId::MasterVolume, OptionId::MusicVolume, OptionId::EffectsVolume, OptionId::MouseSensitivity,
                        OptionId::StickSensitivity, OptionId::InvertLook, OptionId::FieldOfView, OptionId::ShowFps}) {
        SCOPED_TRACE(PlayerOptions::Info(id).name);
        EXPECT_TRUE(OptionCases()[static_cast<size_t>(id)].applied());
    }
    // The second run does not alter the window, so the window options are checked through the mode
    // a program would open with: full screen 1, vsync 0, size index 0 and a render scale of 50,
    // which is 0.5.
    const engine::DisplayMode window = PlayerOptions::StoredDisplayMode({});
    EXPECT_TRUE(window.fullScreen);
    EXPECT_FALSE(window.vsync);
    EXPECT_EQ(window.size, Display::Sizes().front());
    EXPECT_EQ(window.renderScale, 0.5f);
}

// Regression: --show-fps showed the counter while its option read OFF.
TEST(OptionsMenuTest, ACounterShownForOneRunReadsOnWithoutBeingStored) {
    test::TempDirectory folder;
    test::Stage stage(GameAssets(folder.Path() / "prefs.db"));
    stage.Load("Menu");
    stage.Frames(1);
    // Nothing goes through PlayerOptions::Set here, so the live counter and the store disagree:
    // the counter is shown while no key exists. Get and ValueText must side with the counter, and
    // reading them must not write the key.
    engine::FrameCounter::Create(true);  // as --show-fps makes it
    EXPECT_EQ(PlayerOptions::Get(OptionId::ShowFps), 1);
    EXPECT_EQ(PlayerOptions::ValueText(OptionId::ShowFps), "ON");
    EXPECT_FALSE(engine::Preferences::HasKey(PlayerOptions::Info(OptionId::ShowFps).key));
    // Setting the option has to reach the running counter even though the counter was not created
    // from a stored choice.
    PlayerOptions::Set(OptionId::ShowFps, 0);
    EXPECT_FALSE(engine::FrameCounter::Instance()->Shown());
    EXPECT_EQ(PlayerOptions::ValueText(OptionId::ShowFps), "OFF");
}

// Regression: with the window chosen on the command line (--window, --no-vsync), the
// rows showed the player's stored choice instead of what the window did.
TEST(OptionsMenuTest, WindowRowsShowWhatTheOpenWindowDoesAndAPressStoresAndAppliesIt) {
    test::TempDirectory folder;
    const auto store = folder.Path() / "prefs.db";
    {
        test::Stage made(GameAssets(store));
        // These choices contradict the window opened below: vsync and full screen on at 960 x 540,
        // against a plain 640 x 360 window without vsync. A row that read the store would show the
        // wrong text.
        for (const auto& [key, value] : {std::pair{"Vsync", 1}, {"FullScreen", 1}, {"WindowWidth", 960}, {"WindowHeight", 540}})
            engine::Preferences::SetInt(key, value);
    }
    test::OffscreenGl::Open(640, 360);  // as --window 640x360 --no-vsync open it
    if (!Display::HasWindow()) GTEST_SKIP() << "no window: " << test::OffscreenGl::WhyNot();
    {
        GameRun run(store);
        EXPECT_EQ(run.Row(OptionId::Vsync).valueText->text, "OFF");
        EXPECT_EQ(run.Row(OptionId::FullScreen).valueText->text, "OFF");
        EXPECT_EQ(run.Row(OptionId::Resolution).valueText->text, "640 x 360");

        // Presses exactly once. Choose() would go on until PlayerOptions reported a given value,
        // but here the single step away from the window's own state is what counts.
        const auto press = [&](OptionId id) {
            run.Row(id).Owner().FindChild("Button")->GetComponent<engine::Button>()->Press();
            run.stage.Frames(1);
        };
        press(OptionId::Vsync);
        // What was asked for and what was granted are checked apart. A driver may refuse vsync;
        // then the log has to say so, while the row and the store still carry the player's wish.
        EXPECT_TRUE(Display::VsyncWanted()) << "asked of the window";
        EXPECT_TRUE(Display::Current().vsync || run.stage.Log().Contains("vsync is not available"));
        EXPECT_EQ(run.Row(OptionId::Vsync).valueText->text, "ON") << "as asked, granted by the driver or not";
        EXPECT_EQ(engine::Preferences::GetInt("Vsync"), 1);

        press(OptionId::Resolution);  // the next size up from the window's own
        // The new size is read back from the display instead of being written out here. The row's
        // text and both stored keys must then agree with it, which also shows that the stored 960
        // x 540 was replaced whenever the two differ.
        const engine::DisplaySize size = Display::Current().size;
        EXPECT_GT(size.width, 640);
        EXPECT_EQ(run.Row(OptionId::Resolution).valueText->text,
                  std::to_string(size.width) + " x " + std::to_string(size.height));
        EXPECT_EQ(engine::Preferences::GetInt("WindowWidth"), size.width);
        EXPECT_EQ(engine::Preferences::GetInt("WindowHeight"), size.height);
    }
    // The block above has already destroyed the run, so its stage is gone before the window
    // closes.
    test::OffscreenGl::Close();
}

// Regression: a chosen field of view must survive aiming; the sway used to narrow from
// and widen back to the width it read when the gun was drawn.
TEST(OptionsMenuTest, AFieldOfViewChosenWhileAimingIsTheOneAimingReturnsTo) {
    test::TempDirectory folder;
    GameRun run(folder.Path() / "prefs.db");
    // Held by reference, so that each check below reads the camera's width at that moment.
    engine::Camera& camera = *Camera().mainCamera;
    run.Choose(OptionId::FieldOfView, 90);
    EXPECT_EQ(camera.fieldOfView, 90.0f);
    // Aiming needs a running game, so both screens are left first: Back leads to the pause screen
    // and Resume from there into play.
    run.driver.Click("Canvas/Options/Panel/BackButton");
    run.driver.Click("Canvas/Pause/Panel/ResumeButton");
    engine::InputFeed::MouseButtonEvent(engine::MouseButton::Right, true);
    // The view changes over time, so each direction is given a second of frames. Afterwards it
    // must be back within 0.01 of the chosen 90, not at the 60 the scene starts with.
    run.stage.RunFor(1.0);
    EXPECT_LT(camera.fieldOfView, 90.0f) << "aiming narrows the view";
    engine::InputFeed::MouseButtonEvent(engine::MouseButton::Right, false);
    run.stage.RunFor(1.0);
    EXPECT_NEAR(camera.fieldOfView, 90.0f, 0.01f);
}

TEST(OptionsMenuTest, ANewControlSwapsWithTheActionThatHadItAndSurvivesARestart) {
    test::TempDirectory folder;
    const auto store = folder.Path() / "prefs.db";
    {
        GameRun run(store);
        run.driver.Click("Canvas/Options/Panel/ControlsTab");
        // Jump starts with Space and Reload with R. Giving R to Jump hands Space to Reload, so
        // neither action ends up without a key.
        run.PressBinding(InputAction::Jump, BindingSlot::Keyboard);
        EXPECT_TRUE(run.Menu().Listening());
        EXPECT_EQ(run.Menu().promptText->text, "PRESS A KEY OR MOUSE BUTTON FOR JUMP  -  ESC CANCELS");
        run.Key(engine::Key::R);  // Reload's key
        EXPECT_FALSE(run.Menu().Listening());

        // The same swap on the gamepad, started from the other action: Reload takes South from
        // Jump, and Jump receives Reload's West. The two slots are swapped independently, so all
        // four lists checked after the restart differ from their defaults.
        run.PressBinding(InputAction::Reload, BindingSlot::Gamepad);
        engine::InputFeed::GamepadButtonEvent(engine::GamepadButton::South, true);  // Jump's button
        run.stage.Frames(1);
        engine::InputFeed::GamepadButtonEvent(engine::GamepadButton::South, false);
        run.stage.Frames(2);
    }
    GameRun again(store);
    const kit::InputBindings& bindings = kit::KitInput::Bindings();
    // Builds the expected list with a single source. FromName's result is dereferenced, so the
    // name has to be one it knows.
    const auto named = [](const char* name) { return std::vector<InputSource>{*InputSource::FromName(name)}; };
    EXPECT_EQ(bindings.Sources(InputAction::Jump, BindingSlot::Keyboard), named("R"));
    EXPECT_EQ(bindings.Sources(InputAction::Reload, BindingSlot::Keyboard), named("Space")) << "swapped";
    EXPECT_EQ(bindings.Sources(InputAction::Reload, BindingSlot::Gamepad), named("South"));
    EXPECT_EQ(bindings.Sources(InputAction::Jump, BindingSlot::Gamepad), named("West")) << "swapped";
    EXPECT_EQ(test::ObjectAt(std::string(kBindings) + "Jump/Keyboard/Label")->GetComponent<engine::Text>()->text, "R");

    // The new key works the action in play.
    again.driver.Click("Canvas/Options/Panel/BackButton");
    again.driver.Click("Canvas/Pause/Panel/ResumeButton");
    // The key stays down during both checks. R must work Jump and must also have left Reload, not
    // just have been added to a second action.
    engine::InputFeed::KeyEvent(engine::Key::R, true);
    again.stage.Frames(1);
    EXPECT_TRUE(kit::KitInput::GetAction(InputAction::Jump));
    EXPECT_FALSE(kit::KitInput::GetAction(InputAction::Reload));
    engine::InputFeed::KeyEvent(engine::Key::R, false);
}

TEST(OptionsMenuTest, EscapeAndAClickOnAnotherButtonStopListeningAndChangeNothing) {
    test::TempDirectory folder;
    GameRun run(folder.Path() / "prefs.db");
    run.driver.Click("Canvas/Options/Panel/ControlsTab");
    // A copy, since auto drops any reference, so it still holds the old sources when it is
    // compared at the end.
    const auto before = kit::KitInput::Bindings().Sources(InputAction::Fire, BindingSlot::Keyboard);

    run.PressBinding(InputAction::Fire, BindingSlot::Keyboard);
    EXPECT_EQ(test::ObjectAt(std::string(kBindings) + "Fire/Keyboard/Label")->GetComponent<engine::Text>()->text, "...");
    // Escape could also mean leaving the screen. SETTINGS is the value the options screen goes by,
    // so finding it still current shows that the key did no more than end the listening.
    run.Key(engine::Key::Escape);
    EXPECT_FALSE(run.Menu().Listening());
    EXPECT_EQ(game::GameManager::UI->CurrentScreen, game::SCREEN_NAME::SETTINGS) << "Escape only cancelled";

    // Listens again, this time to be ended by the mouse. The click must not become Fire's new
    // control, and it must still open the page of the tab it lands on.
    run.PressBinding(InputAction::Fire, BindingSlot::Keyboard);
    EXPECT_EQ(run.driver.Click("Canvas/Options/Panel/GameTab"), game::SCREEN_NAME::SETTINGS);
    EXPECT_FALSE(run.Menu().Listening());
    EXPECT_TRUE(test::ObjectAt("Canvas/Options/Panel/GamePage")->ActiveSelf()) << "the click worked its button";

    // Checked in both places: the live bindings are as before, and no key was written that a later
    // run could pick up.
    EXPECT_EQ(kit::KitInput::Bindings().Sources(InputAction::Fire, BindingSlot::Keyboard), before);
    EXPECT_FALSE(engine::Preferences::HasKey(kit::InputBindings::PreferenceKey(InputAction::Fire, BindingSlot::Keyboard)));
}

TEST(OptionsMenuTest, ResetBringsBackEveryDefaultAndForgetsTheChoices) {
    test::TempDirectory folder;
    ResetHeadlessDisplay();
    GameRun run(folder.Path() / "prefs.db");
    // Moves each option off its default first, so that the reset has something to undo in every
    // row.
    for (const OptionCase& c : OptionCases()) run.Choose(c.id, c.value);
    // Rebinds without going through the menu. The swap moves Reload as well, so two actions are
    // away from their defaults.
    kit::KitInput::Bindings().RebindSwapping(InputAction::Jump, *InputSource::FromName("R"));

    run.driver.Click("Canvas/Options/Panel/ResetButton");
    for (const game::OptionInfo& info : PlayerOptions::All()) {
        SCOPED_TRACE(info.name);
        EXPECT_FALSE(engine::Preferences::HasKey(info.key));
        // The window size is not compared by its number here. The whole display mode is compared
        // after the loop instead, and for the same reason the probe below leaves Resolution out.
        if (info.kind != game::OptionKind::WindowSize) {
            EXPECT_EQ(PlayerOptions::Get(info.id), info.defaultValue);
        }
        EXPECT_FALSE(OptionCases()[static_cast<size_t>(info.id)].applied() && info.id != OptionId::Resolution);
    }
    EXPECT_EQ(Display::Current(), engine::DisplayMode{}) << "windowed at 1280 x 720 with vsync";
    EXPECT_EQ(Camera().mainCamera->fieldOfView, 60.0f) << "the scene's own field of view";
    for (int a = 0; a < kit::kInputActionCount; ++a)
        for (BindingSlot slot : {BindingSlot::Keyboard, BindingSlot::Gamepad}) {
            const auto action = static_cast<InputAction>(a);
            EXPECT_EQ(kit::KitInput::Bindings().Sources(action, slot), kit::KitInput::Bindings().Defaults(action, slot));
        }
    EXPECT_EQ(run.Row(OptionId::MasterVolume).valueText->text, "100%") << "the rows show the defaults";
}

/// Writes `value` under `key` straight into the store file, as another program could.
void WriteRaw(const std::filesystem::path& store, const std::string& key, const std::string& sqlValue) {
    // Goes around Preferences in order to write what SetInt could not. The value is pasted in as
    // an SQL literal, so text has to bring its own quotes: 'loud' is stored as text and 0.5 as a
    // real number.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO prefs (key, value) VALUES ('" + key + "', " + sqlValue + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

TEST(OptionsMenuTest, AStoredValueOutOfRangeOrNotANumberReadsAsTheDefaultWithAWarningNamingTheKey) {
    struct Bad {
        OptionId id;
        const char* sqlValue;
    };
    // The values fail in different ways: some are too large or too small (250, -1, 170), some are
    // a third state for an on/off option (2, 7), one is text and one is not a whole number.
    const Bad cases[] = {
        {OptionId::MasterVolume, "250"},     {OptionId::EffectsVolume, "-1"}, {OptionId::MouseSensitivity, "0"},
        {OptionId::FieldOfView, "170"},      {OptionId::FullScreen, "2"},     {OptionId::ShowFps, "7"},
        {OptionId::MusicVolume, "'loud'"},   {OptionId::Vsync, "0.5"},        {OptionId::RenderScale, "5"},
    };
    test::TempDirectory folder;
    const auto store = folder.Path() / "prefs.db";
    { test::Stage made(GameAssets(store)); engine::Preferences::SetInt("made", 1); }
    // The stage in the block above created the file and its table, which the INSERT needs. It is
    // closed again by now, so the values are in place before the next stage opens the store.
    for (const Bad& bad : cases) WriteRaw(store, std::string(PlayerOptions::Info(bad.id).key), bad.sqlValue);

    test::Stage stage(GameAssets(store));
    stage.Load("Menu");
    stage.Frames(1);
    for (const Bad& bad : cases) {
        const game::OptionInfo& info = PlayerOptions::Info(bad.id);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(PlayerOptions::Get(bad.id), info.defaultValue);
        EXPECT_TRUE(stage.Log().Contains(std::string(info.key))) << "a warning names the key";
    }
    EXPECT_EQ(AudioSystem::MasterVolume(), 1.0f) << "the mix plays at the default";
    // The bad FullScreen and RenderScale values are also checked on the path that opens a window:
    // 2 must not mean full screen, and 5 must give a scale of 1.
    EXPECT_FALSE(PlayerOptions::StoredDisplayMode({}).fullScreen);
    EXPECT_EQ(PlayerOptions::StoredDisplayMode({}).renderScale, 1.0f);
}

}  // namespace
