/*
 * Keeps the player's settings as whole numbers in engine::Preferences. Nothing is cached, so a new
 * value shows at the next read. Setters bring numbers into range before storing, and getters go
 * through ReadInRange, which answers with a fallback when nothing usable is stored. Aim assist and
 * auto fire have one key per input device.
 */
#include "kit/settings/kit_settings.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace kit {

namespace {

constexpr std::array<std::string_view, kDifficultyLevelCount> kDifficultyNames{"Easy", "Normal", "Hard", "Delta",
                                                                               "Extreme"};
constexpr std::array<std::string_view, kDamageIndicationCount> kDamageIndicationNames{"OnlyCharacters", "ForAll",
                                                                                     "OFF"};
// This table and the three below are indexed by DeviceIndex, so their order must follow the values
// of InputDevice.
constexpr std::array<std::string_view, kInputDeviceCount> kAimAssistKeys{"KitAimAssistMouse", "KitAimAssistGamepad",
                                                                         "KitAimAssistTouch"};
constexpr std::array<std::string_view, kInputDeviceCount> kAutoFireKeys{"KitAutoFireMouse", "KitAutoFireGamepad",
                                                                        "KitAutoFireTouch"};
// Used when nothing usable is stored: aim assist starts on for gamepad and touch, auto fire for
// touch alone.
constexpr std::array<bool, kInputDeviceCount> kAimAssistDefaults{false, true, true};
constexpr std::array<bool, kInputDeviceCount> kAutoFireDefaults{false, false, true};

constexpr float kMinSensitivity = KitSettings::kMinSensitivity;
constexpr float kMaxSensitivity = KitSettings::kMaxSensitivity;

/// The stored value under `key` when it lies in [low, high]; otherwise `fallback`,
/// reporting a stored value that is out of range (and leaving it stored).
int ReadInRange(std::string_view key, int low, int high, int fallback) {
    // A missing key is normal and is not reported. The fallback is returned unchecked, so the
    // caller must pass one that fits.
    if (!engine::Preferences::HasKey(key)) return fallback;
    const int value = engine::Preferences::GetInt(key, fallback);
    if (value >= low && value <= high) return value;
    // Reported once per key and run: the value is read every frame.
    static std::set<std::string, std::less<>> reported;
    if (!reported.emplace(key).second) return fallback;
    engine::Log::Error("Kit settings: stored " + std::string(key) + " = " + std::to_string(value) +
                       " is outside " + std::to_string(low) + " to " + std::to_string(high) + "; using " +
                       std::to_string(fallback));
    return fallback;
}

// Only 0 and 1 count as flags: a stored 2 is reported and gives the fallback, not true.
bool ReadFlag(std::string_view key, bool fallback) { return ReadInRange(key, 0, 1, fallback ? 1 : 0) == 1; }

// A value past the last device uses the last device's entry instead of reading beyond the tables.
size_t DeviceIndex(InputDevice device) {
    return std::clamp<size_t>(static_cast<size_t>(device), 0, kInputDeviceCount - 1);
}

}  // namespace

std::span<const std::string_view> KitSettings::DifficultyNames() { return kDifficultyNames; }
std::span<const std::string_view> KitSettings::DamageIndicationNames() { return kDamageIndicationNames; }

// The range check comes before the cast, so a damaged stored number cannot become a level that
// does not exist.
DifficultyLevel KitSettings::GetDifficultyLevel() {
    return static_cast<DifficultyLevel>(
        ReadInRange(kDifficultyKey, 0, kDifficultyLevelCount - 1, static_cast<int>(DifficultyLevel::Normal)));
}

// Clamped on the way in, so the getter accepts whatever this stores: a level past the end is kept
// as the last one.
void KitSettings::SetDifficultyLevel(DifficultyLevel level) {
    engine::Preferences::SetInt(kDifficultyKey, std::clamp(static_cast<int>(level), 0, kDifficultyLevelCount - 1));
}

DamageIndication KitSettings::GetDamageIndication() {
    return static_cast<DamageIndication>(ReadInRange(kDamageIndicationKey, 0, kDamageIndicationCount - 1,
                                                     static_cast<int>(DamageIndication::OnlyCharacters)));
}

void KitSettings::SetDamageIndication(DamageIndication indication) {
    engine::Preferences::SetInt(kDamageIndicationKey,
                                std::clamp(static_cast<int>(indication), 0, kDamageIndicationCount - 1));
}

bool KitSettings::GetShowCrosshair() { return ReadFlag(kShowCrosshairKey, true); }
void KitSettings::SetShowCrosshair(bool show) { engine::Preferences::SetInt(kShowCrosshairKey, show ? 1 : 0); }

