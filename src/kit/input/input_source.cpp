/*
 * Answers whether one control, held as a kind and a code, is down, newly pressed or how far it is
 * pushed, and converts it to and from a name and out of a stored integer. The code indexes the
 * tables below or is cast straight to an engine enum, so their order is part of the saved format.
 * Triggers and stick directions are read as plain axis values, so their presses are worked out
 * from a per-axis history shared by all sources.
 */
#include "kit/input/input_source.h"

#include <algorithm>
#include <array>
#include <span>

namespace kit {

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::MouseButton;

// Position is the code, which Held casts to MouseButton, so the order must follow that enum; the
// button names below likewise follow GamepadButton.
constexpr std::array<std::string_view, 3> kMouseNames{"MouseLeft", "MouseRight", "MouseMiddle"};
constexpr std::array<std::string_view, 14> kButtonNames{
    "South", "East",       "West",      "North", "LeftShoulder", "RightShoulder", "Start",
    "Back",  "LeftStick", "RightStick", "DpadUp", "DpadDown",    "DpadLeft",      "DpadRight"};
// TriggerAxis relies on the left trigger being code 0.
constexpr std::array<std::string_view, 2> kTriggerNames{"LeftTrigger", "RightTrigger"};
// Stick directions: the axis and which way along it (forward is up, -Y on the device).
constexpr std::array<std::string_view, 8> kStickNames{"LeftStickUp",  "LeftStickDown",  "LeftStickLeft",  "LeftStickRight",
                                                      "RightStickUp", "RightStickDown", "RightStickLeft", "RightStickRight"};
// Read in parallel with the names and signs: code 2, "LeftStickLeft", is LeftX with sign -1, and
// code 3 is the same axis with +1. A new direction needs an entry in all three.
constexpr std::array<GamepadAxis, 8> kStickAxes{GamepadAxis::LeftY,  GamepadAxis::LeftY,  GamepadAxis::LeftX,  GamepadAxis::LeftX,
                                                GamepadAxis::RightY, GamepadAxis::RightY, GamepadAxis::RightX, GamepadAxis::RightX};
constexpr std::array<float, 8> kStickSigns{-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
// A trigger or a stick direction past this counts as pressed.
constexpr float kTriggerPressed = 0.5f;

// Codes of a kind run from 0 to one below this count. An unknown kind gives 0, so no code passes
// for it.
int CodeCount(SourceKind kind) {
    switch (kind) {
        case SourceKind::Key: return static_cast<int>(engine::Key::Count);
        case SourceKind::Mouse: return static_cast<int>(kMouseNames.size());
        case SourceKind::GamepadButton: return static_cast<int>(kButtonNames.size());
        case SourceKind::GamepadTrigger: return static_cast<int>(kTriggerNames.size());
        case SourceKind::GamepadStick: return static_cast<int>(kStickNames.size());
    }
    return 0;
}

GamepadAxis TriggerAxis(int code) { return code == 0 ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger; }

float StickAmount(int code) {
    const auto i = static_cast<size_t>(code);
    return std::clamp(Input::GetGamepadAxis(kStickAxes[i]) * kStickSigns[i], 0.0f, 1.0f);
}

template <size_t N>
std::optional<int> IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

// Values of the triggers and stick directions as of the previous refresh, to tell a
// press from a hold (triggers first, then the stick directions).
constexpr size_t kAxisSources = kTriggerNames.size() + kStickNames.size();
std::array<float, kAxisSources> g_lastAxis{};
std::array<uint64_t, kAxisSources> g_lastAxisFrame{};
std::array<bool, kAxisSources> g_axisPressed{};

// The first question in a frame compares and stores; later ones in that frame get the same answer.
// Without this, a second caller would compare 0.7 with 0.7 and miss the press. Going from 0.3 to
// 0.7 is a press, staying at 0.7 is not. The earlier value dates from the last frame in which this
// axis was asked about, so detection depends on regular polling.
bool AxisPressedThisFrame(size_t i, float now) {
    const uint64_t frame = engine::Time::FrameCount();
    if (g_lastAxisFrame[i] != frame) {
        g_axisPressed[i] = now >= kTriggerPressed && g_lastAxis[i] < kTriggerPressed;
        g_lastAxis[i] = now;
        g_lastAxisFrame[i] = frame;
    }
    return g_axisPressed[i];
}

bool TriggerPressedThisFrame(int code) {
    return AxisPressedThisFrame(static_cast<size_t>(code), Input::GetGamepadAxis(TriggerAxis(code)));
}

// Stick entries follow the two triggers in the history, so codes 0 to 7 use places 2 to 9.
bool StickPressedThisFrame(int code) {
    return AxisPressedThisFrame(kTriggerNames.size() + static_cast<size_t>(code), StickAmount(code));
}

}  // namespace

bool InputSource::Held() const {
    switch (kind) {
        case SourceKind::Key: return Input::GetKey(static_cast<engine::Key>(code));
        case SourceKind::Mouse: return Input::GetMouseButton(static_cast<MouseButton>(code));
        case SourceKind::GamepadButton: return Input::GetGamepadButton(static_cast<GamepadButton>(code));
        case SourceKind::GamepadTrigger: return Input::GetGamepadAxis(TriggerAxis(code)) >= kTriggerPressed;
        case SourceKind::GamepadStick: return StickAmount(code) >= kTriggerPressed;
    }
    return false;
}

// Only stick directions give values in between. A trigger is all or nothing here: 0.7 gives 1 and
// 0.4 gives 0.
float InputSource::Amount() const {
    if (kind == SourceKind::GamepadStick) return StickAmount(code);
    return Held() ? 1.0f : 0.0f;
}

// The trigger and stick cases update the shared axis history, so this call has an effect although
// it is const.
bool InputSource::PressedThisFrame() const {
    switch (kind) {
        case SourceKind::Key: return Input::GetKeyDown(static_cast<engine::Key>(code));
        case SourceKind::Mouse: return Input::GetMouseButtonDown(static_cast<MouseButton>(code));
        case SourceKind::GamepadButton: return Input::GetGamepadButtonDown(static_cast<GamepadButton>(code));
        case SourceKind::GamepadTrigger: return TriggerPressedThisFrame(code);
        case SourceKind::GamepadStick: return StickPressedThisFrame(code);
    }
    return false;
}

// The fixed tables are searched before the engine's key names, so a name found in both means the
// mouse or gamepad control. Table names must match exactly, including case.
std::optional<InputSource> InputSource::FromName(std::string_view name) {
    if (auto i = IndexOf(kMouseNames, name)) return InputSource{SourceKind::Mouse, *i};
    if (auto i = IndexOf(kButtonNames, name)) return InputSource{SourceKind::GamepadButton, *i};
    if (auto i = IndexOf(kTriggerNames, name)) return InputSource{SourceKind::GamepadTrigger, *i};
    if (auto i = IndexOf(kStickNames, name)) return InputSource{SourceKind::GamepadStick, *i};
    if (auto key = Input::KeyFromName(name)) return InputSource{SourceKind::Key, static_cast<int>(*key)};
    return std::nullopt;
}

// For the table kinds a code out of range throws std::out_of_range, while a key code goes to the
// engine unchecked.
std::string InputSource::Name() const {
    const auto i = static_cast<size_t>(code);
    switch (kind) {
        case SourceKind::Key: return std::string(Input::KeyName(static_cast<engine::Key>(code)));
        case SourceKind::Mouse: return std::string(kMouseNames.at(i));
        case SourceKind::GamepadButton: return std::string(kButtonNames.at(i));
        case SourceKind::GamepadTrigger: return std::string(kTriggerNames.at(i));
        case SourceKind::GamepadStick: return std::string(kStickNames.at(i));
    }
    return {};
}

// The value is kind * 1000 + code + 1, which keeps 0 free: 2004 becomes 2003, giving kind 2 and
// code 3. The scheme holds only while each kind has at most 1000 codes.
std::optional<InputSource> InputSource::Decode(int value) {
    if (value <= 0) return std::nullopt;
    const int kindNumber = (value - 1) / 1000;
    const int code = (value - 1) % 1000;
    // Treats GamepadStick as the highest kind; one numbered after it would be refused here.
    if (kindNumber > static_cast<int>(SourceKind::GamepadStick)) return std::nullopt;
    const auto kind = static_cast<SourceKind>(kindNumber);
    // Stops a stale or damaged number from becoming an index past the end of the tables.
    if (code >= CodeCount(kind)) return std::nullopt;
    return InputSource{kind, code};
}

// When several controls go down in one frame, the earliest kind in the list wins, then the lowest
// code. Returning early also leaves the axes after the match unsampled for this call.
std::optional<InputSource> InputSource::FirstPressed(bool gamepad) {
    static constexpr std::array kGamepadKinds{SourceKind::GamepadButton, SourceKind::GamepadTrigger, SourceKind::GamepadStick};
    static constexpr std::array kKeyboardKinds{SourceKind::Key, SourceKind::Mouse};
    // The two arrays differ in length and so in type; the span gives the loop one type for both.
    // It points at static storage, so nothing is copied.
    const std::span<const SourceKind> kinds = gamepad ? std::span<const SourceKind>(kGamepadKinds) : kKeyboardKinds;
    for (SourceKind kind : kinds)
        for (int code = 0; code < CodeCount(kind); ++code)
            if (InputSource source{kind, code}; source.PressedThisFrame()) return source;
    return std::nullopt;
}

}  // namespace kit
