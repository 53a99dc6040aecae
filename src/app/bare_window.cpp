/*
 * Makes the window, then the renderer on it, then the event source, and reports each of the first
 * two steps to StartupMeasure as it ends. The loop then calls OpenGL directly and never asks the
 * renderer to draw, so its frames cost little beyond the clear and the present. Events are still
 * polled every frame, and a quit request ends the loop before the frame count is reached.
 */
#include "app/bare_window.h"

#include <GLES3/gl3.h>

#include <iostream>

#include "app/measure.h"
#include "engine/render/renderer.h"
#include "engine/window/device_events.h"
#include "engine/window/window.h"
#include "platform/engine.h"

namespace app {

int RunBareWindow(const Options& options) {
    engine::WindowSettings settings;
    settings.title = "fps";
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    settings.vsync = options.vsync;
    engine::WindowFailure failure;
    std::unique_ptr<engine::Window> window = engine::Window::Open(settings, &failure);
    if (!window) {
        std::cerr << "fps: " << failure.reason << "\n";
        return failure.kind == engine::WindowFailure::Kind::NoDisplay ? 2 : 1;
    }
    StartupMeasure::StepDone("window open");
    // Declared after the window, so it is destroyed before the window it was made from.
    auto renderer = engine::Renderer::Create(*window);
    if (!renderer) {
        std::cerr << "fps: cannot start the renderer: " << renderer.ErrorText() << "\n";
        return 1;
    }
    StartupMeasure::StepDone("renderer made");
    engine::DeviceEvents events(window.get());
    const long frames = options.frames.value_or(kBareWindowFrames);
    for (long frame = 0; frame < frames && !engine::Application::QuitRequested(); ++frame) {
        events.Poll();
        glViewport(0, 0, window->Width(), window->Height());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window->Present();
        StartupMeasure::FirstFrameDone();
    }
    StartupMeasure::Finish();
    std::cout << "fps: cleared " << frames << " frames\n";
    return 0;
}

}  // namespace app
