#pragma once
// Process-wide input state. Devices (in the app) or tests feed events through
// InputFeed; at the start of each frame the engine clears the per-frame flags and
// applies the queued events in order, so every query sees one stable picture for the
// whole frame.

#include <optional>
#include <string_view>

#include "engine/math/types.h"

namespace engine {

enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt,
    Up, Down, Left, Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class MouseButton { Left, Right, Middle };

enum class GamepadButton {
    South, East, West, North,
    LeftShoulder, RightShoulder,
    Start, Back,
    LeftStick, RightStick,
    DpadUp, DpadDown, DpadLeft, DpadRight
};

/// Stick axes in [-1, 1] with Y positive *down*, as controllers report them;
/// triggers in [0, 1].
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    /// Pixels, top-left origin.
    Vec2 position{0.0f};
    /// Movement since the previous frame.
    Vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    // Queries about the current frame.
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    /// True when any key, mouse button or gamepad button went down this frame.
    static bool AnyKeyDown();

    static bool GetMouseButton(MouseButton button);
    static bool GetMouseButtonDown(MouseButton button);
    static bool GetMouseButtonUp(MouseButton button);
    /// Pixels, top-left origin.
    static Vec2 MousePosition();
    /// Pointer motion this frame, in pixels (y down).
    static Vec2 MouseDelta();
    /// Wheel movement this frame.
    static float MouseScroll();

    /// Named axes: "Mouse X", "Mouse Y" (up positive), "Horizontal", "Vertical"
    /// (keys plus the left stick, clamped to [-1, 1]). Unknown names read 0 and are
    /// reported once each.
    static float GetAxis(std::string_view name);

    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);
    /// Sticks get a radial dead zone of 0.15, rescaled so output still spans [0, 1]
    /// in magnitude; triggers are returned as fed.
    static float GetGamepadAxis(GamepadAxis axis);

    static int TouchCount();
    /// The touch at `index` (in order of first contact); out of range gives a
    /// default Touch whose phase is Canceled.
    static Touch GetTouch(int index);

    /// While held, every query above reads as if no device had any input (no keys,
    /// buttons, motion, axes or touches); events are still applied, so the state is
    /// right again the moment the hold ends. A full-screen ad holds game input back.
    static void SetHeld(bool held);
    static bool IsHeld();
    /// Inside this scope the queries see the real input even while it is held: the
    /// UI uses it for the widgets that stay usable over held input (modal canvases).
    class RawAccess {
    public:
        RawAccess();
        ~RawAccess();
        RawAccess(const RawAccess&) = delete;
        RawAccess& operator=(const RawAccess&) = delete;
    };

    /// Mouse look: while captured the window hides the pointer and reports motion only.
    /// Asked of the open window (nothing headless); a window that cannot capture says so
    /// once per change.
    static void SetPointerCaptured(bool captured);

    /// Key by its name ("A", "Num0" or "0", "F1", "Space", "Escape", ...), any case.
    static std::optional<Key> KeyFromName(std::string_view name);
    /// Canonical name of a key ("" for Count or out-of-range values).
    static std::string_view KeyName(Key key);
};

}  // namespace engine
