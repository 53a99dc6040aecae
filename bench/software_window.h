#pragma once
// The hidden window the rendering benchmarks draw into: SDL's offscreen driver on
// Mesa's software rasteriser with two threads, the weakest target the game aims at.

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/window/window.h"

namespace bench {

/// nullptr, with the reason in `whyNot`, when no GL context can be made.
inline std::unique_ptr<engine::Window> OpenSoftwareWindow(int width, int height, std::string& whyNot) {
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    engine::Log::SetStderrEnabled(false);
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.vsync = false;
    settings.hidden = true;
    settings.resizable = false;
    engine::WindowFailure failure;
    std::unique_ptr<engine::Window> window = engine::Window::Open(settings, &failure);
    if (!window) whyNot = failure.reason;
    return window;
}

}  // namespace bench
