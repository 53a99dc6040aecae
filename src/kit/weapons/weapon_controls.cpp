/*
 * Gathers the kit input and the running state into one value, so that the weapons manager decides
 * from a single reading. Fire is read as held, while reloading and switching use GetActionDown.
 */
#include "kit/weapons/weapon_controls.h"

#include "kit/input/kit_input.h"
#include "kit/player/first_person_controller.h"

namespace kit {

WeaponControls ReadWeaponControls() {
    WeaponControls controls;
    controls.fireHeld = KitInput::GetAction(InputAction::Fire);
    controls.running = FirstPersonController::IsRunning();
    controls.reloadPressed = KitInput::GetActionDown(InputAction::Reload);
    controls.switchAmmoPressed = KitInput::GetActionDown(InputAction::SwitchAmmo);
    controls.nextWeaponPressed = KitInput::GetActionDown(InputAction::NextWeapon);
    controls.previousWeaponPressed = KitInput::GetActionDown(InputAction::PreviousWeapon);
    return controls;
}

}  // namespace kit
