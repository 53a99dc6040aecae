#pragma once
// Turns SDL's events into engine::Input events and application requests: keys (by
// scancode), mouse buttons, pointer position or relative motion, wheel, touches (in
// window pixels), game controllers through SDL's game-controller layer (opened and
// closed as they are plugged in and out), the close request (Application::Quit) and
// focus changes.
//
// Losing focus releases every key, button and touch this object saw go down, so
// nothing stays held while another program has the keyboard. While unfocused the
// program is meant to stop running frames (ShouldRunFrames): the game does not
// advance, and neither the time scale nor the audio pause is touched.

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/input.h"

namespace engine {

class Window;

class DeviceEvents {
public:
    /// `window` may be null (tests feed events by hand and set the view).
    explicit DeviceEvents(Window* window);
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    /// What the translation needs to know about the window.
    struct View {
        int width = 1280;
        int height = 720;
        bool relativeMouse = false;
        /// Drawable pixels per window point: mouse positions come in points, the UI
        /// and the renderer work in pixels (2 on a HiDPI screen).
        float pixelsPerPoint = 1.0f;
    };
    void SetView(View view) { m_view = view; }

    /// Drains SDL's queue (reading the window's size and mouse mode first).
    void Poll();
    /// Waits up to `milliseconds` for an event, then drains the queue (while paused).
    void WaitAndPoll(int milliseconds);
    /// One event.
    void Handle(const SDL_Event& event);

    bool Focused() const { return m_focused; }
    /// True once after the window was shown, uncovered or resized: what it showed may
    /// be lost, so the next frame must be drawn.
    bool TakeExposed() { return std::exchange(m_exposed, false); }
    /// Stop running frames while unfocused (on by default).
    bool pauseOnFocusLoss = true;
    bool ShouldRunFrames() const { return m_focused || !pauseOnFocusLoss; }
    int OpenGamepadCount() const;

    /// [-32768, 32767] to [-1, 1] for sticks, [0, 32767] to [0, 1] for triggers.
    static float NormalizeAxis(SDL_GameControllerAxis axis, int16_t value);

private:
    struct Pad {
        SDL_GameController* controller = nullptr;  // null for events from pads not opened here
        std::array<bool, static_cast<int>(GamepadButton::DpadRight) + 1> held{};
    };
    void HandleKey(const SDL_KeyboardEvent& key);
    void HandleFinger(const SDL_TouchFingerEvent& finger, TouchPhase phase);
    void HandleControllerButton(const SDL_ControllerButtonEvent& button);
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID instance);
    void ReleaseEverything();
    void RefreshView();

    Vec2 MousePixels(int x, int y) const;

    Window* m_window;
    View m_view;
    bool m_focused = true;
    bool m_exposed = false;
    bool m_gamepadsStarted = false;
    std::array<bool, static_cast<int>(Key::Count)> m_heldKeys{};
    std::array<bool, 3> m_heldMouse{};
    std::map<SDL_JoystickID, Pad> m_controllers;
    // SDL's (touch device, finger) to the small ids Input reports, lowest free first.
    struct Finger {
        int id;
        Vec2 position;
    };
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, Finger> m_fingers;
};

}  // namespace engine
