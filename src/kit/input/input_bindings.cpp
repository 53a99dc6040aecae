#include "kit/input/input_bindings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kit {

namespace {

constexpr std::array<const char*, 2> kSlotNames{"keyboard", "gamepad"};
constexpr std::array<const char*, 2> kSlotKeyNames{"Keyboard", "Gamepad"};

size_t Index(InputAction action) { return static_cast<size_t>(action); }
size_t Index(BindingSlot slot) { return static_cast<size_t>(slot); }

void Report(const std::filesystem::path& file, const std::string& where, const std::string& what) {
    engine::Log::Error("Input bindings " + file.string() + (where.empty() ? "" : " at " + where) + ": " + what);
}

}  // namespace

void InputBindings::LoadDefaults(const std::filesystem::path& file) {
    for (auto& slots : m_defaults)
        for (auto& sources : slots) sources.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return Report(file, "", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) return Report(file, "", "is not valid JSON");
    if (!root.is_object() || !root.contains("actions") || !root["actions"].is_object())
        return Report(file, "/actions", "expected an object of actions");
    for (const auto& [name, entry] : root["actions"].items()) {
        const std::string where = "/actions/" + name;
        const auto action = InputActionFromName(name);
        if (!action) {
            Report(file, where, "unknown action \"" + name + "\"");
            continue;
        }
        if (!entry.is_object()) {
            Report(file, where, "expected an object");
            continue;
        }
        for (size_t slot = 0; slot < kSlotNames.size(); ++slot) {
            if (!entry.contains(kSlotNames[slot])) continue;
            const auto& list = entry[kSlotNames[slot]];
            const std::string listWhere = where + "/" + kSlotNames[slot];
            if (!list.is_array()) {
                Report(file, listWhere, "expected an array of control names");
                continue;
            }
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string itemWhere = listWhere + "/" + std::to_string(i);
                const auto source = list[i].is_string() ? InputSource::FromName(list[i].get<std::string>())
                                                        : std::nullopt;
                if (!source) {
                    Report(file, itemWhere, "unknown control " + list[i].dump());
                } else if (source->IsGamepad() != (slot == Index(BindingSlot::Gamepad))) {
                    Report(file, itemWhere, "control " + list[i].dump() + " belongs to the other device");
                } else {
                    m_defaults[Index(*action)][slot].push_back(*source);
                }
            }
        }
    }
}

const std::vector<InputSource>& InputBindings::Sources(InputAction action, BindingSlot slot) const {
    const size_t a = Index(action), s = Index(slot);
    return m_hasStored[a][s] ? m_stored[a][s] : m_defaults[a][s];
}

const std::vector<InputSource>& InputBindings::Defaults(InputAction action, BindingSlot slot) const {
    return m_defaults[Index(action)][Index(slot)];
}

void InputBindings::Rebind(InputAction action, InputSource source) {
    const BindingSlot slot = source.IsGamepad() ? BindingSlot::Gamepad : BindingSlot::Keyboard;
    const size_t a = Index(action), s = Index(slot);
    m_stored[a][s] = {source};
    m_hasStored[a][s] = true;
    engine::Preferences::SetInt(PreferenceKey(action, slot), source.Encode());
}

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
            m_stored[Index(action)][s].clear();
            m_hasStored[Index(action)][s] = false;
            if (!engine::Preferences::HasKey(key)) continue;
            const int value = engine::Preferences::GetInt(key);
            const auto source = InputSource::Decode(value);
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

std::string InputBindings::PreferenceKey(InputAction action, BindingSlot slot) {
    return "KitBinding" + std::string(InputActionName(action)) + kSlotKeyNames[Index(slot)];
}

}  // namespace kit
