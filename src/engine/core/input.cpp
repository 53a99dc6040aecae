/*
 * Turns queued input events into per-frame state that game code polls. The InputFeed event methods
 * only append to a queue; BeginFrame clears the last frame's edges and deltas, then applies the
 * queue in order to one shared state. Queries read that state through Seen, which puts a blank one
 * in its place while input is held back. BeginFrame has to run once per frame before the queries,
 * or edges would repeat and new events stay unseen.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/input_feed.h"
#include "engine/core/log.h"
#include "engine/window/window.h"

namespace engine {
namespace {

constexpr int kKeyCount = static_cast<int>(Key::Count);
constexpr int kMouseButtonCount = 3;
// Derived from the last enumerator, so a button or axis added after it would fall out of range
// here.
constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::DpadRight) + 1;
constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::RightTrigger) + 1;
constexpr float kStickDeadZone = 0.15f;
constexpr float kMouseAxisScale = 0.1f;

// Indexed by the value of Key, so the order must match the enum. A name left out shifts those
// after it and leaves an empty entry at the end, without a compile error.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
    "Up", "Down", "Left", "Right",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// Held / went down / went up, for one set of buttons.
template <int N>
struct ButtonSet {
    // held lasts across frames, while down and up are edges of one frame. A press and release in
    // the same frame leave held false but set both edges, so a quick tap is still seen.
    std::array<bool, N> held{};
    std::array<bool, N> down{};
    std::array<bool, N> up{};

    static bool Valid(int i) { return i >= 0 && i < N; }
    void ClearFrame() {
        down.fill(false);
        up.fill(false);
    }
    void Apply(int i, bool pressed) {
        if (!Valid(i)) return;
        // A press while held (key repeat) or a release while up changes nothing.
        if (pressed && !held[i]) {
            held[i] = true;
            down[i] = true;
        } else if (!pressed && held[i]) {
            held[i] = false;
            up[i] = true;
        }
    }
    bool Held(int i) const { return Valid(i) && held[i]; }
    bool Down(int i) const { return Valid(i) && down[i]; }
    bool Up(int i) const { return Valid(i) && up[i]; }
    bool AnyDown() const { return std::find(down.begin(), down.end(), true) != down.end(); }
};

using EventType = InputEventType;
using Event = InputEvent;

struct TouchState {
    Touch touch;
    // Set when an event or a carried-over end reached the touch this frame; without it BeginFrame
    // makes the touch Stationary.
    bool sawEvent = false;
    // An end that arrived in the frame the touch began: reported next frame, so the
    // Began phase is never lost.
    std::optional<TouchPhase> pendingEnd;
};

struct InputState {
    ButtonSet<kKeyCount> keys;
    ButtonSet<kMouseButtonCount> mouse;
    ButtonSet<kGamepadButtonCount> pad;
    std::array<float, kGamepadAxisCount> axes{};
    Vec2 mousePosition{0.0f};
    // False until the first MouseMove, so the jump from the origin to the first known position
    // does not count as movement.
    bool mousePositionKnown = false;
    Vec2 mouseDelta{0.0f};
    float scroll = 0.0f;
    std::vector<TouchState> touches;
    std::vector<Event> queue;
    // Unknown axis names already warned about, so polling one every frame logs it once until
    // Reset.
    std::set<std::string, std::less<>> reportedAxes;
};

InputState& State() {
    static InputState state;
    return state;
}

// Kept apart from InputState so that Reset can end the hold without losing the count of open
// scopes.
struct Hold {
    bool held = false;
    int rawReaders = 0;  // RawAccess scopes open now
};

Hold& HoldState() {
    static Hold hold;
    return hold;
}

// What the queries see: the real state, or no input at all while it is held back.
const InputState& Seen() {
    static const InputState blank;
    const Hold& hold = HoldState();
    // Events are still applied to the real state during a hold, so a key kept down reads as held
    // once the hold ends, while an edge from that time is missed.
    return hold.held && hold.rawReaders == 0 ? blank : State();
}

bool IsEnd(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

bool IsTrigger(GamepadAxis axis) {
    return axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
}

float SanitizeAxis(GamepadAxis axis, float value) {
    // Checked first because std::clamp would let NaN through. After it, a stick value of 1.2
    // becomes 1 and a trigger value of -0.3 becomes 0.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, IsTrigger(axis) ? 0.0f : -1.0f, 1.0f);
}

TouchState* FindTouch(InputState& state, int fingerId) {
    for (TouchState& t : state.touches) {
        if (t.touch.fingerId == fingerId) return &t;
    }
    return nullptr;
}

// Example within one frame: Began at (10, 10), Moved to (14, 10), Ended at (15, 10). The touch
// reads Began at (15, 10) with a delta of (5, 0), and Ended waits in pendingEnd for the next
// frame.
void ApplyTouch(InputState& state, const Event& e) {
    TouchState* t = FindTouch(state, e.code);
    if (e.phase == TouchPhase::Began || (!t && !IsEnd(e.phase))) {
        // A fresh contact (a move for an unknown finger counts as one: its Began was lost).
        if (!t) {
            state.touches.push_back({});
            t = &state.touches.back();
        }
        *t = TouchState{};
        // A Began for a finger still listed starts it afresh, dropping its delta and any pending
        // end.
        t->touch = Touch{e.code, e.vector, Vec2{0.0f}, TouchPhase::Began};
        t->sawEvent = true;
        return;
    }
    if (!t) return;  // The end of a touch we never saw begin.
    t->touch.deltaPosition += e.vector - t->touch.position;
    t->touch.position = e.vector;
    bool seenThisFrame = t->sawEvent;
    t->sawEvent = true;
    // Within one frame the most telling phase wins: Began over Moved over Stationary.
    if (seenThisFrame && t->touch.phase == TouchPhase::Began) {
        if (IsEnd(e.phase)) t->pendingEnd = e.phase;
        return;
    }
    // A late move still shifts an ended touch but cannot revive it; only a new Began does.
    if (IsEnd(t->touch.phase)) return;
    // Otherwise a Stationary event would hide a Moved of the same frame.
    if (e.phase == TouchPhase::Stationary && seenThisFrame) return;
    t->touch.phase = e.phase;
}

void Apply(InputState& state, const Event& e) {
    switch (e.type) {
        case EventType::Key: state.keys.Apply(e.code, e.down); break;
        case EventType::MouseButton: state.mouse.Apply(e.code, e.down); break;
        case EventType::MouseMove:
            // Moves add up: from (100, 50) to (103, 50) and then (110, 50) gives an x delta of 3 +
            // 7 = 10.
            if (state.mousePositionKnown) state.mouseDelta += e.vector - state.mousePosition;
            state.mousePosition = e.vector;
            state.mousePositionKnown = true;
            break;
        // Relative motion carries no position, so mousePosition stays where the last MouseMove put
        // it.
        case EventType::MouseMotion: state.mouseDelta += e.vector; break;
        case EventType::Scroll: state.scroll += e.amount; break;
        case EventType::GamepadButton: state.pad.Apply(e.code, e.down); break;
        case EventType::GamepadAxis:
            // An axis keeps its last value across frames until another event changes it, unlike
            // scroll, which BeginFrame zeroes.
            if (e.code >= 0 && e.code < kGamepadAxisCount) state.axes[e.code] = e.amount;
            break;
        case EventType::Touch: ApplyTouch(state, e); break;
    }
}

void Queue(Event e) { State().queue.push_back(e); }

// Opposite keys cancel to 0, and two keys of one side count once: A and Left together still give
// -1.
float KeyPair(Key negative1, Key negative2, Key positive1, Key positive2) {
    float value = 0.0f;
    if (Input::GetKey(positive1) || Input::GetKey(positive2)) value += 1.0f;
    if (Input::GetKey(negative1) || Input::GetKey(negative2)) value -= 1.0f;
    return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool Input::GetKey(Key key) { return Seen().keys.Held(static_cast<int>(key)); }
bool Input::GetKeyDown(Key key) { return Seen().keys.Down(static_cast<int>(key)); }
bool Input::GetKeyUp(Key key) { return Seen().keys.Up(static_cast<int>(key)); }

// Mouse and gamepad buttons count too; touches, sticks and triggers do not.
bool Input::AnyKeyDown() {
    const InputState& state = Seen();
    return state.keys.AnyDown() || state.mouse.AnyDown() || state.pad.AnyDown();
}

bool Input::GetMouseButton(MouseButton button) {
    return Seen().mouse.Held(static_cast<int>(button));
}
bool Input::GetMouseButtonDown(MouseButton button) {
    return Seen().mouse.Down(static_cast<int>(button));
}
bool Input::GetMouseButtonUp(MouseButton button) {
    return Seen().mouse.Up(static_cast<int>(button));
}
Vec2 Input::MousePosition() { return Seen().mousePosition; }
Vec2 Input::MouseDelta() { return Seen().mouseDelta; }
float Input::MouseScroll() { return Seen().scroll; }

// Names must match exactly, including case. The mouse axes are this frame's scaled movement and
// are not limited to -1..1 as the other two are.
float Input::GetAxis(std::string_view name) {
    if (name == "Mouse X") return MouseDelta().x * kMouseAxisScale;
    if (name == "Mouse Y") return -MouseDelta().y * kMouseAxisScale;
    if (name == "Horizontal") {
        float keys = KeyPair(Key::A, Key::Left, Key::D, Key::Right);
        // D with the stick at 0.5 sums to 1.5 and is cut to 1; D against a stick at -0.4 gives
        // 0.6.
        return std::clamp(keys + GetGamepadAxis(GamepadAxis::LeftX), -1.0f, 1.0f);
    }
    if (name == "Vertical") {
        float keys = KeyPair(Key::S, Key::Down, Key::W, Key::Up);
        return std::clamp(keys - GetGamepadAxis(GamepadAxis::LeftY), -1.0f, 1.0f);
    }
    // Goes to State rather than Seen, whose result is const and may be the blank, so the name is
    // remembered even during a hold.
    auto& reported = State().reportedAxes;
    if (reported.find(name) == reported.end()) {
        reported.emplace(name);
        Log::Warning("Unknown input axis: " + std::string(name));
    }
    return 0.0f;
}

bool Input::GetGamepadButton(GamepadButton button) {
    return Seen().pad.Held(static_cast<int>(button));
}
bool Input::GetGamepadButtonDown(GamepadButton button) {
    return Seen().pad.Down(static_cast<int>(button));
}
bool Input::GetGamepadButtonUp(GamepadButton button) {
    return Seen().pad.Up(static_cast<int>(button));
}

float Input::GetGamepadAxis(GamepadAxis axis) {
    const InputState& state = Seen();
    int index = static_cast<int>(axis);
    if (index < 0 || index >= kGamepadAxisCount) return 0.0f;
    if (IsTrigger(axis)) return state.axes[index];
    // The dead zone applies to the stick's deflection as a whole, so a stick pushed
    // diagonally does not snap to an axis.
    bool left = axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY;
    // Relies on the axis values 0 to 3 being left x, left y, right x and right y.
    Vec2 stick = left ? Vec2{state.axes[0], state.axes[1]} : Vec2{state.axes[2], state.axes[3]};
    float magnitude = glm::length(stick);
    // This also keeps a zero magnitude out of the division below.
    if (magnitude <= kStickDeadZone) return 0.0f;
    // Rescaled so the output grows from 0 at the edge of the dead zone instead of jumping to 0.15.
    // A stick at (0.3, 0.4) has magnitude 0.5, scaled is 0.35 / 0.85 = 0.41, and x comes out near
    // 0.25. The limit matters in the corners, where the magnitude can reach 1.41.
    float scaled = std::min(1.0f, (magnitude - kStickDeadZone) / (1.0f - kStickDeadZone));
    bool isX = axis == GamepadAxis::LeftX || axis == GamepadAxis::RightX;
    return (isX ? stick.x : stick.y) / magnitude * scaled;
}

int Input::TouchCount() { return static_cast<int>(Seen().touches.size()); }

// The index is a place in the current list, not a finger id, and may shift when BeginFrame drops
// ended touches.
Touch Input::GetTouch(int index) {
    const auto& touches = Seen().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
    return touches[index].touch;
}

void InputFeed::KeyEvent(Key key, bool down) {
    Queue({EventType::Key, static_cast<int>(key), down});
}
void InputFeed::MouseButtonEvent(MouseButton button, bool down) {
    Queue({EventType::MouseButton, static_cast<int>(button), down});
}
void InputFeed::MouseMoveEvent(Vec2 position) {
    Queue({EventType::MouseMove, 0, false, position});
}
void InputFeed::MouseMotionEvent(Vec2 delta) {
    Queue({EventType::MouseMotion, 0, false, delta});
}
void InputFeed::ScrollEvent(float amount) {
    Queue({EventType::Scroll, 0, false, Vec2{0.0f}, std::isfinite(amount) ? amount : 0.0f});
}
void InputFeed::GamepadButtonEvent(GamepadButton button, bool down) {
    Queue({EventType::GamepadButton, static_cast<int>(button), down});
}
void InputFeed::GamepadAxisEvent(GamepadAxis axis, float value) {
    float clamped = SanitizeAxis(axis, value);
    Queue({EventType::GamepadAxis, static_cast<int>(axis), false, Vec2{0.0f}, clamped});
}
void InputFeed::TouchEvent(int fingerId, Vec2 position, TouchPhase phase) {
    Queue({EventType::Touch, fingerId, false, position, 0.0f, phase});
}

// Events taken here no longer reach BeginFrame unless they are queued again.
std::vector<InputEvent> InputFeed::TakeQueuedEvents() {
    std::vector<InputEvent> events;
    events.swap(State().queue);
    return events;
}

void InputFeed::QueueEvent(const InputEvent& event) {
    Event e = event;
    if (e.type == EventType::GamepadAxis)
        e.amount = e.code >= 0 && e.code < kGamepadAxisCount ? SanitizeAxis(static_cast<GamepadAxis>(e.code), e.amount) : 0.0f;
    // One bad component zeroes both; a NaN kept in mousePosition would also spoil the delta of the
    // next move.
    if (!std::isfinite(e.vector.x) || !std::isfinite(e.vector.y)) e.vector = Vec2{0.0f};
    if (!std::isfinite(e.amount)) e.amount = 0.0f;
    Queue(e);
}

void InputFeed::BeginFrame() {
    InputState& state = State();
    state.keys.ClearFrame();
    state.mouse.ClearFrame();
    state.pad.ClearFrame();
    state.mouseDelta = Vec2{0.0f};
    state.scroll = 0.0f;

    // Ended and canceled touches were reported last frame; drop them.
    std::erase_if(state.touches, [](const TouchState& t) { return IsEnd(t.touch.phase); });
    for (TouchState& t : state.touches) {
        t.touch.deltaPosition = Vec2{0.0f};
        t.sawEvent = false;
        // The end held back last frame is reported now, and the next BeginFrame drops the touch.
        if (t.pendingEnd) {
            t.touch.phase = *t.pendingEnd;
            t.pendingEnd.reset();
            // Without this the last loop would overwrite the end with Stationary.
            t.sawEvent = true;
        }
    }

    // Taking the queue first lets a handler queue events for the next frame.
    std::vector<Event> events;
    events.swap(state.queue);
    for (const Event& e : events) Apply(state, e);

    for (TouchState& t : state.touches) {
        if (!t.sawEvent) t.touch.phase = TouchPhase::Stationary;
    }
}

void InputFeed::Reset() {
    State() = InputState{};
    // rawReaders is left alone: scopes still open will count it down when they close.
    HoldState().held = false;
}

void Input::SetHeld(bool held) { HoldState().held = held; }
bool Input::IsHeld() { return HoldState().held; }

// Counted rather than flagged so scopes can nest; the real state stays visible until the last one
// closes.
Input::RawAccess::RawAccess() { ++HoldState().rawReaders; }
Input::RawAccess::~RawAccess() { --HoldState().rawReaders; }

void Input::SetPointerCaptured(bool captured) {
    if (Window* window = Window::Main()) window->SetRelativeMouse(captured);
}

std::optional<Key> Input::KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (EqualsIgnoreCase(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    // A bare digit means a Num key: "7" gives Num0 + 7, which is Num7 as long as those keys are
    // consecutive in the enum.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    }
    return std::nullopt;
}

std::string_view Input::KeyName(Key key) {
    int index = static_cast<int>(key);
    return index >= 0 && index < kKeyCount ? kKeyNames[index] : std::string_view{};
}

}  // namespace engine
