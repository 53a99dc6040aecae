#pragma once
// One hidden window with a renderer for the image tests of a test program: SDL's
// offscreen driver on Mesa's software rasteriser, so no screen is needed. Where no
// GLES context can be made, Renderer() is null and WhyNot() says why.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    /// Draws a frame, reads it into `pixels` (RGBA, top row first, the window's size) and
    /// saves it as the PNG `file`, making its folder. False (with a test failure) when the
    /// picture has the wrong size or cannot be saved.
    static bool Snapshot(const std::filesystem::path& file, std::vector<uint8_t>& pixels);
    static const std::string& WhyNot();
};

}  // namespace test
