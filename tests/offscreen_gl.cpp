/*
 * Keeps one window and renderer in a static context that all the calls share. Open fills it,
 * Snapshot draws and saves through it, and Close empties it so that a later Open can start again.
 * When opening fails the renderer stays null, which makes Snapshot return false.
 */
#include "offscreen_gl.h"

#include <gtest/gtest.h>

#include "engine/render/screenshot.h"
#include "offscreen_window.h"

namespace test {
namespace {

struct Context {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string whyNot;
    int width = 0, height = 0;
};

Context& Shared() {
    static Context context;
    return context;
}

}  // namespace

void OffscreenGl::Open(int width, int height) {
    Context& c = Shared();
    // Only a live renderer counts as open, so a call after a failure tries again.
    if (c.renderer) return;
    c.width = width;
    c.height = height;
    c.window = OpenOffscreenWindow({.width = width, .height = height}, c.whyNot);
    if (!c.window) return;
    auto renderer = engine::Renderer::Create(*c.window);
    if (!renderer) {
        c.whyNot = renderer.ErrorText();
        c.window.reset();
        return;
    }
    c.renderer = std::move(renderer.Value());
}

bool OffscreenGl::Snapshot(const std::filesystem::path& file, std::vector<uint8_t>& pixels) {
    engine::Renderer* renderer = Renderer();
    if (!renderer) return false;
    renderer->Render();
    int width = 0, height = 0;
    renderer->ReadPixels(pixels, width, height);
    // Checked before saving, so a picture of the wrong size never reaches the disk.
    if (width != Shared().width || height != Shared().height) {
        ADD_FAILURE() << "picture of " << width << "x" << height << ", window of " << Shared().width << "x"
                      << Shared().height;
        return false;
    }
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const engine::Status saved = engine::WritePng(file, width, height, pixels);
    if (!saved.Ok()) ADD_FAILURE() << file << ": " << saved.ErrorText();
    return saved.Ok();
}

void OffscreenGl::Close() {
    Context& c = Shared();
    // The renderer goes first because it was created on this window.
    c.renderer.reset();
    c.window.reset();
}

engine::Renderer* OffscreenGl::Renderer() { return Shared().renderer.get(); }

const std::string& OffscreenGl::WhyNot() { return Shared().whyNot; }

}  // namespace test
