/*
 * Spawns a projectile at a weapon's muzzle and a shell at a given outer transform, both as copies
 * of templates. The projectile takes its mask and shooter from the weapon, then its spread and
 * additions, before it is returned. Either call returns null when it cannot spawn, so a caller has
 * to check before using the result.
 */
#include "kit/weapons/spawners.h"

#include "kit/weapons/projectile.h"
#include "kit/weapons/weapon_base.h"

namespace kit {
namespace {

constexpr float kShellImpulseDivisor = 45.0f;

}  // namespace

Projectile* ProjectileSpawner::Spawn(const engine::TemplateRef& projectileTemplate, const WeaponBase& weapon,
                                     float addDamage, float addSpeed) {
    engine::Transform* muzzle = weapon.Muzzle();
    if (!projectileTemplate || !muzzle) return nullptr;
    engine::SceneObject& copy = engine::Instantiate(*projectileTemplate.Get(), muzzle->Position(), muzzle->Rotation());
    auto* projectile = copy.GetComponent<Projectile>();
    // The copy is already in the scene at this point, so it has to be destroyed before giving up.
    if (!projectile) {
        engine::Log::Error("ERROR: " + copy.name + " has no Projectile. Error in: " + weapon.Owner().name);
        engine::Destroy(copy);
        return nullptr;
    }
    projectile->hitMask = weapon.hitMask;
    // The owner is known only by its interface; the cast reaches the component and through it the
    // scene object. Without an owner, shooter stays as it was.
    if (const auto* owner = dynamic_cast<const engine::Component*>(weapon.OwnerCharacter()))
        projectile->shooter = &owner->Owner();
    if (projectile->spreadAngle > 0.0f) {
        const float spread = projectile->spreadAngle;
        // A spreadAngle of 2 turns the copy by a random -2 to 2 about each of the first two axes.
        copy.GetTransform().Rotate({engine::Random::Range(-spread, spread), engine::Random::Range(-spread, spread), 0.0f});
    }
    // Changes the copy only, so additions do not pile up in the template from shot to shot.
    projectile->damage += addDamage;
    projectile->speed += addSpeed;
    return projectile;
}

engine::SceneObject* ShellSpawner::Spawn(const engine::TemplateRef& shellTemplate, engine::Transform* outer,
                                         float force, const std::string& weaponName) {
    if (!outer) {
        engine::Log::Error("ERROR: Shell outer is not setup! Error in: " + weaponName);
        return nullptr;
    }
    if (!shellTemplate) return nullptr;
    engine::SceneObject& shell = engine::Instantiate(*shellTemplate.Get(), outer->Position(), engine::Random::Rotation());
    // A force of 90 becomes a random 67.5 to 112.5 and, after the division, an impulse of 1.5 to
    // 2.5.
    const float impulse = engine::Random::Range(0.75f * force, 1.25f * force) / kShellImpulseDivisor;
    if (auto* body = shell.GetComponent<engine::RigidBody>()) body->AddImpulse(outer->Forward() * impulse);
    return &shell;
}

ENGINE_REGISTER(Shell, engine::Behaviour) { r.Field("lifetime", &Shell::lifetime); }

}  // namespace kit
