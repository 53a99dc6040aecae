#include "offscreen_gl.h"

#include <cstdlib>

namespace test {
namespace {

struct Context {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string whyNot;
};

Context& Shared() {
    static Context context;
    return context;
}

}  // namespace

void OffscreenGl::Open(int width, int height) {
    Context& c = Shared();
    if (c.renderer) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.hidden = true;
    settings.vsync = false;
    settings.resizable = false;
    engine::WindowFailure failure;
    c.window = engine::Window::Open(settings, &failure);
    if (!c.window) {
        c.whyNot = failure.reason;
        return;
    }
    auto renderer = engine::Renderer::Create(*c.window);
    if (!renderer) {
        c.whyNot = renderer.ErrorText();
        c.window.reset();
        return;
    }
    c.renderer = std::move(renderer.Value());
}

void OffscreenGl::Close() {
    Context& c = Shared();
    c.renderer.reset();
    c.window.reset();
}

engine::Renderer* OffscreenGl::Renderer() { return Shared().renderer.get(); }

const std::string& OffscreenGl::WhyNot() { return Shared().whyNot; }

}  // namespace test
