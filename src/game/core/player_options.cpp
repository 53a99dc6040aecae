/*
 * Keeps the player's options as whole numbers in the preference store and carries them to the mix,
 * the window and the frame counter. A table gives each option its key, range and default; Set
 * clamps against it, stores and then applies, while Get prefers what the running overlay or window
 * shows over what is stored. The window size stands apart: callers handle it as an index into the
 * display's list, but the store holds its width and height. StoredDisplayMode reads the store
 * alone, so it can serve before a window exists.
 */
#include "game/core/player_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/shooter_kit.h"

namespace game {
namespace {

using engine::AudioChannel;
using engine::AudioSystem;
using engine::Display;
using engine::Preferences;

constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;
// Only its size is used here, as the window size a reset returns to.
const engine::DisplayMode kDefaultDisplay{};

// Sensitivities in hundredths of the kit's look speed.
constexpr std::array<OptionInfo, kOptionCount> kOptions{{
    {OptionId::MasterVolume, "MasterVolume", "MasterVolume", "MASTER VOLUME", OptionKind::Slider, 0, 100, 100},
    {OptionId::MusicVolume, "MusicVolume", "MusicVolume", "MUSIC VOLUME", OptionKind::Slider, 0, 100, 100},
    {OptionId::EffectsVolume, "EffectsVolume", "EffectsVolume", "EFFECTS VOLUME", OptionKind::Slider, 0, 100, 100},
    {OptionId::MouseSensitivity, "MouseSensitivity", kit::KitSettings::kLookSensitivityKey, "MOUSE SENSITIVITY", OptionKind::Slider, 10,
     400, 100},
    {OptionId::StickSensitivity, "StickSensitivity", kit::KitSettings::kStickSensitivityKey, "STICK SENSITIVITY", OptionKind::Slider, 10,
     400, 100},
    {OptionId::InvertLook, "InvertLook", kit::KitSettings::kInvertLookKey, "INVERT LOOK", OptionKind::Switch, 0, 1, 0},
    {OptionId::FieldOfView, "FieldOfView", kit::KitSettings::kFieldOfViewKey, "FIELD OF VIEW", OptionKind::Slider,
     kit::KitSettings::kMinFieldOfView, kit::KitSettings::kMaxFieldOfView, kit::KitSettings::kDefaultFieldOfView},
    {OptionId::FullScreen, "FullScreen", "FullScreen", "FULL SCREEN", OptionKind::Switch, 0, 1, 0},
    {OptionId::Resolution, "Resolution", "WindowWidth", "WINDOW SIZE", OptionKind::WindowSize, 0, 0, 0},
    {OptionId::RenderScale, "RenderScale", "RenderScale", "RENDER SCALE", OptionKind::Slider,
     static_cast<int>(engine::kMinRenderScale * 100.0f), 100, 100},
    {OptionId::Vsync, "Vsync", "Vsync", "VSYNC", OptionKind::Switch, 0, 1, 1},
    {OptionId::ShowFps, "ShowFps", "SHOW_FPS", "FRAME COUNTER", OptionKind::Switch, 0, 1, 0},
}};

// Info uses this as a position in kOptions, so the table rows must stay in the order of the
// OptionId values; the id field of a row is not searched.
size_t Index(OptionId id) { return static_cast<size_t>(id); }

/// The stored value of `key` within [low, high], else `fallback`; a stored value out
/// of range is reported by its key and left as it is.
int ReadInRange(std::string_view key, int low, int high, int fallback) {
    // An absent key is the ordinary case of an option never set, so it gives the fallback without
    // a warning.
    if (!Preferences::HasKey(key)) return fallback;
    const int value = Preferences::GetInt(key);
    if (value >= low && value <= high) return value;
    engine::Log::Warning("Options: stored " + std::string(key) + " = " + std::to_string(value) + " is outside " +
                         std::to_string(low) + " to " + std::to_string(high) + "; using " + std::to_string(fallback));
    return fallback;
}

/// The stored window size, when both sides are stored and sensible.
std::optional<engine::DisplaySize> StoredWindowSize() {
    const std::string_view widthKey = PlayerOptions::Info(OptionId::Resolution).key;
    if (!Preferences::HasKey(widthKey) || !Preferences::HasKey(PlayerOptions::kWindowHeightKey)) return std::nullopt;
    // The fallback of 0 lies below kMinWindowSide and so marks a rejected side. A stored 40 x 720
    // gives width 0, and the whole size is dropped rather than half of it used.
    const int width = ReadInRange(widthKey, kMinWindowSide, kMaxWindowSide, 0);
    const int height = ReadInRange(PlayerOptions::kWindowHeightKey, kMinWindowSide, kMaxWindowSide, 0);
    if (width == 0 || height == 0) return std::nullopt;
    return engine::DisplaySize{width, height};
}

// The position of an exact match in the current list, or -1 when the size is not offered. The
// index means something only against that list, so it is looked up afresh and not stored.
int SizeIndex(engine::DisplaySize size) {
    const std::vector<engine::DisplaySize> sizes = Display::Sizes();
    const auto found = std::find(sizes.begin(), sizes.end(), size);
    return found == sizes.end() ? -1 : static_cast<int>(found - sizes.begin());
}

float Fraction(int percent) { return static_cast<float>(percent) / 100.0f; }
// Rounds to the nearest whole percent: 0.748 becomes 75, where a plain cast would cut it to 74.
int Percent(float fraction) { return static_cast<int>(std::lround(fraction * 100.0f)); }

/// What the open window does for a window option: the command line may choose the window
/// for one run without storing it (--window, --fullscreen, --no-vsync, --render-scale).
/// Vsync reads as asked of the window: a driver that refuses it gets a warning and the
/// loop a 60 fps cap in its place, and a row that would not turn on when pressed would
/// look broken. None headless, where the stored choice is all there is.
std::optional<int> WindowShows(OptionId id) {
    if (!Display::HasWindow()) return std::nullopt;
    switch (id) {
        case OptionId::FullScreen: return Display::Current().fullScreen ? 1 : 0;
        case OptionId::Vsync: return Display::VsyncWanted() ? 1 : 0;
        case OptionId::RenderScale: return Percent(Display::Current().renderScale);
        // Display::Sizes() offers the window's own size whatever it is.
        case OptionId::Resolution: return std::max(SizeIndex(Display::Current().size), 0);
        default: return std::nullopt;
    }
}

}  // namespace

std::span<const OptionInfo> PlayerOptions::All() { return kOptions; }

// An id past the table, such as Count, gives the last row instead of reading beyond the end.
const OptionInfo& PlayerOptions::Info(OptionId id) { return kOptions[std::min(Index(id), kOptions.size() - 1)]; }

int PlayerOptions::Get(OptionId id) {
    const OptionInfo& info = Info(id);
    // The counter reads as shown or not: --show-fps shows it for one run without storing it.
    if (id == OptionId::ShowFps)
        if (const engine::FrameCounter* counter = engine::FrameCounter::Instance()) return counter->Shown() ? 1 : 0;
    // With a window open this answers for the window size too, so the size lookup further down
    // runs only without a window.
    if (const std::optional<int> shown = WindowShows(id)) return *shown;
    if (info.kind != OptionKind::WindowSize) return ReadInRange(info.key, info.min, info.max, info.defaultValue);
    const int stored = SizeIndex(StoredWindowSize().value_or(Display::Current().size));
    if (stored >= 0) return stored;
    // The stored size is not in the list, so the current one is tried, and then index 0. The
    // result is never negative, but 0 is also returned for an empty list, so callers must check
    // for that before indexing.
    const int current = SizeIndex(Display::Current().size);
    return std::max(current, 0);
}

void PlayerOptions::Set(OptionId id, int value) {
    const OptionInfo& info = Info(id);
    if (info.kind == OptionKind::WindowSize) {
        const std::vector<engine::DisplaySize> sizes = Display::Sizes();
        // Besides having nothing to choose from, an empty list would make the upper bound of the
        // clamp below -1, under its lower bound of 0, which std::clamp does not allow.
        if (sizes.empty()) return;
        const engine::DisplaySize size = sizes[static_cast<size_t>(std::clamp(value, 0, static_cast<int>(sizes.size()) - 1))];
        // Both sides are written together because StoredWindowSize ignores one without the other.
        Preferences::SetInt(info.key, size.width);
        Preferences::SetInt(kWindowHeightKey, size.height);
        Display::SetWindowSize(size);
        return;
    }
    // Clamping before storing means ReadInRange will accept the value later: a mouse sensitivity
    // of 450 is kept as 400, and 5 as 10.
    const int kept = std::clamp(value, info.min, info.max);
    Preferences::SetInt(info.key, kept);
    Apply(id, kept);
}

// Passes a value on without storing or clamping it, so callers hand in one already in range.
// Percentages become fractions on the way, 80 turning into 0.8.
void PlayerOptions::Apply(OptionId id, int value) {
    switch (id) {
        case OptionId::MasterVolume: AudioSystem::SetMasterVolume(Fraction(value)); break;
        case OptionId::MusicVolume: AudioSystem::SetChannelVolume(AudioChannel::Music, Fraction(value)); break;
        case OptionId::EffectsVolume: AudioSystem::SetChannelVolume(AudioChannel::Effects, Fraction(value)); break;
        case OptionId::FullScreen: Display::SetFullScreen(value == 1); break;
        case OptionId::Vsync: Display::SetVsync(value == 1); break;
        case OptionId::RenderScale: Display::SetRenderScale(Fraction(value)); break;
        case OptionId::ShowFps:
            if (engine::FrameCounter* counter = engine::FrameCounter::Instance()) counter->SetShown(value == 1);
            break;
        // The kit reads its keys every frame; the window size is applied by Set.
        default: break;
    }
}

std::string PlayerOptions::ValueText(OptionId id) {
    const OptionInfo& info = Info(id);
    const int value = Get(id);
    switch (info.kind) {
        case OptionKind::Switch: return value == 1 ? "ON" : "OFF";
        case OptionKind::WindowSize: {
            const std::vector<engine::DisplaySize> sizes = Display::Sizes();
            if (sizes.empty()) return "-";
            const engine::DisplaySize size = sizes[static_cast<size_t>(std::clamp(value, 0, static_cast<int>(sizes.size()) - 1))];
            return std::to_string(size.width) + " x " + std::to_string(size.height);
        }
        case OptionKind::Slider: break;
    }
    // Sensitivities are stored in hundredths, so 125 reads "1.25" and 400 reads "4.00".
    if (id == OptionId::MouseSensitivity || id == OptionId::StickSensitivity) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value) / 100.0);
        return text;
    }
    if (id == OptionId::FieldOfView) return std::to_string(value) + "\xC2\xB0";
    // Only the volumes and the render scale get this far.
    return std::to_string(value) + "%";
}

