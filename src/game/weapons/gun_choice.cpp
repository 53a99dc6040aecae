/*
 * Links the kit's weapon slots and HUD to GameManager through two hooks installed during static
 * initialization; initGun counts from 1, so 3 starts in slot 2.
 */
#include "game/weapons/gun_choice.h"

#include "game/core/game_manager.h"
#include "platform/shooter_kit.h"

namespace game {

int GunChoice::StartingSlot() { return GameManager::Instance().initGun - 1; }

void GunChoice::GunChanged(int number) { GameManager::Instance().selectedGun = number; }

namespace {
[[maybe_unused]] const bool kGunChoiceHooked = [] {
    kit::WeaponsManager::SetStartingSlotHook(&GunChoice::StartingSlot);
    kit::WeaponHud::SetGunChangeHook(&GunChoice::GunChanged);
    return true;
}();
}  // namespace

}  // namespace game
