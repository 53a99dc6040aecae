#pragma once
// One physical control an action can be bound to: a key, a mouse button, a game
// controller button, a trigger (pressed past half way) or a stick pushed one way
// (held past half way; a move action follows how far it is pushed). Sources are named in
// binding files ("W", "MouseLeft", "RightShoulder", "RightTrigger") and stored in the
// preference store as one integer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace kit {

enum class SourceKind : int32_t { Key = 0, Mouse = 1, GamepadButton = 2, GamepadTrigger = 3, GamepadStick = 4 };

struct InputSource {
    SourceKind kind = SourceKind::Key;
    int code = 0;

    bool operator==(const InputSource&) const = default;
    /// Keyboard and mouse sources belong to the keyboard slot, the rest to the game controller's.
    bool IsGamepad() const {
        return kind == SourceKind::GamepadButton || kind == SourceKind::GamepadTrigger || kind == SourceKind::GamepadStick;
    }

    bool Held() const;
    /// How far the control is worked, 0 to 1: a stick direction as far as it is pushed
    /// that way, any other control 1 while held.
    float Amount() const;
    bool PressedThisFrame() const;

    /// "W", "MouseLeft", "South", "LeftTrigger", "LeftStickUp", ...; nullopt for an unknown name.
    static std::optional<InputSource> FromName(std::string_view name);
    std::string Name() const;

    /// Positive integers for the preference store; 0 never encodes a source.
    int Encode() const { return static_cast<int>(kind) * 1000 + code + 1; }
    /// nullopt for values that encode no valid source.
    static std::optional<InputSource> Decode(int value);

    /// The first control of the game controller (`gamepad`) or of the keyboard and
    /// mouse that went down in this frame, or nullopt.
    static std::optional<InputSource> FirstPressed(bool gamepad);
};

}  // namespace kit
