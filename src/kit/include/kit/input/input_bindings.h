#pragma once
// Which controls trigger each action. The defaults come from a binding file under the
// assets; the player's changes are kept in the preference store, one source per
// action and device slot (keyboard-and-mouse, game controller), and replace that
// slot's defaults.
//
// Binding file:
//   { "actions": { "Fire": { "keyboard": ["MouseLeft"], "gamepad": ["RightTrigger"] }, ... } }
// A move action the file gives no "gamepad" list moves with the left stick's direction
// ("LeftStickUp" for MoveForward, ...); an empty list leaves it without.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/input/input_action.h"
#include "kit/input/input_source.h"

namespace kit {

enum class BindingSlot : int32_t { Keyboard = 0, Gamepad = 1 };

class InputBindings {
public:
    static constexpr const char* kDefaultFile = "input/bindings.json";

    /// Reads the defaults from `file`. A fault (missing file, bad JSON, an unknown
    /// action or control) is logged with the file and the JSON pointer of the bad
    /// value; everything else in the file still applies.
    void LoadDefaults(const std::filesystem::path& file);

    /// The sources of `action` in `slot`: the stored choice if there is one, else the defaults.
    const std::vector<InputSource>& Sources(InputAction action, BindingSlot slot) const;
    const std::vector<InputSource>& Defaults(InputAction action, BindingSlot slot) const;

    /// Binds `action` in the slot of `source` to `source` alone, and stores the choice.
    void Rebind(InputAction action, InputSource source);
    /// Rebind, and so that no control does two jobs: another action of that slot that
    /// `source` triggered keeps its other controls, or, having none, takes `action`'s
    /// previous control (a swap), or is left unbound when there is none to take.
    /// Returns that other action.
    std::optional<InputAction> RebindSwapping(InputAction action, InputSource source);
    /// Forgets the stored choice of `action` in `slot`.
    void ResetToDefault(InputAction action, BindingSlot slot);
    /// Re-reads the stored choices (after the store changed).
    void ReadStored();

    static std::string PreferenceKey(InputAction action, BindingSlot slot);
    /// The stored value of a slot the player left without a control.
    static constexpr int kUnbound = -1;

private:
    void Store(InputAction action, BindingSlot slot, std::vector<InputSource> sources);
    using Table = std::array<std::array<std::vector<InputSource>, 2>, kInputActionCount>;
    Table m_defaults;
    Table m_stored;
    std::array<std::array<bool, 2>, kInputActionCount> m_hasStored{};
};

}  // namespace kit
