/*
 * Gathers keyboard, mouse, gamepad and touch input into one State per frame and answers queries
 * from that snapshot. Refresh does the gathering on its first call in a frame and returns at once
 * on later ones; FrameEnd calls it too. It clears the per-frame values, reads the bound actions,
 * adds mouse and stick look, lets touches add to or replace the result, and last picks the device.
 * Finger roles, the zoom toggle, the enemy flag, the device and the layout outlive the frame,
 * until Reset.
 */
#include "kit/input/kit_input.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/application.h"
#include "engine/core/engine_service.h"

namespace kit {

namespace {

using engine::GamepadAxis;
using engine::Input;
using engine::Vec2;

enum class TouchRole { None, Stick, Look, Fire, Zoom, Reload, Jump };

struct Finger {
    int id = -1;
    TouchRole role = TouchRole::None;
};

constexpr size_t kMaxFingers = 10;
constexpr float kStickDeadZone = 0.15f;

struct State {
    // Starts at the largest value, so the first Refresh at frame 0 is not taken for one already
    // done.
    uint64_t frame = ~0ull;
    bool bindingsLoaded = false;
    InputBindings bindings;

    std::array<bool, kInputActionCount> held{};
    // How far each action is worked, 0 to 1 (a stick direction as far as it is pushed).
    std::array<float, kInputActionCount> amount{};
    std::array<bool, kInputActionCount> down{};
    Vec2 move{0.0f};
    Vec2 look{0.0f};
    bool zoomToggled = false;
    // Keeps its value across frames until SetCrosshairOnEnemy is called again; GetAction reads it
    // for auto fire.
    bool onEnemy = false;
    InputDevice device = InputDevice::KeyboardMouse;

