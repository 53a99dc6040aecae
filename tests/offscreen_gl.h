#pragma once
// One hidden window with a renderer for the image tests of a test program: SDL's
// offscreen driver on Mesa's software rasteriser, so no screen is needed. Where no
// GLES context can be made, Renderer() is null and WhyNot() says why.

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace test {

class OffscreenGl {
public:
    /// Opens the window of width × height pixels (once per program, the first size wins).
    static void Open(int width, int height);
    /// Closes it (a test suite's tear-down).
    static void Close();
    static engine::Renderer* Renderer();
    static const std::string& WhyNot();
};

}  // namespace test
