#pragma once
// Every gun of the game, the player's and a soldier's: a magazine per projectile
// type, a cartridge spent per player shot, the empty click, automatic and manual
// reloads from the ammo backpack, several projectiles per shot, spent shells, the
// random deviation of each shot, the muzzle flash and the ammunition readouts. The
// trigger side (readiness, firing modes, fire rate, shot sound, aim) is the kit's
// weapon base, which calls the three shooting stages below.

#include <vector>

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class FirstPersonWeaponSway;

class Firearms : public kit::WeaponBase, public kit::IAmmunitionWeapon {
public:
    struct ProjectileSlot {
        int ammoIndex = 0;
        int currentAmmo = 15;
        engine::TemplateRef projectileObject;
    };

    Firearms();

    bool infiniteAmmo = false;
    int maxAmmo = 32;
    float addDamage = 0.0f;
    float addSpeed = 0.0f;
    float dispersion = 50.0f;
    int projectilesPerShot = 1;
    engine::AudioClipRef emptySFX;
    engine::AudioClipRef reloadSFX;
    float shelloutForce = 25.0f;
    engine::Ref<engine::SceneObject> shellOuter;
    std::vector<ProjectileSlot> projectiles{ProjectileSlot{}};
    int projectileIndex = 0;
    engine::Vec3 nativeOuterAngles{0.0f};
    engine::Ref<engine::ParticleSystem> shotParticle;
    engine::Ref<engine::Light> shotLight;

    /// The slot in use (the first at wake-up).
    ProjectileSlot& currentSlot() { return projectiles[static_cast<size_t>(projectileIndex)]; }
    const ProjectileSlot& currentSlot() const { return projectiles[static_cast<size_t>(projectileIndex)]; }
    bool isReloading() const { return m_isReloading; }
    bool isEmpty() const { return !infiniteAmmo && currentSlot().currentAmmo <= 0; }
    bool CheckAmmo() const override { return infiniteAmmo || currentSlot().currentAmmo > 0; }

    void FirstStageShooting() override;
    void SecondStageShooting() override;
    void FinalStageShooting() override;
    void MuzzleToCameraPoint() override;
    engine::Routine PlayVisualEffects();

    void StartReloading() override;
    engine::Routine PlayReload();
    bool SwitchProjectileType() override;

    // For the weapons manager and the HUD.
    bool IsEmpty() const override { return isEmpty(); }
    bool IsReloading() const override { return m_isReloading; }
    int MagazineCount() const override { return currentSlot().currentAmmo; }
    int AmmoIndex() const override { return currentSlot().ammoIndex; }

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    FirstPersonWeaponSway* OwnSway() const;
    float ReloadTime() const;
    void PlayClip(const engine::AudioClipRef& clip);
    void SpawnProjectile();
    bool CanAutoReload() const;

    bool m_isReloading = false;
};

}  // namespace game
