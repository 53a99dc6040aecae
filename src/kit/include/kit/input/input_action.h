/*
 * Pairs each action's enum value with a name by position, so one index serves both lookups.
 */
#pragma once
// The player's actions, by the names binding files and the preference store use.

#include <array>
#include <optional>
#include <string_view>

namespace kit {

// Values run from 0 without gaps, so a new action goes before Count, with its name at the same
// place in kInputActionNames.
enum class InputAction : int32_t {
    Fire,
    Zoom,
    Reload,
    Jump,
    Crouch,
    Run,
    SwitchAmmo,
    NextWeapon,
    PreviousWeapon,
    Pause,
    MoveForward,
    MoveBackward,
    MoveLeft,
    MoveRight,
    Count
};

inline constexpr int kInputActionCount = static_cast<int>(InputAction::Count);

// A missing name still compiles and leaves the last entry empty; one too many does not compile.
inline constexpr std::array<std::string_view, kInputActionCount> kInputActionNames{
    "Fire",       "Zoom",           "Reload", "Jump",        "Crouch",       "Run",      "SwitchAmmo",
    "NextWeapon", "PreviousWeapon", "Pause",  "MoveForward", "MoveBackward", "MoveLeft", "MoveRight"};

constexpr std::string_view InputActionName(InputAction action) {
    // A negative value wraps to a huge index, so the one bound check below rejects it too.
    const auto i = static_cast<size_t>(action);
    return i < kInputActionNames.size() ? kInputActionNames[i] : std::string_view{};
}

constexpr std::optional<InputAction> InputActionFromName(std::string_view name) {
    // Matching is exact and case-sensitive: "Jump" is found at i = 3, which is InputAction::Jump.
    for (size_t i = 0; i < kInputActionNames.size(); ++i)
        if (kInputActionNames[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

}  // namespace kit
