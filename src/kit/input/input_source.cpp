#include "kit/input/input_source.h"

#include <array>

namespace kit {

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::MouseButton;

constexpr std::array<std::string_view, 3> kMouseNames{"MouseLeft", "MouseRight", "MouseMiddle"};
constexpr std::array<std::string_view, 14> kButtonNames{
    "South", "East",       "West",      "North", "LeftShoulder", "RightShoulder", "Start",
    "Back",  "LeftStick", "RightStick", "DpadUp", "DpadDown",    "DpadLeft",      "DpadRight"};
constexpr std::array<std::string_view, 2> kTriggerNames{"LeftTrigger", "RightTrigger"};
constexpr float kTriggerPressed = 0.5f;

int CodeCount(SourceKind kind) {
    switch (kind) {
        case SourceKind::Key: return static_cast<int>(engine::Key::Count);
        case SourceKind::Mouse: return static_cast<int>(kMouseNames.size());
        case SourceKind::GamepadButton: return static_cast<int>(kButtonNames.size());
        case SourceKind::GamepadTrigger: return static_cast<int>(kTriggerNames.size());
    }
    return 0;
}

GamepadAxis TriggerAxis(int code) { return code == 0 ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger; }

template <size_t N>
std::optional<int> IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

// Trigger values as of the previous refresh, to tell a press from a hold.
std::array<float, 2> g_lastTrigger{};
std::array<uint64_t, 2> g_lastTriggerFrame{};
std::array<bool, 2> g_triggerPressed{};

bool TriggerPressedThisFrame(int code) {
    const auto i = static_cast<size_t>(code);
    const uint64_t frame = engine::Time::FrameCount();
    if (g_lastTriggerFrame[i] != frame) {
        const float now = Input::GetGamepadAxis(TriggerAxis(code));
        g_triggerPressed[i] = now >= kTriggerPressed && g_lastTrigger[i] < kTriggerPressed;
        g_lastTrigger[i] = now;
        g_lastTriggerFrame[i] = frame;
    }
    return g_triggerPressed[i];
}

}  // namespace

bool InputSource::Held() const {
    switch (kind) {
        case SourceKind::Key: return Input::GetKey(static_cast<engine::Key>(code));
        case SourceKind::Mouse: return Input::GetMouseButton(static_cast<MouseButton>(code));
        case SourceKind::GamepadButton: return Input::GetGamepadButton(static_cast<GamepadButton>(code));
        case SourceKind::GamepadTrigger: return Input::GetGamepadAxis(TriggerAxis(code)) >= kTriggerPressed;
    }
    return false;
}

bool InputSource::PressedThisFrame() const {
    switch (kind) {
        case SourceKind::Key: return Input::GetKeyDown(static_cast<engine::Key>(code));
        case SourceKind::Mouse: return Input::GetMouseButtonDown(static_cast<MouseButton>(code));
        case SourceKind::GamepadButton: return Input::GetGamepadButtonDown(static_cast<GamepadButton>(code));
        case SourceKind::GamepadTrigger: return TriggerPressedThisFrame(code);
    }
    return false;
}

std::optional<InputSource> InputSource::FromName(std::string_view name) {
    if (auto i = IndexOf(kMouseNames, name)) return InputSource{SourceKind::Mouse, *i};
    if (auto i = IndexOf(kButtonNames, name)) return InputSource{SourceKind::GamepadButton, *i};
    if (auto i = IndexOf(kTriggerNames, name)) return InputSource{SourceKind::GamepadTrigger, *i};
    if (auto key = Input::KeyFromName(name)) return InputSource{SourceKind::Key, static_cast<int>(*key)};
    return std::nullopt;
}

std::string InputSource::Name() const {
    const auto i = static_cast<size_t>(code);
    switch (kind) {
        case SourceKind::Key: return std::string(Input::KeyName(static_cast<engine::Key>(code)));
        case SourceKind::Mouse: return std::string(kMouseNames.at(i));
        case SourceKind::GamepadButton: return std::string(kButtonNames.at(i));
        case SourceKind::GamepadTrigger: return std::string(kTriggerNames.at(i));
    }
    return {};
}

std::optional<InputSource> InputSource::Decode(int value) {
    if (value <= 0) return std::nullopt;
    const int kindNumber = (value - 1) / 1000;
    const int code = (value - 1) % 1000;
    if (kindNumber > static_cast<int>(SourceKind::GamepadTrigger)) return std::nullopt;
    const auto kind = static_cast<SourceKind>(kindNumber);
    if (code >= CodeCount(kind)) return std::nullopt;
    return InputSource{kind, code};
}

std::optional<InputSource> InputSource::FirstPressed(bool gamepad) {
    const auto kinds = gamepad ? std::array{SourceKind::GamepadButton, SourceKind::GamepadTrigger}
                               : std::array{SourceKind::Key, SourceKind::Mouse};
    for (SourceKind kind : kinds)
        for (int code = 0; code < CodeCount(kind); ++code)
            if (InputSource source{kind, code}; source.PressedThisFrame()) return source;
    return std::nullopt;
}

}  // namespace kit