    std::array<Finger, kMaxFingers> fingers{};
    bool hasLayout = false;
    TouchLayout layout;
    TouchView view;
};

void Refresh();

// The kit's input belongs to the engine that runs it: a new engine starts from a clean
// state, and each frame's input is gathered at the frame's end at the latest, so a
// press in a frame where nobody asked is still seen (a toggle, a finger's role).
class KitInputService : public engine::EngineService {
public:
    void FrameEnd() override { Refresh(); }
    State state;
};

State& S() {
    if (auto* service = engine::CurrentService<KitInputService>(engine::ServiceSlot::KitInput)) return service->state;
    // Outside any engine (or while one closes): a stand-in that no frame reads.
    static State standIn;
    return standIn;
}

size_t Index(InputAction action) { return static_cast<size_t>(action); }

void EnsureBindings(State& s) {
    if (s.bindingsLoaded) return;
    // Raised before the loading, so loading is tried once per State whatever comes of it. Reset
    // lowers it again.
    s.bindingsLoaded = true;
    s.bindings.LoadDefaults(engine::Application::AssetDirectory() / InputBindings::kDefaultFile);
    s.bindings.ReadStored();
}

// Several sources may drive one action. Held and down are joined with or, while the amount is the
// greatest, not the sum: a stick at 0.4 and a key at 1 give 1.
void ReadBoundActions(State& s, bool& keyboardUsed, bool& gamepadUsed) {
    for (int a = 0; a < kInputActionCount; ++a) {
        const auto action = static_cast<InputAction>(a);
        for (BindingSlot slot : {BindingSlot::Keyboard, BindingSlot::Gamepad}) {
            for (const InputSource& source : s.bindings.Sources(action, slot)) {
                const bool isHeld = source.Held();
                const bool isDown = source.PressedThisFrame();
                s.held[Index(action)] |= isHeld;
                s.down[Index(action)] |= isDown;
                s.amount[Index(action)] = std::max(s.amount[Index(action)], source.Amount());
                if (isHeld || isDown) (slot == BindingSlot::Gamepad ? gamepadUsed : keyboardUsed) = true;
            }
        }
    }
}

// Only shortens: (1, 1) becomes about (0.71, 0.71), while (0.3, 0) stays, so a gentle push stays
// gentle. A zero vector is returned before the division.
Vec2 ClampLength(Vec2 v) {
    const float length = glm::length(v);
    return length > 1.0f ? v / length : v;
}

// The order settles overlaps: buttons win over the screen halves, and fire wins over the other
// buttons. The stick takes the whole left half, not just its circle: on a screen 1280 wide, x =
// 639 is Stick and x = 640 is Look.
TouchRole RoleAt(const State& s, Vec2 point) {
    const TouchLayout& l = s.layout;
    if (l.fire.Contains(point)) return TouchRole::Fire;
    if (l.zoom.Contains(point)) return TouchRole::Zoom;
    if (l.reload.Contains(point)) return TouchRole::Reload;
    if (l.jump.Contains(point)) return TouchRole::Jump;
    return point.x < static_cast<float>(engine::Screen::Width()) * 0.5f ? TouchRole::Stick : TouchRole::Look;
}

// An id of -1 marks a free slot. The result is null when the finger has no slot and may not claim
// one, or when all slots are taken. The pointer leads into s.fingers, so the caller can set the
// role and free the slot through it.
Finger* FingerFor(State& s, int id, bool claim) {
    for (Finger& f : s.fingers)
        if (f.id == id) return &f;
    if (!claim) return nullptr;
    for (Finger& f : s.fingers)
        if (f.id < 0) return &(f = Finger{id, TouchRole::None});
    return nullptr;
}

void Press(State& s, InputAction action, bool began) {
    s.held[Index(action)] = true;
    if (began) s.down[Index(action)] = true;
}

/// What one finger does this frame, by the role it took when it touched down.
void ApplyFinger(State& s, const Finger& finger, const engine::Touch& touch, float lookScale) {
    const bool began = touch.phase == engine::TouchPhase::Began;
    const bool ended = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    // Touch y grows downwards, so it is negated to make an upward drag a positive look.
    const Vec2 drag{touch.deltaPosition.x * lookScale, -touch.deltaPosition.y * lookScale};
    const auto button = [&](InputAction action, bool& shown) {
        // A finger lifting this frame no longer holds its action, and its button is shown released
        // at once.
        if (!ended) Press(s, action, began);
        shown = !ended;
    };
    switch (finger.role) {
        case TouchRole::Stick: {
            // The radius is taken as at least 1, which avoids dividing by zero. With centre (100,
            // 500) and radius 100, a finger at (130, 460) gives offset (0.3, -0.4) and knob (0.3,
            // 0.4), whose length 0.5 is past the dead zone.
            const Vec2 offset = (touch.position - s.layout.stick.center) / std::max(1.0f, s.layout.stick.radius);
            const Vec2 knob = ClampLength(Vec2{offset.x, -offset.y});
            s.view.stickActive = !ended;
            s.view.stickOffset = ended ? Vec2{0.0f} : knob;
            // Replaces the move read from keys and gamepad instead of adding to it. Inside the
            // dead zone that earlier move stands.
            if (!ended && glm::length(knob) > kStickDeadZone) s.move = knob;
            break;
        }
        case TouchRole::Look: s.look += drag; break;
        case TouchRole::Fire:
            button(InputAction::Fire, s.view.fireHeld);
            s.look += drag;
            break;
        case TouchRole::Zoom:
            // Flips on touch-down alone, so resting the finger or lifting it changes nothing.
            // Refresh turns the toggle into a held action once the device is known.
            if (began) {
                s.zoomToggled = !s.zoomToggled;
                s.down[Index(InputAction::Zoom)] = true;
            }
            s.view.zoomOn = s.zoomToggled;
            break;
        case TouchRole::Reload: button(InputAction::Reload, s.view.reloadHeld); break;
        case TouchRole::Jump: button(InputAction::Jump, s.view.jumpHeld); break;
        case TouchRole::None: break;
    }
}

/// Applies the touches of this frame; returns true when any finger is down.
bool ReadTouches(State& s) {
    if (!s.hasLayout) s.layout = TouchLayout::ForScreen(engine::Screen::Width(), engine::Screen::Height());
    // Scales by screen height, so a drag over the same share of the screen turns the view equally:
    // at 1440 high a pixel counts half as much as at 720.
    const float lookScale = KitInput::kTouchDegreesPerPixel * 720.0f / std::max(1, engine::Screen::Height());
    // Rebuilt from nothing, so a button without a finger reads as released. Zoom is the exception,
    // since its toggle outlasts the touch.
    s.view = TouchView{};
    s.view.zoomOn = s.zoomToggled;
    const int count = Input::TouchCount();
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = Input::GetTouch(i);
        const bool began = touch.phase == engine::TouchPhase::Began;
        // Only a touch that begins now may claim a slot; one whose start was not seen is skipped
        // until it ends.
        Finger* finger = FingerFor(s, touch.fingerId, began);
        if (!finger) continue;
        if (began) finger->role = RoleAt(s, touch.position);
        ApplyFinger(s, *finger, touch, lookScale);
        // Freed after ApplyFinger, so the last drag still counts and the id can be used again.
        if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) *finger = Finger{};
    }
    return count > 0;
}

