#pragma once
// The weapon actions of one frame, as the weapons manager reads them.

namespace kit {

struct WeaponControls {
    bool fireHeld = false;
    bool running = false;
    bool reloadPressed = false;
    bool switchAmmoPressed = false;
    bool nextWeaponPressed = false;
    bool previousWeaponPressed = false;
};

/// This frame's weapon actions from the kit input.
WeaponControls ReadWeaponControls();

}  // namespace kit
