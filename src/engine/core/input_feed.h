#pragma once
// The engine's side of Input: devices (and tests) queue events, and the frame loop
// applies them at the start of each frame.

#include "engine/core/input.h"

namespace engine {

class InputFeed {
public:
    // Queued until the next BeginFrame().
    static void KeyEvent(Key key, bool down);
    static void MouseButtonEvent(MouseButton button, bool down);
    /// Absolute pointer position; the motion since the previous position adds to
    /// the delta (the first position ever known adds nothing).
    static void MouseMoveEvent(Vec2 position);
    /// Relative motion only (pointer captured); the position stays put.
    static void MouseMotionEvent(Vec2 delta);
    static void ScrollEvent(float amount);
    static void GamepadButtonEvent(GamepadButton button, bool down);
    /// `value` is clamped to [-1, 1] (triggers to [0, 1]).
    static void GamepadAxisEvent(GamepadAxis axis, float value);
    static void TouchEvent(int fingerId, Vec2 position, TouchPhase phase);

    /// Starts a frame: clears this frame's down/up flags and deltas, then applies
    /// the queued events in order.
    static void BeginFrame();
    /// Forgets all state and queued events, and ends a hold.
    static void Reset();
};

}  // namespace engine
