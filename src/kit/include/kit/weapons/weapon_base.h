#pragma once
// The trigger side of every gun: readiness, firing modes with burst counting, the
// fire-rate gate, the shot sound, the owner and the aim of the muzzle at the point
// under the crosshair. A shot runs through three stages that a concrete weapon
// overrides: the first stage gates the trigger (firing mode), the second makes the
// shot (sound, fire animation, aim, then the final stage now or after the shot delay,
// then the fire-rate wait), the final stage releases what leaves the barrel.

#include "kit/damage/damage_handler.h"
#include "kit/weapons/weapon.h"
#include "platform/engine.h"

namespace kit {

class IWeaponSway;

/// Numbered as scene data gives them: a burst fires (mode) shots per trigger pull.
enum class FiringMode : int32_t { Automatic = 0, Single = 1, Double = 2, Triple = 3 };

class WeaponBase : public engine::Behaviour, public IWeapon {
public:
    WeaponBase() = default;
    WeaponBase(const WeaponBase& other) = default;

    /// The modes this weapon offers; the first is in use. Empty counts as automatic.
    std::vector<FiringMode> firingModes{FiringMode::Automatic};
    engine::AudioClipRef shotSFX;
    /// Seconds between the trigger and the projectiles in single mode (0: at once).
    float shotDelay = 0.0f;
    /// Shots per minute.
    float rateOfFire = 600.0f;
    /// Layers a projectile of this weapon can hit.
    engine::LayerMask hitMask;
    /// Where projectiles leave (its forward axis); required.
    engine::Ref<engine::SceneObject> muzzle;

    void StartShooting() override;
    void ResetShooting() override;

    FiringMode CurrentMode() const;
    /// Ready for the next trigger pull (cleared during each fire-rate wait).
    bool IsReady() const { return m_ready; }
    /// The next single or burst shot may leave.
    bool singleShotReady = true;
    int BurstShotsLeft() const { return m_burstShotsLeft; }

    /// The owner found at creation: the first damage handler on the weapon's object or
    /// its ancestors (the player's body, a soldier's health), or nullptr (no shot leaves).
    const IDamageHandler* OwnerCharacter() const;
    bool OwnedByPlayer() const;
    bool OwnedByNPC() const;
    /// The weapon's audio source (on its object or a child), or nullptr.
    engine::AudioSource* Audio() const;
    /// The sway component of this weapon (on its object or a child), or nullptr.
    IWeaponSway* Sway() const;
    engine::Transform* Muzzle() const;

    /// Weapons without ammunition always have it.
    virtual bool CheckAmmo() const { return true; }

protected:
    void OnCreate() override;
    void OnActivate() override;

    virtual void FirstStageShooting();
    virtual void SecondStageShooting();
    virtual void FinalStageShooting() {}
    virtual void MuzzleToCameraPoint();

    /// Clears readiness for `seconds` (frame times accumulated), then sets it again;
    /// a player's burst then fires its next shot, and an emptied weapon asks the
    /// weapons manager to change it.
    void StartFireRate(float seconds);
    void SetReady(bool ready) { m_ready = ready; }

private:
    engine::Routine FireRate(float seconds);
    engine::Routine DelayedFinalStage(float seconds);

    engine::Ref<engine::Component> m_owner;
    bool m_ready = true;
    int m_burstShotsLeft = 0;
};

}  // namespace kit
