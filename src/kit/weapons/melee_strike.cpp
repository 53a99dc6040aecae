/*
 * Turns a melee strike into a single raycast and hands what it meets to ApplyHit with a melee
 * damage record; a miss returns false.
 */
#include "kit/weapons/melee_strike.h"

#include "kit/weapons/impact.h"

namespace kit {

bool MeleeStrike::Strike(const MeleeStrikeDef& strike) {
    engine::RaycastHit hit;
    // Unit length keeps the impulse independent of the given vector's length; the direction must
    // not be zero.
    const engine::Vec3 direction = glm::normalize(strike.direction);
    if (!engine::Physics::Raycast(strike.origin, direction, hit, strike.reach, strike.hitMask)) return false;
    DamageInfo record;
    record.damage = strike.damage;
    record.hitPoint = hit.point;
    record.hitDirection = direction;
    record.hitImpulse = strike.impulse;
    record.owner = strike.striker;
    record.type = DamageType::Melee;
    ApplyHit(hit, record, strike.hitEffect);
    return true;
}

}  // namespace kit
