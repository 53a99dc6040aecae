#pragma once
// The game's window on SDL2 with its OpenGL ES 3.0 context: windowed at a size or
// fullscreen at the desktop's resolution, vsync, relative mouse while playing. One
// window is open at a time; the engine reaches it through Window::Main() (nullptr when
// headless), the layers above through Input::SetPointerCaptured.
//
// A machine without a display is reported as such: neither DISPLAY nor
// WAYLAND_DISPLAY is set (and SDL_VIDEODRIVER asks for no driver), SDL cannot start
// its video, or it fell back to its offscreen driver although nobody asked for it.
// Asking for a driver explicitly works: SDL_VIDEODRIVER=offscreen renders without a
// screen (tests, screenshots), SDL_VIDEODRIVER=kmsdrm on a console.

#include <memory>
#include <string>
#include <string_view>

#include "engine/math/types.h"
#include "engine/window/display.h"

struct SDL_Window;

namespace engine {

/// `scale` within kMinRenderScale..1; 1 when it is not a number.
float ClampedRenderScale(float scale);

struct WindowSettings {
    std::string title = "fps";
    int width = 1280;
    int height = 720;
    /// Fullscreen at the desktop's resolution (width and height are then ignored).
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;
};

struct WindowFailure {
    enum class Kind { NoDisplay, NoWindow, NoGlContext };
    Kind kind = Kind::NoWindow;
    std::string reason;
};

class Window {
public:
    /// nullptr when no window can be had, with why in `failure`.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, WindowFailure* failure);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The open window, or nullptr.
    static Window* Main();

    /// Pixels drawn to (the GL drawable).
    int Width() const;
    int Height() const;
    /// Shows the frame drawn into the back buffer.
    void Present();

    /// True when swaps wait for the display's refresh (false if the driver refused).
    bool VsyncOn() const { return m_vsync; }
    /// What was last asked of SetVsync, granted or not.
    bool VsyncWanted() const { return m_vsyncWanted; }
    void SetVsync(bool on);
    bool Fullscreen() const { return m_fullscreen; }
    void SetFullscreen(bool fullscreen);
    /// The size the window has (or will have again) while windowed, in window units.
    int WindowedWidth() const { return m_windowedWidth; }
    int WindowedHeight() const { return m_windowedHeight; }
    DisplaySize WindowedSize() const { return {m_windowedWidth, m_windowedHeight}; }
    /// Resizes the window now when windowed (and keeps the size for leaving full screen).
    void SetWindowedSize(int width, int height);
    /// The fraction of the window's size the renderer draws the world at (Display).
    float RenderScale() const { return m_renderScale; }
    void SetRenderScale(float scale) { m_renderScale = ClampedRenderScale(scale); }
    /// Relative mode hides the pointer and reports motion only (mouse look).
    void SetRelativeMouse(bool relative);
    bool RelativeMouse() const { return m_relativeMouse; }
    bool HasInputFocus() const;
    void SetTitle(std::string_view title);

    /// "OpenGL ES 3.2 Mesa ... (llvmpipe ...)", for the log.
    std::string GlDescription() const;
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string VideoDriver() const;
    SDL_Window* Handle() const { return m_window; }

private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_vsync = false;
    bool m_vsyncWanted = false;
    float m_renderScale = 1.0f;
    bool m_fullscreen = false;
    int m_windowedWidth = 1280;
    int m_windowedHeight = 720;
    bool m_relativeMouse = false;
};

}  // namespace engine
