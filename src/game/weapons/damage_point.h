#pragma once
// A damage handler on one collider of a damageable body. It keeps no health of its
// own: each hit is scaled by its modifier and passed on to the nearest health at or
// above it, and it answers the damage-handler queries for that health. A body carries
// as many as it has parts (a head point with modifier 2, a torso point with 1).

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class DamagePoint : public kit::DamageHandler {
public:
    DamagePoint() = default;
    DamagePoint(const DamagePoint& other) : kit::DamageHandler(other), damageModifier(other.damageModifier) {}

    /// 0 to 10; every hit's damage is multiplied by it.
    float damageModifier = 1.0f;

    std::optional<kit::DamageInfo> LastDamage() const override;
    bool IsAlive() const override;
    bool IsPlayer() const override;
    bool IsNPC() const override;
    /// Scales the caller's record in place and hands it to the health.
    void TakeDamage(kit::DamageInfo& damage) override;

    /// The health this point feeds, bound before the first frame (nullptr before, or
    /// when the body has none).
    kit::IHealth* Health() const;

protected:
    void OnStart() override;

private:
    /// True when the health is bound; logs the fault otherwise.
    bool checkHealth() const;

    engine::Ref<engine::Component> m_Health;
};

}  // namespace game
