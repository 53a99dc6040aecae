/*
 * Reads and changes the display choices on the open window or, when there is none, on a record
 * held in this file. Window::Main() is asked again on each call, so the target can change between
 * calls, and nothing here copies the record to a window opened later. The list of sizes is built
 * afresh from the common sizes, the desktop's size and the window's own.
 */
#include "engine/window/display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/window/window.h"

namespace engine {
namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;
// Landscape sizes offered in the options; phones and tablets keep the screen's own.
constexpr std::array<DisplaySize, 7> kCommonSizes{
    {{960, 540}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}};
constexpr DisplaySize kHeadlessDesktop{1920, 1080};

// The choice kept when there is no window.
DisplayMode g_headless;

// Measures the display the window is on, so the answer can change when the window moves to another
// screen. If SDL cannot name the display or its mode, 1920x1080 stands in.
DisplaySize DesktopSize(const Window& window) {
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(window.Handle());
    if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return kHeadlessDesktop;
    return {mode.w, mode.h};
}

DisplaySize WindowSize(const Window& window) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window.Handle(), &width, &height);
    return {width, height};
}

}  // namespace

bool Display::HasWindow() { return Window::Main() != nullptr; }

DisplayMode Display::Current() {
    const Window* window = Window::Main();
    if (!window) return g_headless;
    DisplayMode mode;
    mode.fullScreen = window->Fullscreen();
    // In full screen the live size would be the desktop's, so the size the window returns to is
    // reported instead.
    mode.size = window->Fullscreen() ? window->WindowedSize() : WindowSize(*window);
    mode.vsync = window->VsyncOn();
    mode.renderScale = window->RenderScale();
    return mode;
}

void Display::SetFullScreen(bool fullScreen) {
    if (Window* window = Window::Main()) window->SetFullscreen(fullScreen);
    else g_headless.fullScreen = fullScreen;
}

void Display::SetWindowSize(DisplaySize size) {
    // Both limits are allowed: 64x64 passes, while 63x720 is refused and the earlier size stays.
    if (size.width < kMinSide || size.height < kMinSide || size.width > kMaxSide || size.height > kMaxSide) {
        Log::Warning("Display: window size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                     " refused; sides must be " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide));
        return;
    }
    if (Window* window = Window::Main()) window->SetWindowedSize(size.width, size.height);
    else g_headless.size = size;
}

void Display::SetVsync(bool on) {
    if (Window* window = Window::Main()) window->SetVsync(on);
    else g_headless.vsync = on;
}

bool Display::VsyncWanted() {
    if (const Window* window = Window::Main()) return window->VsyncWanted();
    return g_headless.vsync;
}

void Display::SetRenderScale(float scale) {
    // Window::SetRenderScale clamps for itself; clamping here keeps the record within the same
    // range.
    if (Window* window = Window::Main()) window->SetRenderScale(scale);
    else g_headless.renderScale = ClampedRenderScale(scale);
}

std::vector<DisplaySize> Display::Sizes() {
    const Window* window = Window::Main();
    const DisplaySize desktop = window ? DesktopSize(*window) : kHeadlessDesktop;
    std::vector<DisplaySize> sizes;
    for (const DisplaySize& size : kCommonSizes)
        if (size.width <= desktop.width && size.height <= desktop.height) sizes.push_back(size);
    // On a 1920x1200 desktop the filter keeps five sizes, up to 1920x1080, and this adds 1920x1200
    // itself.
    if (window && std::find(sizes.begin(), sizes.end(), desktop) == sizes.end()) sizes.push_back(desktop);
    // The window's own size stays choosable (a phone's screen, a size from the command line).
    if (window) {
        const DisplaySize own = Current().size;
        if (std::find(sizes.begin(), sizes.end(), own) == sizes.end()) sizes.push_back(own);
    }
    std::sort(sizes.begin(), sizes.end(), [](const DisplaySize& a, const DisplaySize& b) {
        // Orders by area, then by width when areas are equal: 1280x720 (921600) comes before
        // 1366x768 (1049088).
        return a.width * a.height < b.width * b.height || (a.width * a.height == b.width * b.height && a.width < b.width);
    });
    return sizes;
}

}  // namespace engine
