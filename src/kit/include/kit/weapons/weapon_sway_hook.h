#pragma once
// The kit's view of the weapon-sway component of the weapon in hand. The sway itself
// lives above the kit; it registers here each time it is enabled, and the weapon base,
// the weapons manager and the controller read and drive it through this interface
// without knowing its class. With no sway registered every query answers "idle".

#include "platform/engine.h"

namespace kit {

class IWeaponSway {
public:
    virtual ~IWeaponSway() = default;
    virtual void PlayFireAnimation() = 0;
    /// Weapon change: put the model away / draw it; IsChanging holds until it arrives.
    virtual void DropoutAnimation() = 0;
    virtual void DropinAnimation() = 0;
    /// Crosshair view of this weapon when not aiming: 0 none, 1 point, 2 cross, 3 all.
    virtual int CrosshairView() const = 0;
};

/// Class-wide state of the weapon in hand, set by the sway that is enabled last.
struct WeaponSwayState {
    bool (*isChanging)() = nullptr;
    bool (*ironsightZooming)() = nullptr;
    bool (*ironsightZoomed)() = nullptr;
    bool (*isPlaying)() = nullptr;
    float (*moveSpeed)() = nullptr;
    void (*setMoveSpeed)(float) = nullptr;
    void (*ironsightUnzoom)() = nullptr;
    void (*fullReset)() = nullptr;
};

class WeaponSway {
public:
    /// Installs the class-wide operations (the sway's class does this once).
    static void Install(const WeaponSwayState& state) { s_state = state; }
    static bool IsChanging() { return s_state.isChanging && s_state.isChanging(); }
    static bool IronsightZooming() { return s_state.ironsightZooming && s_state.ironsightZooming(); }
    static bool IronsightZoomed() { return s_state.ironsightZoomed && s_state.ironsightZoomed(); }
    static bool IsPlaying() { return s_state.isPlaying && s_state.isPlaying(); }
    /// Movement multiplier of the weapon in hand; 1 without a sway.
    static float MoveSpeed() { return s_state.moveSpeed ? s_state.moveSpeed() : 1.0f; }
    static void SetMoveSpeed(float speed) {
        if (s_state.setMoveSpeed) s_state.setMoveSpeed(speed);
    }
    static void IronsightUnzoom() {
        if (s_state.ironsightUnzoom) s_state.ironsightUnzoom();
    }
    static void FullReset() {
        if (s_state.fullReset) s_state.fullReset();
    }

private:
    static inline WeaponSwayState s_state;
};

}  // namespace kit
