/*
 * Finds a health once at start and forwards every query and hit to it. Each public call first goes
 * through checkHealth, so an unbound point logs an error and does nothing.
 */
#include "game/weapons/damage_point.h"

namespace game {
void DamagePoint::OnStart() {
    for (engine::SceneObject* object = &Owner(); object; object = object->Parent())
        if (auto* health = object->GetComponent<kit::IHealth>()) {
            // Kept as a component reference because the interface is not one; Health() casts it
            // back.
            m_Health = dynamic_cast<engine::Component*>(health);
            return;
        }
}

kit::IHealth* DamagePoint::Health() const { return dynamic_cast<kit::IHealth*>(m_Health.Get()); }

bool DamagePoint::checkHealth() const {
    if (Health()) return true;
    engine::Log::Error("Health componenet is not setup. Error in: " + Owner().name);
    return false;
}

std::optional<kit::DamageInfo> DamagePoint::LastDamage() const {
    if (!checkHealth()) return std::nullopt;
    return Health()->LastDamage();
}

// Without a health all three queries answer false.
bool DamagePoint::IsAlive() const { return checkHealth() && Health()->IsAlive(); }
bool DamagePoint::IsPlayer() const { return checkHealth() && Health()->IsPlayer(); }
bool DamagePoint::IsNPC() const { return checkHealth() && Health()->IsNPC(); }

void DamagePoint::TakeDamage(kit::DamageInfo& damage) {
    if (!checkHealth()) return;
    // The caller sees the scaled value afterwards: 20 with a modifier of 2 becomes 40.
    damage.damage *= damageModifier;
    Health()->TakeDamage(damage);
}

ENGINE_REGISTER(DamagePoint, kit::DamageHandler) {
    r.Field("damageModifier", &DamagePoint::damageModifier);
}

}  // namespace game
