#pragma once
// The player's weapon inventory: weapon slots (objects under the camera rig, one
// active at a time), the trigger and reset from the kit input, reloading, the
// ammunition-type switch, changing weapons through the sway's put-away and draw turns,
// changing away from an emptied weapon when the backpack holds no reserve for it, and
// the weapon side of the HUD. Disabled, it stops its routines and resets the sway.

#include <functional>
#include <vector>

#include "platform/engine.h"

namespace kit {

class WeaponBase;
class IAmmunitionWeapon;

class WeaponsManager : public engine::Behaviour {
public:
    /// The weapon objects, by slot.
    std::vector<engine::Ref<engine::SceneObject>> weapons;
    /// Played when the ammunition type changes.
    engine::AudioClipRef switchSFX;

    /// Which slot the manager starts with; installed by the game (0 without a hook).
    static void SetStartingSlotHook(std::function<int()> hook) { StartingSlotHook() = std::move(hook); }
    /// The manager of the running scene, or nullptr.
    static WeaponsManager* Current();

    /// Trigger held this frame / released.
    void Fire();
    void ResetWeapon();
    void Reload();
    /// Next projectile type of the current weapon; plays switchSFX when it changed.
    void SwitchAmmunition();
    /// Starts a change to `slot` unless it is the current one, out of range or busy.
    void ChangeWeapon(int slot);
    /// The next / previous slot, wrapping round (the HUD's gun button, the controls).
    void NextWeapon();
    void PreviousWeapon();
    /// Changes away from the current weapon when it is empty and its reserve too.
    static void ChangeEmptiedWeapon();
    /// Refreshes the readouts (and the crosshair with `all`).
    void RefreshWeaponHud(bool all);
    static void RefreshHud(bool all) {
        if (WeaponsManager* manager = Current()) manager->RefreshWeaponHud(all);
    }

    /// A weapon change, zoom or reload runs.
    bool IsBusy() const;
    int CurrentSlot() const { return m_slot; }
    WeaponBase* CurrentWeapon() const;
    IAmmunitionWeapon* CurrentAmmunitionWeapon() const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    static std::function<int()>& StartingSlotHook();
    engine::Routine Change(int slot);
    engine::SceneObject* SlotObject(int slot) const;
    void ShowOnly(int slot);
    void RefreshCrosshair() const;
    int NextUsableSlot() const;

    int m_slot = -1;
    static inline engine::Ref<WeaponsManager> s_current;
};

}  // namespace kit
