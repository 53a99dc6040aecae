#pragma once
// The player's options: volumes, look, field of view, the window, the scale the
// world is drawn at and the frame counter. Each is a whole number kept in the preference store under its key, read
// back within its range (a stored value outside it, or not a number, reads as the
// default with one warning naming the key), and applied the moment it is set: the
// mix, the window and the overlay change at once; the kit reads its own keys every
// frame. The control bindings are the kit's (kit::InputBindings); a reset to the
// defaults forgets them too.

#include <span>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace game {

enum class OptionId : int32_t {
    MasterVolume,
    MusicVolume,
    EffectsVolume,
    MouseSensitivity,
    StickSensitivity,
    InvertLook,
    FieldOfView,
    FullScreen,
    Resolution,
    RenderScale,
    Vsync,
    ShowFps,
    Count
};

inline constexpr int kOptionCount = static_cast<int>(OptionId::Count);

/// How the options screen shows an option.
enum class OptionKind : int32_t {
    /// A slider over [min, max].
    Slider,
    /// On (1) or off (0).
    Switch,
    /// One of the display's window sizes, by index (Display::Sizes()).
    WindowSize
};

struct OptionInfo {
    OptionId id;
    /// The option's name: its row on the options screen is called so.
    std::string_view name;
    /// The preference key ("WindowWidth" for the window size, beside "WindowHeight").
    std::string_view key;
    /// The caption the options screen shows.
    std::string_view caption;
    OptionKind kind;
    int min = 0;
    int max = 1;
    int defaultValue = 0;
};

class PlayerOptions {
public:
    static constexpr std::string_view kWindowHeightKey = "WindowHeight";

    /// Every option in the order the options screen lists them.
    static std::span<const OptionInfo> All();
    static const OptionInfo& Info(OptionId id);

    /// The stored value within range, else the default (see the top of this file).
    /// The window size reads as its index in Display::Sizes() (the current window's
    /// size when nothing is stored or the stored one is not offered). The frame counter
    /// reads as the overlay is shown, once there is one, and the window's options (full
    /// screen, size, vsync, render scale) as the window does, once one is open: the
    /// command line may choose them for one run without storing them (--show-fps,
    /// --fullscreen, --window, --no-vsync, --render-scale); vsync reads as asked of the
    /// window, granted by the driver or not. Setting one stores it and applies it as ever.
    static int Get(OptionId id);
    /// Keeps `value` (clamped to the range) and applies it now.
    static void Set(OptionId id, int value);
    /// The value as the options screen shows it: "80%", "1.25", "ON", "1280 x 720".
    static std::string ValueText(OptionId id);

    /// Applies the stored volumes to the mix (each scene's sound player does, on creation).
    static void ApplyVolumes();
    /// The stored window choice, for the program to open its window with; fields
    /// nothing was stored for keep the values of `fallback`.
    static engine::DisplayMode StoredDisplayMode(const engine::DisplayMode& fallback);

    /// Forgets every option and control binding the player chose and applies the defaults.
    static void ResetAll();

private:
    static void Apply(OptionId id, int value);
};

}  // namespace game
