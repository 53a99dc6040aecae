#pragma once
// Making what leaves a gun: projectiles at the muzzle and spent shells at the
// ejection port. Both belong to the scene once made; each removes itself.

#include "platform/engine.h"

namespace kit {

class Projectile;
class WeaponBase;

/// A spent case: a short-lived rigid body, removed `lifetime` seconds after ejection.
class Shell : public engine::Behaviour {
public:
    float lifetime = 3.0f;

protected:
    void OnCreate() override { engine::Destroy(Owner(), lifetime); }
};

class ProjectileSpawner {
public:
    /// One projectile from `projectileTemplate` at the weapon's muzzle, taking the
    /// weapon's hit mask and owner, with `addDamage` and `addSpeed` added. Logs an error
    /// and returns nullptr when the template has no Projectile or the muzzle is missing.
    static Projectile* Spawn(const engine::TemplateRef& projectileTemplate, const WeaponBase& weapon, float addDamage,
                             float addSpeed);
};

class ShellSpawner {
public:
    /// One shell at `outer` with a random rotation, pushed along its forward axis by an
    /// impulse of r / 45, r drawn in [0.75, 1.25] × `force`. Logs an error (naming
    /// `weaponName`) and spawns nothing when `outer` is missing.
    static engine::SceneObject* Spawn(const engine::TemplateRef& shellTemplate, engine::Transform* outer, float force,
                                      const std::string& weaponName);
};

}  // namespace kit
