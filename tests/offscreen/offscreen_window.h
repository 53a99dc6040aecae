#pragma once
// A hidden window with a GLES context on Mesa's software rasteriser (SDL's offscreen
// driver), so image tests and rendering benchmarks need no screen.

#include <memory>
#include <string>

#include "engine/window/window.h"

namespace test {

struct OffscreenWindowSettings {
    int width = 640;
    int height = 360;
    /// The rasteriser's threads (0: as many as Mesa picks). Benchmarks take 2, the
    /// weakest target the game aims at.
    int rasteriserThreads = 0;
};

/// nullptr, with the reason in `whyNot`, when no GL context can be made.
std::unique_ptr<engine::Window> OpenOffscreenWindow(const OffscreenWindowSettings& settings, std::string& whyNot);

}  // namespace test