void PlayerOptions::ApplyVolumes() {
    // Reading through Get replaces a missing or out-of-range volume with its default before it
    // reaches the mix.
    for (OptionId id : {OptionId::MasterVolume, OptionId::MusicVolume, OptionId::EffectsVolume}) Apply(id, Get(id));
}

// Starts from the fallback and overrides only the fields with a usable stored value. Unlike Get,
// it never asks the open window, and a value out of range gives the caller's fallback rather than
// the table's default.
engine::DisplayMode PlayerOptions::StoredDisplayMode(const engine::DisplayMode& fallback) {
    engine::DisplayMode mode = fallback;
    const OptionInfo& fullScreen = Info(OptionId::FullScreen);
    const OptionInfo& vsync = Info(OptionId::Vsync);
    if (Preferences::HasKey(fullScreen.key)) mode.fullScreen = ReadInRange(fullScreen.key, 0, 1, fallback.fullScreen) == 1;
    if (Preferences::HasKey(vsync.key)) mode.vsync = ReadInRange(vsync.key, 0, 1, fallback.vsync) == 1;
    // Width and height are replaced as a pair or not at all.
    if (auto size = StoredWindowSize()) mode.size = *size;
    const OptionInfo& scale = Info(OptionId::RenderScale);
    if (Preferences::HasKey(scale.key))
        mode.renderScale = Fraction(ReadInRange(scale.key, scale.min, scale.max, Percent(fallback.renderScale)));
    return mode;
}

void PlayerOptions::ResetAll() {
    // This removes the width through the window size row; the height has no row of its own and is
    // deleted separately.
    for (const OptionInfo& info : kOptions) Preferences::DeleteKey(info.key);
    Preferences::DeleteKey(kWindowHeightKey);
    kit::InputBindings& bindings = kit::KitInput::Bindings();
    for (int a = 0; a < kit::kInputActionCount; ++a)
        for (kit::BindingSlot slot : {kit::BindingSlot::Keyboard, kit::BindingSlot::Gamepad})
            bindings.ResetToDefault(static_cast<kit::InputAction>(a), slot);
    // Apply is used instead of Set because Set would write the keys again; this way the options
    // stay unstored. The window size is skipped since its default of 0 is no pixel size, and it is
    // set below, after full screen has been turned off.
    for (const OptionInfo& info : kOptions)
        if (info.kind != OptionKind::WindowSize) Apply(info.id, info.defaultValue);
    Display::SetWindowSize(kDefaultDisplay.size);
}

}  // namespace game
