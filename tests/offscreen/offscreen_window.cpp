#include "offscreen_window.h"

#include <cstdlib>

namespace test {

std::unique_ptr<engine::Window> OpenOffscreenWindow(const OffscreenWindowSettings& offscreen, std::string& whyNot) {
    // Mesa reads these when the context is made, so they must be set before.
    if (offscreen.rasteriserThreads > 0)
        setenv("LP_NUM_THREADS", std::to_string(offscreen.rasteriserThreads).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    engine::WindowSettings settings;
    settings.width = offscreen.width;
    settings.height = offscreen.height;
    settings.vsync = false;
    settings.hidden = true;
    settings.resizable = false;
    engine::WindowFailure failure;
    std::unique_ptr<engine::Window> window = engine::Window::Open(settings, &failure);
    if (!window) whyNot = failure.reason;
    return window;
}

}  // namespace test
