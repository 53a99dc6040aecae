/*
 * Opens the one SDL window with its OpenGL ES context, keeps its mode settings and closes it
 * again. Open checks for a display, starts SDL's video, sets the GL attributes, then makes the
 * window and the context, and stops at the first step that fails with a reason. Only a complete
 * window becomes the one Main returns. Changes of size or mode made through this class pass the
 * new drawable size on to ScreenDriver.
 */
#include "engine/window/window.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "engine/render/screen_driver.h"

namespace engine {
namespace {

// Does not own the window: the caller of Open does, and the destructor clears this pointer.
Window* g_main = nullptr;

bool EnvironmentNames(const char* variable, std::string_view value) {
    const char* set = std::getenv(variable);
    return set && std::string_view(set) == value;
}

// A variable set to an empty string counts as not set.
bool EnvironmentSet(const char* variable) {
    const char* set = std::getenv(variable);
    return set && *set;
}

// SDL falls back to drivers without a screen when nothing else starts; only an
// explicit request makes them a display.
bool IsHeadlessDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "unknown SDL error";
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, WindowFailure* failure) {
    // Fills in the reason only if the caller passed somewhere to put it, then gives the null
    // result that Open returns.
    auto fail = [failure](WindowFailure::Kind kind, std::string reason) {
        if (failure) *failure = {kind, std::move(reason)};
        return nullptr;
    };
    if (g_main) return fail(WindowFailure::Kind::NoWindow, "a window is already open");
    if (settings.width <= 0 || settings.height <= 0)
        return fail(WindowFailure::Kind::NoWindow, "window size " + std::to_string(settings.width) + "x" +
                                                       std::to_string(settings.height) + " is not positive");

    // Without a display named and no driver asked for, SDL would only try drivers that
    // fail noisily and then fall back to one without a screen.
    if (!EnvironmentSet("SDL_VIDEODRIVER") && !EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY"))
        return fail(WindowFailure::Kind::NoDisplay,
                    "neither DISPLAY nor WAYLAND_DISPLAY is set, and SDL_VIDEODRIVER names no driver");
    // Touches reach the input state as touches; SDL's copies of them as mouse events
    // would make one tap on a button click twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(WindowFailure::Kind::NoDisplay, "SDL cannot start its video: " + SdlError());
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // The same driver is accepted when SDL_VIDEODRIVER names it exactly, so
    // SDL_VIDEODRIVER=offscreen passes here but a silent fallback to offscreen does not.
    if (IsHeadlessDriver(driver) && !EnvironmentNames("SDL_VIDEODRIVER", driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(WindowFailure::Kind::NoDisplay, "SDL found no display, only its '" + driver + "' driver");
    }

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both. The reset clears values left by earlier GL use.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    std::unique_ptr<Window> window(new Window());
    window->m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        settings.width, settings.height, flags);
    if (!window->m_window) {
        std::string reason = "cannot open a window on '" + driver + "': " + SdlError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(WindowFailure::Kind::NoWindow, reason);
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        // The destructor closes the window and the video.
        return fail(WindowFailure::Kind::NoGlContext, "cannot make an OpenGL ES 3.0 context: " + SdlError());
    }
    window->m_fullscreen = settings.fullscreen;
    window->m_windowedWidth = settings.width;
    window->m_windowedHeight = settings.height;
    // The swap interval belongs to the current context, so this has to follow
    // SDL_GL_CreateContext, which makes the new context current.
    window->SetVsync(settings.vsync);
    // Set only after the last step that can fail, so a failed Open leaves Main() null and a later
    // try is not refused.
    g_main = window.get();
    ScreenDriver::SetSize(window->Width(), window->Height());
    Log::Info("Window " + std::to_string(window->Width()) + "x" + std::to_string(window->Height()) + " on " +
              driver + ": " + window->GlDescription());
    return window;
}

// Tears down in reverse order: the context goes before the window it draws to, and the video
// subsystem last. The check on g_main matters because a window that failed during Open was never
// registered.
Window::~Window() {
    if (g_main == this) g_main = nullptr;
    if (m_relativeMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Window* Window::Main() { return g_main; }

// Asks SDL each time, so resizes show up at once. The result is in pixels and can exceed the
// window size on a HiDPI screen.
int Window::Width() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return width;
}

int Window::Height() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return height;
}

void Window::Present() { SDL_GL_SwapWindow(m_window); }

// The finite test comes first because std::clamp would pass NaN through. 1.5 gives 1, and so does
// either infinity.
float ClampedRenderScale(float scale) { return std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f; }

void Window::SetVsync(bool on) {
    m_vsyncWanted = on;
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        m_vsync = false;
        return;
    }
    // If the driver refuses, m_vsync is false while m_vsyncWanted stays true, which keeps the
    // player's choice apart from what is in effect.
    m_vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!m_vsync) Log::Warning("Window: vsync is not available (" + SdlError() + ")");
}

// When SDL refuses, the method returns before touching m_fullscreen or the screen size, so both
// still describe the actual mode.
void Window::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window: cannot " + std::string(fullscreen ? "enter" : "leave") + " fullscreen (" + SdlError() + ")");
        return;
    }
    m_fullscreen = fullscreen;
    // Applies the remembered size, which SetWindowedSize may have changed during full screen.
    if (!fullscreen) SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
    ScreenDriver::SetSize(Width(), Height());
}

void Window::SetWindowedSize(int width, int height) {
    m_windowedWidth = width;
    m_windowedHeight = height;
    // In full screen the size is only remembered; SetFullscreen(false) applies it.
    if (m_fullscreen) return;
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    ScreenDriver::SetSize(Width(), Height());
}

void Window::SetRelativeMouse(bool relative) {
    // A repeated value does nothing, so a mode SDL refused is not asked for again until the value
    // changes.
    if (relative == m_relativeMouse) return;
    if (SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) != 0)
        Log::Warning("Window: relative mouse mode is not available (" + SdlError() + ")");
    // Kept either way: the event translation reads motion as relative from now on.
    m_relativeMouse = relative;
}

bool Window::HasInputFocus() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// A string_view need not end in a null character, so it is copied into a string before SDL gets
// it.
void Window::SetTitle(std::string_view title) { SDL_SetWindowTitle(m_window, std::string(title).c_str()); }

std::string Window::GlDescription() const {
    auto text = [](GLenum name) {
        // glGetString returns null on an error, such as having no current context; "?" then takes
        // its place.
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

std::string Window::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

}  // namespace engine
