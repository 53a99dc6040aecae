#pragma once
// The engine's side of Input: devices (and tests) queue events, and the frame loop
// applies them at the start of each frame.

#include "engine/core/input.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class InputEventType : uint8_t {
    Key, MouseButton, MouseMove, MouseMotion, Scroll, GamepadButton, GamepadAxis, Touch
};

/// One device event as it waits in the queue. `code` is the key, button, axis or finger
/// id; `down` the pressed state; `vector` a pointer position, motion or touch position;
/// `amount` a wheel step or axis value; `phase` a touch's phase.
struct InputEvent {
    InputEventType type = InputEventType::Key;
    int code = 0;
    bool down = false;
    Vec2 vector{0.0f};
    float amount = 0.0f;
    TouchPhase phase = TouchPhase::Began;

    bool operator==(const InputEvent&) const = default;
};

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

    /// The events queued since the last BeginFrame(), in order, leaving the queue empty
    /// (a recorder takes them, writes them down and queues them again).
    static std::vector<InputEvent> TakeQueuedEvents();
    /// Queues any event as the feeding calls above would (values outside their range
    /// are clamped, numbers that are not finite read 0), so a recording plays back.
    static void QueueEvent(const InputEvent& event);

    /// Starts a frame: clears this frame's down/up flags and deltas, then applies
    /// the queued events in order.
    static void BeginFrame();
    /// Forgets all state and queued events, and ends a hold.
    static void Reset();
};

}  // namespace engine
