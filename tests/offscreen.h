#pragma once
// A hidden window with a renderer for image tests: SDL's offscreen driver with Mesa's
// software rasteriser, so no screen is needed. Where no GLES context can be made the
// renderer is null and `whyNot` says why; image tests then skip, loudly.

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "platform/engine.h"

namespace test {

struct OffscreenView {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string whyNot;

    static OffscreenView Open(int width, int height);
};

}  // namespace test
