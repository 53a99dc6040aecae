/*
 * Checks the player's settings at their defaults, across a restart and with a bad stored value.
 * The settings are static functions over the engine's preferences, so each test needs a live stage
 * before it touches them. A restart is played out by ending one stage and starting another on the
 * same preferences file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/input/kit_input.h"
#include "kit/settings/kit_settings.h"
#include "stage.h"
#include "temp_directory.h"

namespace {

using kit::KitSettings;

// Two stages given the same path share their stored preferences, which is what makes the second
// one act as a restart.
test::StageOptions OnFile(const std::filesystem::path& file) {
    test::StageOptions options = test::AssetsAt(GAME_ASSET_DIR);
    options.preferencesFile = file;
    return options;
}

TEST(KitSettings, DefaultsBeforeAnyChoice) {
    test::Stage stage;
    EXPECT_EQ(KitSettings::GetDifficultyLevel(), kit::DifficultyLevel::Normal);
    EXPECT_EQ(KitSettings::GetDamageIndication(), kit::DamageIndication::OnlyCharacters);
    EXPECT_TRUE(KitSettings::GetShowCrosshair());
    // Aim assist is kept per device: off for the mouse and on for touch.
    EXPECT_FALSE(KitSettings::GetAimAssist(kit::InputDevice::KeyboardMouse));
    EXPECT_TRUE(KitSettings::GetAimAssist(kit::InputDevice::Touch));
    EXPECT_FALSE(KitSettings::GetAutoFire(kit::InputDevice::KeyboardMouse));
    // The names are indexed by level, so 4 is the last of the range 0 to 4.
    EXPECT_EQ(KitSettings::DifficultyNames()[4], "Extreme");
    EXPECT_EQ(KitSettings::DamageIndicationNames()[1], "ForAll");
}

TEST(KitSettings, SettingsAndABindingSurviveARestart) {
    const test::TempDirectory dir("kit-settings");
    const auto file = dir.Path() / "restart.db";
    {
        // The inner scope ends this run before the second stage opens the same file.
        test::Stage stage(OnFile(file));
        KitSettings::SetDifficultyLevel(kit::DifficultyLevel::Delta);
        KitSettings::SetDamageIndication(kit::DamageIndication::OFF);
        KitSettings::SetShowCrosshair(false);
        KitSettings::SetLookSensitivity(2.5f);
        KitSettings::SetAutoFire(kit::InputDevice::Gamepad, true);
        // LeftShoulder is a gamepad control, so this replaces Fire's gamepad slot and leaves the
        // keyboard one alone.
        kit::KitInput::Bindings().Rebind(kit::InputAction::Fire, *kit::InputSource::FromName("LeftShoulder"));
        stage.Frames(1);
    }
    // Clears the input held in memory, so that the binding checked below has to come from the
    // file.
    kit::KitInput::Reset();
    test::Stage stage(OnFile(file));
    EXPECT_EQ(KitSettings::GetDifficultyLevel(), kit::DifficultyLevel::Delta);
    EXPECT_EQ(KitSettings::GetDamageIndication(), kit::DamageIndication::OFF);
    EXPECT_FALSE(KitSettings::GetShowCrosshair());
    EXPECT_FLOAT_EQ(KitSettings::GetLookSensitivity(), 2.5f);
    EXPECT_TRUE(KitSettings::GetAutoFire(kit::InputDevice::Gamepad));
    const auto& fire = kit::KitInput::Bindings().Sources(kit::InputAction::Fire, kit::BindingSlot::Gamepad);
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_EQ(fire[0].Name(), "LeftShoulder");
    // The keyboard slot keeps its defaults.
    EXPECT_EQ(kit::KitInput::Bindings().Sources(kit::InputAction::Fire, kit::BindingSlot::Keyboard)[0].Name(),
              "MouseLeft");
}

TEST(KitSettings, StoredValueOutOfRangeIsReportedAndKept) {
    test::Stage stage;
    // Writes past the setter, as a damaged or foreign preferences file might.
    engine::Preferences::SetInt(KitSettings::kDifficultyKey, 9);
    EXPECT_EQ(KitSettings::GetDifficultyLevel(), kit::DifficultyLevel::Normal);
    EXPECT_TRUE(stage.Log().Contains("KitDifficultyLevel = 9 is outside 0 to 4"));
    // Reading falls back to Normal but leaves the stored 9 as it was.
    EXPECT_EQ(engine::Preferences::GetInt(KitSettings::kDifficultyKey), 9);
}

}  // namespace
