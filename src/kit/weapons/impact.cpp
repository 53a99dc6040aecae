/*
 * Carries out one hit from its raycast result and damage record, the record supplying both the
 * harm and the push.
 */
#include "kit/weapons/impact.h"

#include "kit/damage/damage_handler.h"
#include "kit/weapons/hit_effects.h"

namespace kit {

void ApplyHit(const engine::RaycastHit& hit, DamageInfo& damage, const engine::TemplateRef& hitEffect) {
    IDamageHandler* handler = hit.object ? FindDamageHandler(*hit.object) : nullptr;
    // Asked before TakeDamage, so the choice of effect does not depend on what the damage does to
    // the handler.
    const bool character = handler && (handler->IsPlayer() || handler->IsNPC());
    if (handler) handler->TakeDamage(damage);
    if (hit.collider && damage.hitImpulse > 0.0f)
        if (engine::RigidBody* body = hit.collider->AttachedRigidBody(); body && !body->isKinematic)
            body->AddImpulse(damage.hitDirection * damage.hitImpulse);
    HitEffects::Spawn(hitEffect, hit, !character);
}

}  // namespace kit
