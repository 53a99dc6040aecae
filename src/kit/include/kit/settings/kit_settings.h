#pragma once
// The player's settings of the shooter kit, kept in the preference store so they
// survive a restart. Reads go to the store each time (a lookup without allocation),
// so every scene and the settings panel see one value. A stored value out of range is
// reported and read as the default; it is left in the store untouched.

#include <array>
#include <span>
#include <string_view>

#include "platform/engine.h"

namespace kit {

enum class DifficultyLevel : int32_t { Easy = 0, Normal = 1, Hard = 2, Delta = 3, Extreme = 4 };
/// Which hits the HUD marks: every hit flashes the screen (except OFF); the marker
/// towards the source shows for hits by characters, or for every hit with a source.
enum class DamageIndication : int32_t { OnlyCharacters = 0, ForAll = 1, OFF = 2 };
/// The kind of device that gave the player's last input.
enum class InputDevice : int32_t { KeyboardMouse = 0, Gamepad = 1, Touch = 2 };

inline constexpr int kDifficultyLevelCount = 5;
inline constexpr int kDamageIndicationCount = 3;
inline constexpr int kInputDeviceCount = 3;

class KitSettings {
public:
    // Preference keys.
    static constexpr std::string_view kDifficultyKey = "KitDifficultyLevel";
    static constexpr std::string_view kDamageIndicationKey = "KitDamageIndication";
    static constexpr std::string_view kShowCrosshairKey = "KitShowCrosshair";
    static constexpr std::string_view kLookSensitivityKey = "KitLookSensitivity";  // hundredths
    static constexpr std::string_view kInvertLookKey = "KitInvertLook";
    static constexpr std::string_view kStickSensitivityKey = "KitStickSensitivity";  // hundredths
    static constexpr std::string_view kFieldOfViewKey = "KitFieldOfView";            // degrees

    static constexpr float kMinSensitivity = 0.05f;
    static constexpr float kMaxSensitivity = 10.0f;
    static constexpr int kMinFieldOfView = 50;
    static constexpr int kMaxFieldOfView = 100;
    static constexpr int kDefaultFieldOfView = 60;

    /// Member names in value order, as menus show them.
    static std::span<const std::string_view> DifficultyNames();
    static std::span<const std::string_view> DamageIndicationNames();

    static DifficultyLevel GetDifficultyLevel();
    static void SetDifficultyLevel(DifficultyLevel level);
    static DamageIndication GetDamageIndication();
    static void SetDamageIndication(DamageIndication indication);
    static bool GetShowCrosshair();
    static void SetShowCrosshair(bool show);

    /// Look speed factor of the mouse and touch, 0.05 to 10 (default 1).
    static float GetLookSensitivity();
    static void SetLookSensitivity(float sensitivity);
    /// Look speed factor of the game controller's stick, 0.05 to 10 (default 1).
    static float GetStickSensitivity();
    static void SetStickSensitivity(float sensitivity);
    /// The look speed factor for input from `device`.
    static float LookSensitivityFor(InputDevice device);
    /// The player's main field of view in degrees (vertical): the stored choice, 50 to
    /// 100, or `sceneDefault` when none was made.
    static float GetFieldOfView(float sceneDefault);
    static bool HasFieldOfView();
    static void SetFieldOfView(int degrees);
    static bool GetInvertLook();
    static void SetInvertLook(bool invert);

    /// Aim assist (look slows over an enemy) per device: on for touch and game
    /// controller, off for the mouse unless chosen.
    static bool GetAimAssist(InputDevice device);
    static void SetAimAssist(InputDevice device, bool on);
    /// Auto-fire (fires while the crosshair rests on an enemy) per device: on for
    /// touch only unless chosen.
    static bool GetAutoFire(InputDevice device);
    static void SetAutoFire(InputDevice device, bool on);
};

}  // namespace kit
