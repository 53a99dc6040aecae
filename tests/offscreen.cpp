/*
 * Opens a hidden window, then a renderer on it, stopping at the first failure with the reason in
 * `whyNot`. A window whose renderer failed stays in the returned view.
 */
#include "offscreen.h"

#include <cstdlib>

namespace test {

OffscreenView OffscreenView::Open(int width, int height) {
    // Set before the window opens, because SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.hidden = true;
    settings.vsync = false;
    settings.resizable = false;
    OffscreenView view;
    engine::WindowFailure failure;
    view.window = engine::Window::Open(settings, &failure);
    if (!view.window) {
        view.whyNot = failure.reason;
        return view;
    }
    auto renderer = engine::Renderer::Create(*view.window);
    if (!renderer) {
        view.whyNot = renderer.ErrorText();
        return view;
    }
    view.renderer = std::move(renderer.Value());
    return view;
}

}  // namespace test
