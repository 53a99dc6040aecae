/*
 * Keeps two layers of controls for each action and device slot: defaults parsed from a JSON file,
 * and the player's choices, mirrored in the engine's preferences. A lookup answers from the stored
 * layer wherever its flag is set, even if that list is empty, and from the defaults otherwise.
 * Loading the defaults and reading the preferences touch separate layers, so either may run first
 * or again. Rebinding and resetting change memory and preferences together, so a later read of the
 * preferences finds the same state.
 */
#include "kit/input/input_bindings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/scene/data_file.h"

namespace kit {

namespace {

// Member names in the defaults file, in BindingSlot order; the loader uses the array position as
// the slot number.
constexpr std::array<const char*, 2> kSlotNames{"keyboard", "gamepad"};
// LoadDefaults dereferences the lookup of these names without a check, so each must be one that
// InputSource::FromName knows.
constexpr std::array<std::pair<InputAction, const char*>, 4> kStickMoves{{{InputAction::MoveForward, "LeftStickUp"},
                                                                          {InputAction::MoveBackward, "LeftStickDown"},
                                                                          {InputAction::MoveLeft, "LeftStickLeft"},
                                                                          {InputAction::MoveRight, "LeftStickRight"}}};
// Endings of the preference keys; changing one detaches the bindings already saved under it.
constexpr std::array<const char*, 2> kSlotKeyNames{"Keyboard", "Gamepad"};

size_t Index(InputAction action) { return static_cast<size_t>(action); }
size_t Index(BindingSlot slot) { return static_cast<size_t>(slot); }

void Report(const std::filesystem::path& file, const std::string& where, const std::string& what) {
    engine::Log::Error("Input bindings " + file.string() + (where.empty() ? "" : " at " + where) + ": " + what);
}

/// The reader's fault without the file name it starts with (the report names the file).
std::string Fault(const std::string& error, const std::string& shownName) {
    // With the name "a.json", "a.json: bad token" becomes "bad token"; the 2 skips the colon and
    // space.
    return error.rfind(shownName + ": ", 0) == 0 ? error.substr(shownName.size() + 2) : error;
}

}  // namespace

void InputBindings::LoadDefaults(const std::filesystem::path& file) {
    // The stick defaults go in before the file is opened, so they survive every early return
    // below.
    for (auto& slots : m_defaults)
        for (auto& sources : slots) sources.clear();
    // A file that gives the move actions no controller list still moves with the left
    // stick (an empty list in the file leaves them without).
    for (const auto& [action, direction] : kStickMoves)
        m_defaults[Index(action)][Index(BindingSlot::Gamepad)].push_back(*InputSource::FromName(direction));
    std::ifstream in(file, std::ios::binary);
    if (!in) return Report(file, "", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const auto read = engine::DataFile::Parse(text.str(), file.string());
    if (!read) return Report(file, "", "is not valid JSON (" + Fault(read.ErrorText(), file.string()) + ")");
    const auto actions = read.Value().Root().Member("actions");
    if (!actions || !actions->IsObject()) return Report(file, "/actions", "expected an object of actions");
    // A return inside this callback skips one action only; the remaining members still load.
    actions->ForEachMember([&](const std::string& name, const engine::FieldValue& entry) {
        const std::string where = "/actions/" + name;
        const auto action = InputActionFromName(name);
        if (!action) return Report(file, where, "unknown action \"" + name + "\"");
        if (!entry.IsObject()) return Report(file, where, "expected an object");
        for (size_t slot = 0; slot < kSlotNames.size(); ++slot) {
            const auto list = entry.Member(kSlotNames[slot]);
            if (!list) continue;
            const std::string listWhere = where + "/" + kSlotNames[slot];
            // A list that is present replaces what was there, the stick default included, even
            // when it turns out not to be an array.
            m_defaults[Index(*action)][slot].clear();
            if (!list->IsArray()) {
                Report(file, listWhere, "expected an array of control names");
                continue;
            }
            for (size_t i = 0; i < list->Size(); ++i) {
                const engine::FieldValue item = (*list)[i];
                const std::string itemWhere = listWhere + "/" + std::to_string(i);
                const auto source = item.IsString() ? InputSource::FromName(item.AsString()) : std::nullopt;
                // A bad entry is reported and left out while its neighbours stay. "South" under
                // "keyboard" is known but is a gamepad control, so it lands in the second branch.
                if (!source) {
                    Report(file, itemWhere, "unknown control " + item.Text());
                } else if (source->IsGamepad() != (slot == Index(BindingSlot::Gamepad))) {
                    Report(file, itemWhere, "control " + item.Text() + " belongs to the other device");
                } else {
                    m_defaults[Index(*action)][slot].push_back(*source);
                }
            }
        }
    });
}

// The reference points into the live tables, so a later rebind, reset or reload changes what it
// shows; copy the list if it must outlast that.
const std::vector<InputSource>& InputBindings::Sources(InputAction action, BindingSlot slot) const {
    const size_t a = Index(action), s = Index(slot);
    return m_hasStored[a][s] ? m_stored[a][s] : m_defaults[a][s];
}

const std::vector<InputSource>& InputBindings::Defaults(InputAction action, BindingSlot slot) const {
    return m_defaults[Index(action)][Index(slot)];
}

// The source itself decides the slot, so the action's other device keeps its binding. The whole
// list is replaced, and other actions holding the same source are not looked at; RebindSwapping
// does that.
void InputBindings::Rebind(InputAction action, InputSource source) {
    const BindingSlot slot = source.IsGamepad() ? BindingSlot::Gamepad : BindingSlot::Keyboard;
    const size_t a = Index(action), s = Index(slot);
    m_stored[a][s] = {source};
    m_hasStored[a][s] = true;
    engine::Preferences::SetInt(PreferenceKey(action, slot), source.Encode());
}

void InputBindings::Store(InputAction action, BindingSlot slot, std::vector<InputSource> sources) {
    const size_t a = Index(action), s = Index(slot);
    // Encoded before the list is moved away. An empty list is saved as kUnbound, which ReadStored
    // restores as "no control" instead of falling back to the defaults.
    const int stored = sources.empty() ? kUnbound : sources.front().Encode();
    if (sources.size() > 1) sources.resize(1);  // one control per slot is what the store keeps
    m_stored[a][s] = std::move(sources);
    m_hasStored[a][s] = true;
    engine::Preferences::SetInt(PreferenceKey(action, slot), stored);
}

// Gives `source` to `action` and settles the clash with the first other action, in enum order,
// that holds it in that slot. With A on {E} and B on {F}, giving F to A leaves A on F and B on E,
// and returns B. With B on {F, G}, B just keeps G.
std::optional<InputAction> InputBindings::RebindSwapping(InputAction action, InputSource source) {
    const BindingSlot slot = source.IsGamepad() ? BindingSlot::Gamepad : BindingSlot::Keyboard;
    const std::vector<InputSource> previous = Sources(action, slot);
    std::optional<InputAction> other;
    for (int a = 0; a < kInputActionCount && !other; ++a) {
        const auto candidate = static_cast<InputAction>(a);
        const auto& sources = Sources(candidate, slot);
        if (candidate != action && std::find(sources.begin(), sources.end(), source) != sources.end()) other = candidate;
    }
    if (other) {
        std::vector<InputSource> kept;
        for (const InputSource& own : Sources(*other, slot))
            if (own != source) kept.push_back(own);
        // Only an action left with nothing inherits the old controls. `source` is filtered out
        // here too: if both actions already held just F, the other ends up unbound rather than
        // sharing F again.
        if (kept.empty())
            for (const InputSource& old : previous)
                if (old != source) kept.push_back(old);
        // Store keeps the first survivor only, so defaults F, G, H that lose F shrink to G.
        Store(*other, slot, std::move(kept));
    }
    Rebind(action, source);
    return other;
}

// Clearing the flag brings the defaults back at once; deleting the key stops the next ReadStored
// from restoring the old choice.
void InputBindings::ResetToDefault(InputAction action, BindingSlot slot) {
    const size_t a = Index(action), s = Index(slot);
    m_stored[a][s].clear();
    m_hasStored[a][s] = false;
    engine::Preferences::DeleteKey(PreferenceKey(action, slot));
}

void InputBindings::ReadStored() {
    for (int a = 0; a < kInputActionCount; ++a) {
        for (size_t s = 0; s < 2; ++s) {
            const auto action = static_cast<InputAction>(a);
            const auto slot = static_cast<BindingSlot>(s);
            const std::string key = PreferenceKey(action, slot);
            // Reset first, so that each `continue` below for an absent or rejected value leaves
            // this slot on its defaults.
            m_stored[Index(action)][s].clear();
            m_hasStored[Index(action)][s] = false;
            if (!engine::Preferences::HasKey(key)) continue;
            const int value = engine::Preferences::GetInt(key);
            // Tested before decoding because it is a deliberate choice, not a control: the flag is
            // set over an empty list, which hides the defaults.
            if (value == kUnbound) {
                m_hasStored[Index(action)][s] = true;
                continue;
            }
            const auto source = InputSource::Decode(value);
            // A rejected value is only logged; its key stays in the preferences until a rebind or
            // reset replaces or removes it.
            if (!source || source->IsGamepad() != (slot == BindingSlot::Gamepad)) {
                engine::Log::Error("Input bindings: stored " + key + " = " + std::to_string(value) +
                                   " names no control of that device; using the defaults");
                continue;
            }
            m_stored[Index(action)][s] = {*source};
            m_hasStored[Index(action)][s] = true;
        }
    }
}

// Built from the action's name rather than its number, so a renamed action no longer finds its
// saved binding.
std::string InputBindings::PreferenceKey(InputAction action, BindingSlot slot) {
    return "KitBinding" + std::string(InputActionName(action)) + kSlotKeyNames[Index(slot)];
}

}  // namespace kit