void Refresh() {
    State& s = S();
    const uint64_t frame = engine::Time::FrameCount();
    if (s.frame == frame) return;
    s.frame = frame;
    EnsureBindings(s);

    s.held.fill(false);
    s.down.fill(false);
    s.amount.fill(0.0f);
    s.move = Vec2{0.0f};
    s.look = Vec2{0.0f};

    bool keyboardUsed = false, gamepadUsed = false;
    ReadBoundActions(s, keyboardUsed, gamepadUsed);

    // Keys and buttons give a move direction; a stick bound to the move actions (the left
    // one by default) a proportional one.
    const auto amount = [&](InputAction a) { return s.amount[Index(a)]; };
    // Opposite directions cancel out. Forward 1 with right 0.4 has length 1.08 and is shortened to
    // about (0.37, 0.93).
    s.move = ClampLength({amount(InputAction::MoveRight) - amount(InputAction::MoveLeft),
                          amount(InputAction::MoveForward) - amount(InputAction::MoveBackward)});
    // Used just to notice the gamepad; the left stick moves the player through the bound amounts
    // above.
    const Vec2 stick{Input::GetGamepadAxis(GamepadAxis::LeftX), -Input::GetGamepadAxis(GamepadAxis::LeftY)};
    const Vec2 rightStick{Input::GetGamepadAxis(GamepadAxis::RightX), -Input::GetGamepadAxis(GamepadAxis::RightY)};
    if (glm::length(stick) > 0.0f || glm::length(rightStick) > 0.0f) gamepadUsed = true;

    const Vec2 mouse = Input::MouseDelta();
    if (mouse.x != 0.0f || mouse.y != 0.0f) keyboardUsed = true;
    // Mouse travel is already a distance for this frame, while the stick gives a rate and needs
    // the frame time. Unscaled time keeps stick turning independent of the time scale.
    s.look = Vec2{mouse.x, -mouse.y} * KitInput::kMouseDegreesPerPixel +
             rightStick * KitInput::kStickDegreesPerSecond * engine::Time::UnscaledDeltaTime();

    const bool touched = ReadTouches(s);
    // Touch wins over gamepad, and gamepad over keyboard and mouse. With no input the previous
    // device stays.
    if (touched) s.device = InputDevice::Touch;
    else if (gamepadUsed) s.device = InputDevice::Gamepad;
    else if (keyboardUsed) s.device = InputDevice::KeyboardMouse;

    // Zoom on the touch button stays as toggled; on other devices it is held.
    if (s.device == InputDevice::Touch && s.zoomToggled) s.held[Index(InputAction::Zoom)] = true;
    // Drops the toggle on a change of device, so zoom does not come back by itself at the next
    // touch.
    if (s.device != InputDevice::Touch) s.zoomToggled = false;
}

}  // namespace

// A radius of 0 contains no point, not even the centre, so such a button takes no touches.
bool TouchLayout::Circle::Contains(Vec2 point) const {
    return radius > 0.0f && glm::length(point - center) <= radius;
}

// Sizes and edge distances are shares of the height, so they do not stretch on wide screens. At
// 1280 by 720 the stick is centred at (172.8, 532.8) with radius 108, and fire at (1136, 504) with
// radius 79.2.
TouchLayout TouchLayout::ForScreen(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    TouchLayout layout;
    layout.stick = {{h * 0.24f, h * 0.74f}, h * 0.15f};
    layout.fire = {{w - h * 0.20f, h * 0.70f}, h * 0.11f};
    layout.zoom = {{w - h * 0.42f, h * 0.82f}, h * 0.075f};
    layout.reload = {{w - h * 0.12f, h * 0.45f}, h * 0.065f};
    layout.jump = {{w - h * 0.40f, h * 0.58f}, h * 0.075f};
    return layout;
}

bool KitInput::GetAction(InputAction action) {
    Refresh();
    const State& s = S();
    // Auto fire shows up as held only; GetActionDown does not report it.
    if (action == InputAction::Fire && s.onEnemy && KitSettings::GetAutoFire(s.device)) return true;
    return s.held[Index(action)];
}

bool KitInput::GetActionDown(InputAction action) {
    Refresh();
    return S().down[Index(action)];
}

Vec2 KitInput::MoveAxis() {
    Refresh();
    return S().move;
}

Vec2 KitInput::LookAxis() {
    Refresh();
    return S().look;
}

bool KitInput::Zoom() { return GetAction(InputAction::Zoom); }

void KitInput::SetCrosshairOnEnemy(bool onEnemy) {
    Refresh();
    S().onEnemy = onEnemy;
}

bool KitInput::CrosshairOnEnemy() { return S().onEnemy; }

InputDevice KitInput::LastDevice() {
    Refresh();
    return S().device;
}

TouchView KitInput::Touches() {
    Refresh();
    return S().view;
}

// From here on the layout no longer follows the screen size. Fingers already down keep the roles
// they took.
void KitInput::SetTouchLayout(const TouchLayout& layout) {
    S().layout = layout;
    S().hasLayout = true;
}

const TouchLayout& KitInput::GetTouchLayout() { return S().layout; }

InputBindings& KitInput::Bindings() {
    Refresh();
    return S().bindings;
}

// The frame mark is reset too, so the next query gathers again even within the same frame. A
// finger still down has lost its slot and is ignored until it touches anew.
void KitInput::Reset() { S() = State{}; }

}  // namespace kit
