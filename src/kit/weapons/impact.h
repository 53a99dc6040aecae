#pragma once
// What every hit does to what it strikes, for projectiles and melee strikes alike.

#include "kit/damage/damage_info.h"
#include "platform/engine.h"

namespace kit {

/// Hands `damage` to the damage handler on the hit collider's object (if any), pushes a
/// rigid body the hit belongs to, then leaves the effect: characters (a handler that
/// reports the player or an NPC) get sound and particles but no decal.
void ApplyHit(const engine::RaycastHit& hit, DamageInfo& damage, const engine::TemplateRef& hitEffect);

}  // namespace kit
