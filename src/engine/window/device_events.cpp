/*
 * Translates SDL events into Input calls and remembers what is held down. Poll and WaitAndPoll
 * refresh the window's measurements, then pass queued events to Handle, which sends them on by
 * kind. The held keys, buttons and fingers are kept so that ReleaseEverything and CloseController
 * can send the missing releases when the window loses focus or a gamepad goes away. Gamepads are
 * opened and closed as SDL reports them, and the destructor closes those still open.
 */
#include "engine/window/device_events.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/window/key_map.h"
#include "engine/window/window.h"

namespace engine {
namespace {

// Face buttons are mapped by position, SDL's A being the bottom one. Buttons without a counterpart
// give nullopt, and the caller drops the event.
std::optional<GamepadButton> ButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return std::nullopt;
    }
}

std::optional<GamepadAxis> AxisFromSdl(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
        default: return std::nullopt;
    }
}

std::optional<MouseButton> MouseButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

// CloseController brings these to rest, so an axis added to AxisFromSdl belongs here too.
constexpr GamepadAxis kAllAxes[] = {GamepadAxis::LeftX,  GamepadAxis::LeftY,       GamepadAxis::RightX,
                                    GamepadAxis::RightY, GamepadAxis::LeftTrigger, GamepadAxis::RightTrigger};

}  // namespace

// Failing to start gamepads is only a warning; keyboard, mouse and touch go on without them. The
// flag keeps OpenController idle and the destructor from quitting a subsystem that did not start.
DeviceEvents::DeviceEvents(Window* window) : m_window(window) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        m_gamepadsStarted = true;
    } else {
        Log::Warning(std::string("Gamepads are not available: ") + SDL_GetError());
    }
    RefreshView();
}

// Controllers are closed before their subsystem is shut down.
DeviceEvents::~DeviceEvents() {
    for (auto& [instance, pad] : m_controllers)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    m_controllers.clear();
    if (m_gamepadsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Counts open handles rather than entries, because HandleControllerButton can create an entry that
// has no controller.
int DeviceEvents::OpenGamepadCount() const {
    return static_cast<int>(std::count_if(m_controllers.begin(), m_controllers.end(),
                                          [](const auto& entry) { return entry.second.controller != nullptr; }));
}

// Without a window the view keeps its present values, which size events then fill in.
void DeviceEvents::RefreshView() {
    if (!m_window) return;
    m_view.width = m_window->Width();
    m_view.height = m_window->Height();
    m_view.relativeMouse = m_window->RelativeMouse();
    int pointsWide = 0;
    int pointsHigh = 0;
    SDL_GetWindowSize(m_window->Handle(), &pointsWide, &pointsHigh);
    // SDL gives mouse positions in window points, while the engine works in pixels. A window 1280
    // points wide with 2560 pixels gives 2, so the mouse at (100, 50) becomes (200, 100). A width
    // of zero falls back to 1 instead of dividing by it.
    m_view.pixelsPerPoint = pointsWide > 0 ? static_cast<float>(m_view.width) / static_cast<float>(pointsWide) : 1.0f;
}

Vec2 DeviceEvents::MousePixels(int x, int y) const {
    return Vec2(static_cast<float>(x), static_cast<float>(y)) * m_view.pixelsPerPoint;
}

// The view is refreshed first because mouse and finger positions are converted with it.
void DeviceEvents::Poll() {
    RefreshView();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

// Sleeps until an event comes or the time runs out, then empties the queue, so a burst of events
// is handled in one call.
void DeviceEvents::WaitAndPoll(int milliseconds) {
    RefreshView();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) Handle(event);
    while (SDL_PollEvent(&event)) Handle(event);
}

float DeviceEvents::NormalizeAxis(SDL_GameControllerAxis axis, int16_t value) {
    // The 16-bit range is lopsided: -32768 / 32767 falls just below -1, which the clamp corrects.
    // Triggers are held to 0 to 1.
    const float scaled = static_cast<float>(value) / 32767.0f;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        return std::clamp(scaled, 0.0f, 1.0f);
    return std::clamp(scaled, -1.0f, 1.0f);
}

void DeviceEvents::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m_focused = false;
                    // Releases that happen while another window has the focus may not arrive here,
                    // so what is held is let go now.
                    ReleaseEverything();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: m_focused = true; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED: m_exposed = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    m_exposed = true;
                    // With a window, RefreshView reads the size itself on the next poll.
                    if (!m_window) {
                        m_view.width = event.window.data1;
                        m_view.height = event.window.data2;
                    }
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(event.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (auto button = MouseButtonFromSdl(event.button.button)) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                m_heldMouse[static_cast<size_t>(*button)] = down;
                // The position goes first, so the button event applies where the click happened.
                // In relative mode there is no meaningful position to send.
                if (!m_view.relativeMouse)
                    Input::MouseMoveEvent(MousePixels(event.button.x, event.button.y));
                Input::MouseButtonEvent(*button, down);
            }
            break;
        case SDL_MOUSEMOTION:
            // Relative movement is passed on as SDL gives it, without the scaling to pixels.
            if (m_view.relativeMouse)
                Input::MouseMotionEvent(Vec2(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)));
            else
                Input::MouseMoveEvent(MousePixels(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            // The precise value keeps fractions of a step from smooth-scrolling devices; when it
            // is zero the whole-step count is used.
            float amount = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
            // SDL reports reversed values under this setting; negating them restores the usual
            // sign.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
            Input::ScrollEvent(amount);
            break;
        }
        case SDL_FINGERDOWN: HandleFinger(event.tfinger, TouchPhase::Began); break;
        case SDL_FINGERMOTION: HandleFinger(event.tfinger, TouchPhase::Moved); break;
        case SDL_FINGERUP: HandleFinger(event.tfinger, TouchPhase::Ended); break;
        // SDL gives a device index when a controller is added but an instance id when it is
        // removed, which is why the two handlers take different arguments.
        case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: HandleControllerButton(event.cbutton); break;
        case SDL_CONTROLLERAXISMOTION:
            // The event's controller id is not passed on, so pads share one set of axes.
            if (auto axis = AxisFromSdl(event.caxis.axis))
                Input::GamepadAxisEvent(*axis, NormalizeAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis),
                                                             event.caxis.value));
            break;
        default: break;
    }
}

