/*
 * Manages the player's weapon slots: it keeps the object of the current slot active and turns each
 * frame's input into firing, reloading, ammunition switching or a slot change. A change runs as
 * the Change routine, which lets the old weapon drop out before m_slot moves on, and IsBusy turns
 * away other requests meanwhile. Weapons report back through the static ChangeEmptiedWeapon when a
 * shot's wait ends without ammunition.
 */
#include "kit/weapons/weapons_manager.h"

#include "kit/hud/hud.h"
#include "kit/hud/weapon_hud.h"
#include "kit/player/player_character.h"
#include "kit/settings/kit_settings.h"
#include "kit/weapons/ammo_backpack.h"
#include "kit/weapons/weapon_base.h"
#include "kit/weapons/weapon_controls.h"
#include "kit/weapons/weapon_sway_hook.h"

namespace kit {

// Hands out a reference to one shared function, so assigning through it sets the hook. It has to
// be set before OnStart to count; left empty, slot 0 is used.
std::function<int()>& WeaponsManager::StartingSlotHook() {
    static std::function<int()> hook;
    return hook;
}

WeaponsManager* WeaponsManager::Current() {
    WeaponsManager* current = s_current.Get();
    // A disabled manager counts as none, so ChangeEmptiedWeapon does nothing while it is off.
    if (current && current->IsActiveAndEnabled()) return current;
    return nullptr;
}

// Gives null for any slot out of range, including the -1 that stands for no weapon, so callers can
// pass m_slot or a computed slot unchecked.
engine::SceneObject* WeaponsManager::SlotObject(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[static_cast<size_t>(slot)].Get();
}

WeaponBase* WeaponsManager::CurrentWeapon() const {
    engine::SceneObject* object = SlotObject(m_slot);
    return object ? object->GetComponentInChildren<WeaponBase>(true) : nullptr;
}

IAmmunitionWeapon* WeaponsManager::CurrentAmmunitionWeapon() const {
    // Null both when no weapon is held and when the held one does not use ammunition.
    return dynamic_cast<IAmmunitionWeapon*>(CurrentWeapon());
}

void WeaponsManager::OnCreate() { s_current = this; }

void WeaponsManager::OnStart() {
    s_current = this;
    int slot = StartingSlotHook() ? StartingSlotHook()() : 0;
    if (!SlotObject(slot)) {
        if (!weapons.empty())
            engine::Log::Error("WeaponsManager: no weapon in slot " + std::to_string(slot) + " of " + Owner().name +
                               "; starting with slot 0");
        slot = 0;
    }
    // Slot 0 can be empty too; then m_slot becomes -1 and ShowOnly deactivates every weapon.
    m_slot = SlotObject(slot) ? slot : -1;
    ShowOnly(m_slot);
    if (m_slot >= 0) {
        if (IWeaponSway* sway = CurrentWeapon() ? CurrentWeapon()->Sway() : nullptr) sway->DropinAnimation();
        // Slots count from 0 but the HUD is given numbers from 1.
        if (WeaponHud* hud = WeaponHud::Current()) hud->ShowGunChange(m_slot + 1);
    }
    RefreshWeaponHud(true);
}

void WeaponsManager::OnFrame() {
    // A dead player's hands and a frozen game (a menu at time scale 0) do nothing.
    const PlayerCharacter* player = PlayerCharacter::Instance();
    if ((player && !player->IsAlive()) || engine::Time::TimeScale() <= 0.0f) {
        // Counts as letting go of the trigger, so a single-shot weapon can fire again when play
        // resumes.
        ResetWeapon();
        return;
    }
    const WeaponControls controls = ReadWeaponControls();
    if (controls.fireHeld && !controls.running)
        Fire();
    else
        ResetWeapon();
    // Reloading comes first: once the weapon reports that it is reloading, IsBusy holds back the
    // switches below in the same frame.
    if (controls.reloadPressed) Reload();
    if (controls.switchAmmoPressed) SwitchAmmunition();
    if (controls.nextWeaponPressed) NextWeapon();
    if (controls.previousWeaponPressed) PreviousWeapon();
}

void WeaponsManager::OnDisable() {
    // Drops a weapon change that is still under way. The sway state is reached through static
    // calls and is not tied to this object, so it is reset separately.
    StopAllRoutines();
    WeaponSway::FullReset();
}

// Wraps around: with 3 slots, the next after slot 2 is slot 0.
void WeaponsManager::NextWeapon() { ChangeWeapon(m_slot + 1 < static_cast<int>(weapons.size()) ? m_slot + 1 : 0); }

void WeaponsManager::PreviousWeapon() {
    // From slot 0, or with no weapon at -1, this goes to the last slot. An empty list gives -1,
    // which ChangeWeapon turns away.
    ChangeWeapon(m_slot > 0 ? m_slot - 1 : static_cast<int>(weapons.size()) - 1);
}

void WeaponsManager::Fire() {
    if (WeaponSway::IsChanging()) return;
    if (WeaponBase* weapon = CurrentWeapon()) weapon->StartShooting();
}

void WeaponsManager::ResetWeapon() {
    if (WeaponBase* weapon = CurrentWeapon()) weapon->ResetShooting();
}

void WeaponsManager::Reload() {
    if (WeaponSway::IsChanging()) return;
    if (IAmmunitionWeapon* weapon = CurrentAmmunitionWeapon()) weapon->StartReloading();
}

void WeaponsManager::SwitchAmmunition() {
    IAmmunitionWeapon* weapon = CurrentAmmunitionWeapon();
    // SwitchProjectileType does the actual switch inside this condition, so it has to come after
    // the busy check. The sound is tested last, so a missing one costs only the playback.
    if (!weapon || IsBusy() || !weapon->SwitchProjectileType() || !switchSFX) return;
    if (engine::AudioSource* audio = CurrentWeapon()->Audio()) {
        audio->pitch = engine::Time::TimeScale();
        audio->PlayOneShot(*switchSFX.Get());
    }
}

bool WeaponsManager::IsBusy() const {
    // The routine check covers the parts of a change during which no sway animation is reported.
    if (WeaponSway::IsChanging() || WeaponSway::IronsightZooming() || IsRoutineRunning("Change")) return true;
    const IAmmunitionWeapon* weapon = CurrentAmmunitionWeapon();
    return weapon && weapon->IsReloading();
}

void WeaponsManager::ChangeWeapon(int slot) {
    if (slot == m_slot || !SlotObject(slot) || IsBusy()) return;
    StartRoutine(Change(slot), "Change");
}

int WeaponsManager::NextUsableSlot() const {
    const int count = static_cast<int>(weapons.size());
    for (int step = 1; step < count; ++step) {
        // Starts after the current slot and wraps: with 4 slots and slot 2 current, the order is
        // 3, 0, 1.
        const int slot = (m_slot + step) % count;
        engine::SceneObject* object = SlotObject(slot);
        auto* weapon = object ? dynamic_cast<IAmmunitionWeapon*>(object->GetComponentInChildren<WeaponBase>(true)) : nullptr;
        // A weapon without ammunition is usable as it is; one with ammunition needs rounds in the
        // weapon or in the backpack.
        if (object && (!weapon || !weapon->IsEmpty() || !AmmoBackpack::IsEmpty(weapon->AmmoIndex()))) return slot;
    }
    return -1;
}

void WeaponsManager::ChangeEmptiedWeapon() {
    WeaponsManager* manager = Current();
    if (!manager) return;
    const IAmmunitionWeapon* weapon = manager->CurrentAmmunitionWeapon();
    // With rounds left in the weapon or the backpack it stays in hand, since it can still fire or
    // be reloaded.
    if (!weapon || !weapon->IsEmpty() || !AmmoBackpack::IsEmpty(weapon->AmmoIndex())) return;
    if (const int slot = manager->NextUsableSlot(); slot >= 0) manager->ChangeWeapon(slot);
}

void WeaponsManager::ShowOnly(int slot) {
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (engine::SceneObject* object = SlotObject(i)) object->SetActive(i == slot);
}

engine::Routine WeaponsManager::Change(int slot) {
    // The order matters: ironsight ends first, then the old weapon drops out, and only then are
    // the objects swapped, because ShowOnly deactivates the old one.
    WeaponSway::IronsightUnzoom();
    while (WeaponSway::IronsightZooming()) co_await engine::NextFrame();
    if (WeaponBase* old = CurrentWeapon())
        if (IWeaponSway* sway = old->Sway()) {
            sway->DropoutAnimation();
            while (WeaponSway::IsChanging()) co_await engine::NextFrame();
        }
    // Has to move before the calls below, since CurrentWeapon and the HUD refresh read m_slot.
    m_slot = slot;
    ShowOnly(slot);
    if (WeaponBase* drawn = CurrentWeapon())
        if (IWeaponSway* sway = drawn->Sway()) sway->DropinAnimation();
    if (WeaponHud* hud = WeaponHud::Current()) hud->ShowGunChange(slot + 1);
    RefreshWeaponHud(true);
}

void WeaponsManager::RefreshWeaponHud(bool all) {
    WeaponHud* hud = WeaponHud::Current();
    // Placed before the HUD check so that empty hands get a move speed of 1 even without a weapon
    // HUD.
    if (!CurrentWeapon()) WeaponSway::SetMoveSpeed(1.0f);
    // The crosshair belongs to Hud, not WeaponHud, so it is refreshed even when the latter is
    // missing.
    if (all) RefreshCrosshair();
    if (!hud) return;
    const IAmmunitionWeapon* weapon = CurrentAmmunitionWeapon();
    if (!weapon) {
        hud->HideAmmunition();
        return;
    }
    hud->ShowMagazine(weapon->MagazineCount());
    hud->ShowReserve(AmmoBackpack::CurrentAmount(weapon->AmmoIndex()));
}

void WeaponsManager::RefreshCrosshair() const {
    Hud* crosshair = Hud::Instance();
    if (!crosshair) return;
    const IWeaponSway* sway = CurrentWeapon() ? CurrentWeapon()->Sway() : nullptr;
    const bool shown = KitSettings::GetShowCrosshair() && !WeaponSway::IronsightZoomed() && !WeaponSway::IronsightZooming();
    // A weapon without sway, or no weapon at all, gets the full crosshair; the setting and the
    // ironsight can still hide it.
    const int view = sway ? sway->CrosshairView() : static_cast<int>(CrosshairView::All);
    crosshair->SetCrosshairView(shown ? static_cast<CrosshairView>(view) : CrosshairView::None);
}

ENGINE_REGISTER(WeaponsManager, engine::Behaviour) {
    r.Field("weapons", &WeaponsManager::weapons);
    r.Field("switchSFX", &WeaponsManager::switchSFX);
    r.Operation("NextWeapon", &WeaponsManager::NextWeapon);
    r.Operation("PreviousWeapon", &WeaponsManager::PreviousWeapon);
}

}  // namespace kit
