#pragma once
// The player's controls as actions and axes, whatever the device: keyboard and
// mouse, game controller, or the on-screen touch controls. State is gathered once per
// frame, on the first question asked in that frame, so every reader sees the same.
//
// Touch: a touch that begins on an on-screen button holds that button (zoom flips on
// each press); one that begins elsewhere on the left half drives the move stick; one on
// the right half looks. A touch that began on the fire button also looks as it drags,
// so one thumb can fire and aim.

#include <array>

#include "kit/input/input_action.h"
#include "kit/input/input_bindings.h"
#include "kit/settings/kit_settings.h"

namespace kit {

/// On-screen touch controls, in window pixels (top-left origin).
struct TouchLayout {
    struct Circle {
        engine::Vec2 center{0.0f};
        float radius = 0.0f;
        bool Contains(engine::Vec2 point) const;
    };
    Circle stick;
    Circle fire, zoom, reload, jump;

    /// The layout used when no HUD supplies one, scaled to the window.
    static TouchLayout ForScreen(int width, int height);
};

/// What the touch controls are doing this frame, for drawing them.
struct TouchView {
    bool stickActive = false;
    /// Knob offset from the stick's centre, in stick radii (x right, y up).
    engine::Vec2 stickOffset{0.0f};
    bool fireHeld = false, zoomOn = false, reloadHeld = false, jumpHeld = false;
};

class KitInput {
public:
    static bool GetAction(InputAction action);
    static bool GetActionDown(InputAction action);
    /// x right, y forward; length at most 1.
    static engine::Vec2 MoveAxis();
    /// Raw look this frame in degrees (x right, y up), before sensitivity and assist.
    static engine::Vec2 LookAxis();
    static float LookHorizontal() { return LookAxis().x; }
    static float LookVertical() { return LookAxis().y; }
    /// Whether the player asks to aim: held on keys and controllers, flipped by each
    /// press of the on-screen zoom button.
    static bool Zoom();

    /// Set by the player camera each frame when the crosshair rests on a live enemy;
    /// with auto-fire on for the current device, Fire then reads held.
    static void SetCrosshairOnEnemy(bool onEnemy);
    static bool CrosshairOnEnemy();

    static InputDevice LastDevice();
    static bool TouchControlsVisible() { return LastDevice() == InputDevice::Touch; }
    static TouchView Touches();
    static void SetTouchLayout(const TouchLayout& layout);
    static const TouchLayout& GetTouchLayout();

    /// Bindings, loaded from the asset directory's binding file on first use.
    static InputBindings& Bindings();

    /// Look speeds (degrees): per mouse pixel, per second of full stick, per touch pixel
    /// on a 720-pixel-high screen.
    static constexpr float kMouseDegreesPerPixel = 0.12f;
    static constexpr float kStickDegreesPerSecond = 160.0f;
    static constexpr float kTouchDegreesPerPixel = 0.18f;

    /// Forgets every state (a new engine, a test).
    static void Reset();
};

}  // namespace kit
