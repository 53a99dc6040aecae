#pragma once
// The single player of a scene: its body's transform, its alive flag and its damage
// intake. Hits on the body's collider land here and go on to the body's health; when
// the health dies, the controls freeze (movement, look) until a respawn.

#include "kit/damage/health.h"

namespace kit {

class PlayerCharacter : public DamageHandler {
public:
    /// The scene's player, or nullptr.
    static PlayerCharacter* Instance();

    bool IsAlive() const override;
    bool IsPlayer() const override { return true; }
    bool IsNPC() const override { return false; }
    std::optional<DamageInfo> LastDamage() const override;
    void TakeDamage(DamageInfo& damage) override;

    /// The health this character feeds, or nullptr.
    Health* GetHealth() const { return m_health.Get(); }

    /// Back to life with the controls free; answers "OnRespawn".
    void OnRespawn();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Freeze(bool frozen);

    engine::Ref<Health> m_health;
};

}  // namespace kit
