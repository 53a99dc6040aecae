#pragma once
// The game's window as the options screen changes it: windowed or full screen, its
// size, vsync, the scale the world is drawn at. Each call takes effect at once on the open window; with no window
// (headless, tests) the choice is kept as made, so it reads back the same.

#include <vector>

namespace engine {

struct DisplaySize {
    int width = 0;
    int height = 0;
    bool operator==(const DisplaySize&) const = default;
};

struct DisplayMode {
    /// Full screen at the desktop's resolution; windowed at `size` otherwise.
    bool fullScreen = false;
    /// The window's size while windowed, in pixels.
    DisplaySize size{1280, 720};
    bool vsync = true;
    /// The world is drawn at this fraction of the window's width and height and stretched
    /// over it; the HUD and menus stay at full size (kMinRenderScale to 1).
    float renderScale = 1.0f;
    bool operator==(const DisplayMode&) const = default;
};

inline constexpr float kMinRenderScale = 0.25f;

class Display {
public:
    /// Whether a real window is open (false headless).
    static bool HasWindow();
    /// What the window is now (or what was last asked for, headless).
    static DisplayMode Current();
    static void SetFullScreen(bool fullScreen);
    /// Sides below 64 or above 16384 pixels are refused with a warning.
    static void SetWindowSize(DisplaySize size);
    /// Vsync may be refused by the driver (a warning); Current() then says off.
    static void SetVsync(bool on);
    /// Whether vsync was last asked for (when the window opened, or since), granted or not.
    static bool VsyncWanted();
    /// Clamped to kMinRenderScale..1 (not a number: 1); the next frame is drawn at it.
    static void SetRenderScale(float scale);
    /// Window sizes worth offering, smallest first: common sizes that fit the desktop,
    /// and the desktop's own. Headless: the common sizes up to 1920 × 1080.
    static std::vector<DisplaySize> Sizes();
};

}  // namespace engine