// Auto-repeat is dropped, so a held key gives a single down event. Keys without a mapping are
// ignored.
void DeviceEvents::HandleKey(const SDL_KeyboardEvent& key) {
    if (key.repeat) return;
    const auto mapped = KeyFromScancode(key.keysym.scancode);
    if (!mapped) return;
    const bool down = key.type == SDL_KEYDOWN;
    m_heldKeys[static_cast<size_t>(*mapped)] = down;
    Input::KeyEvent(*mapped, down);
}

// Gives each finger a small id that stays the same until it lifts. A finger first seen moving,
// such as one still down after a focus loss cleared the table, starts as a new touch.
void DeviceEvents::HandleFinger(const SDL_TouchFingerEvent& finger, TouchPhase phase) {
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    auto found = m_fingers.find(key);
    if (found == m_fingers.end()) {
        if (phase == TouchPhase::Ended) return;  // never saw it go down: nothing to end
        // Finds the lowest free id. Each time it is taken the scan starts over, because the map is
        // not ordered by id: with 0 and 2 in use, 0 is taken, then 1 is free.
        int id = 0;
        for (bool taken = true; taken; ) {
            taken = false;
            for (const auto& entry : m_fingers)
                if (entry.second.id == id) {
                    taken = true;
                    ++id;
                    break;
                }
        }
        found = m_fingers.emplace(key, Finger{id, Vec2(0.0f)}).first;
        phase = TouchPhase::Began;
    }
    // SDL reports positions normalised to the window.
    const Vec2 pixels(finger.x * static_cast<float>(m_view.width), finger.y * static_cast<float>(m_view.height));
    found->second.position = pixels;
    Input::TouchEvent(found->second.id, pixels, phase);
    // Erased after the event has gone out, which frees the id for the next finger.
    if (phase == TouchPhase::Ended) m_fingers.erase(found);
}

void DeviceEvents::HandleControllerButton(const SDL_ControllerButtonEvent& button) {
    const auto mapped = ButtonFromSdl(button.button);
    if (!mapped) return;
    const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    // Indexing creates an entry if this pad has none, with no controller in it; code that closes
    // pads therefore checks for null.
    m_controllers[button.which].held[static_cast<size_t>(*mapped)] = down;
    Input::GamepadButtonEvent(*mapped, down);
}

// The entry is keyed by instance id, which later events carry, and not by the device index given
// here.
void DeviceEvents::OpenController(int deviceIndex) {
    if (!m_gamepadsStarted) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning(std::string("Cannot open gamepad ") + std::to_string(deviceIndex) + ": " + SDL_GetError());
        return;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    Pad& pad = m_controllers[instance];
    if (pad.controller) {
        // SDL counts opens of the same device, so this close returns just the extra one and the
        // stored handle stays valid.
        SDL_GameControllerClose(controller);  // already open (an added event repeated)
        return;
    }
    pad.controller = controller;
    const char* name = SDL_GameControllerName(controller);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

// The releases are sent while the entry still exists, since its held flags say which buttons are
// down. An unknown id is ignored.
void DeviceEvents::CloseController(SDL_JoystickID instance) {
    auto found = m_controllers.find(instance);
    if (found == m_controllers.end()) return;
    // What the pad held is let go, and its sticks come to rest.
    for (size_t i = 0; i < found->second.held.size(); ++i)
        if (found->second.held[i]) Input::GamepadButtonEvent(static_cast<GamepadButton>(i), false);
    for (GamepadAxis axis : kAllAxes) Input::GamepadAxisEvent(axis, 0.0f);
    if (found->second.controller) {
        Log::Info("Gamepad disconnected");
        SDL_GameControllerClose(found->second.controller);
    }
    m_controllers.erase(found);
}

// std::exchange clears each flag as it is read, so a second call sends no repeated releases.
void DeviceEvents::ReleaseEverything() {
    for (size_t i = 0; i < m_heldKeys.size(); ++i)
        if (std::exchange(m_heldKeys[i], false)) Input::KeyEvent(static_cast<Key>(i), false);
    for (size_t i = 0; i < m_heldMouse.size(); ++i)
        if (std::exchange(m_heldMouse[i], false)) Input::MouseButtonEvent(static_cast<MouseButton>(i), false);
    for (auto& [instance, pad] : m_controllers)
        for (size_t i = 0; i < pad.held.size(); ++i)
            if (std::exchange(pad.held[i], false)) Input::GamepadButtonEvent(static_cast<GamepadButton>(i), false);
    // Fingers are cancelled, not ended, so UiSystem::ProcessInput lets the widget go without a
    // click. The last known position goes along, as no new one is at hand.
    for (const auto& [key, finger] : m_fingers) Input::TouchEvent(finger.id, finger.position, TouchPhase::Canceled);
    m_fingers.clear();
}

}  // namespace engine