namespace {

// Stored in hundredths, so 100 means 1.0, which is also the fallback, and 125 reads back as 1.25.
float ReadSensitivity(std::string_view key) {
    const int hundredths = ReadInRange(key, static_cast<int>(kMinSensitivity * 100.0f),
                                       static_cast<int>(kMaxSensitivity * 100.0f), 100);
    return static_cast<float>(hundredths) / 100.0f;
}

void StoreSensitivity(std::string_view key, float sensitivity) {
    // A value that is not finite becomes 1.0 here, because std::clamp would let NaN through and
    // std::lround has no defined result for it.
    const float kept = std::isfinite(sensitivity) ? std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity) : 1.0f;
    // Rounded rather than cut, so a product just under a whole number, such as 114.99999, is
    // stored as 115. Steps finer than a hundredth are lost: 1.234 comes back as 1.23.
    engine::Preferences::SetInt(key, static_cast<int>(std::lround(kept * 100.0f)));
}

}  // namespace

float KitSettings::GetLookSensitivity() { return ReadSensitivity(kLookSensitivityKey); }
void KitSettings::SetLookSensitivity(float sensitivity) { StoreSensitivity(kLookSensitivityKey, sensitivity); }
float KitSettings::GetStickSensitivity() { return ReadSensitivity(kStickSensitivityKey); }
void KitSettings::SetStickSensitivity(float sensitivity) { StoreSensitivity(kStickSensitivityKey, sensitivity); }

// Touch shares the look sensitivity with the mouse; only the gamepad has its own.
float KitSettings::LookSensitivityFor(InputDevice device) {
    return device == InputDevice::Gamepad ? GetStickSensitivity() : GetLookSensitivity();
}

// Until the player chooses, the scene's width is returned untouched, even with a fraction or
// outside the limits. The rounded and clamped fallback matters only when a stored choice is out of
// range; a scene width that is not finite then counts as 60.
float KitSettings::GetFieldOfView(float sceneDefault) {
    if (!HasFieldOfView()) return sceneDefault;
    const int fallback = std::clamp(static_cast<int>(std::lround(std::isfinite(sceneDefault) ? sceneDefault : 60.0f)),
                                    kMinFieldOfView, kMaxFieldOfView);
    return static_cast<float>(ReadInRange(kFieldOfViewKey, kMinFieldOfView, kMaxFieldOfView, fallback));
}

bool KitSettings::HasFieldOfView() { return engine::Preferences::HasKey(kFieldOfViewKey); }

// After this HasFieldOfView is true, so the scene's own width no longer applies, even if the same
// number was chosen.
void KitSettings::SetFieldOfView(int degrees) {
    engine::Preferences::SetInt(kFieldOfViewKey, std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView));
}

bool KitSettings::GetInvertLook() { return ReadFlag(kInvertLookKey, false); }
void KitSettings::SetInvertLook(bool invert) { engine::Preferences::SetInt(kInvertLookKey, invert ? 1 : 0); }

// The same index picks the key and the default, so a device without a stored choice gets its own
// default.
bool KitSettings::GetAimAssist(InputDevice device) {
    const size_t i = DeviceIndex(device);
    return ReadFlag(kAimAssistKeys[i], kAimAssistDefaults[i]);
}

void KitSettings::SetAimAssist(InputDevice device, bool on) {
    engine::Preferences::SetInt(kAimAssistKeys[DeviceIndex(device)], on ? 1 : 0);
}

bool KitSettings::GetAutoFire(InputDevice device) {
    const size_t i = DeviceIndex(device);
    return ReadFlag(kAutoFireKeys[i], kAutoFireDefaults[i]);
}

void KitSettings::SetAutoFire(InputDevice device, bool on) {
    engine::Preferences::SetInt(kAutoFireKeys[DeviceIndex(device)], on ? 1 : 0);
}

// The call runs during static initialisation, and the constant exists to give it a place to run;
// the attribute stops the warning about a variable nobody reads.
[[maybe_unused]] static const bool kDifficultyEnum = engine::RegisterEnum<DifficultyLevel>(
    {{"Easy", DifficultyLevel::Easy}, {"Normal", DifficultyLevel::Normal}, {"Hard", DifficultyLevel::Hard},
     {"Delta", DifficultyLevel::Delta}, {"Extreme", DifficultyLevel::Extreme}});
[[maybe_unused]] static const bool kDamageIndicationEnum = engine::RegisterEnum<DamageIndication>(
    {{"OnlyCharacters", DamageIndication::OnlyCharacters}, {"ForAll", DamageIndication::ForAll},
     {"OFF", DamageIndication::OFF}});

}  // namespace kit
