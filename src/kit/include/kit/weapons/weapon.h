#pragma once
// What a weapon offers to whoever pulls its trigger (the weapons manager for the
// player, an enemy's state machine, a turret), and what a weapon with ammunition adds
// for the weapons manager and the HUD.

namespace kit {

class IWeapon {
public:
    virtual ~IWeapon() = default;
    /// Pulls the trigger once; the weapon's readiness and fire rate decide whether a
    /// shot leaves. Safe to call every frame.
    virtual void StartShooting() = 0;
    /// Releases the trigger: the next single or burst shot may leave.
    virtual void ResetShooting() = 0;
};

class IAmmunitionWeapon {
public:
    virtual ~IAmmunitionWeapon() = default;
    /// Starts a reload when one is possible; otherwise nothing.
    virtual void StartReloading() = 0;
    /// Moves to the next projectile type; false (nothing changed) with a single type.
    virtual bool SwitchProjectileType() = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool IsReloading() const = 0;
    /// Cartridges in the magazine of the current type.
    virtual int MagazineCount() const = 0;
    /// Backpack index of the current type.
    virtual int AmmoIndex() const = 0;
};

}  // namespace kit
