#pragma once
// Health of a body: the player, a soldier, a turret, a barrel. Hits lower it (scaled
// by armor and difficulty); it never rises above the maximum; at zero the body dies,
// once: `onDeath` fires, later hits are ignored, and only a respawn or a heal brings it
// back. Scene files bind `onDeath` and `onDamage` to operations (the player's death to
// the level's game over, a soldier's to its death routine).

#include "engine/core/state_hash.h"
#include "kit/damage/damage_handler.h"

namespace kit {

enum class CharacterKind : int32_t { None = 0, Player = 1, NPC = 2 };

/// What other parts ask of a body's health.
class IHealth {
public:
    virtual ~IHealth() = default;
    virtual bool IsAlive() const = 0;
    virtual bool IsPlayer() const = 0;
    virtual bool IsNPC() const = 0;
    virtual std::optional<DamageInfo> LastDamage() const = 0;
    virtual void TakeDamage(DamageInfo& damage) = 0;
    virtual float CurrentHealth() const = 0;
    virtual float MaxHealth() const = 0;
    /// Adds `amount` (up to the maximum); a dead body brought above zero lives again.
    virtual void IncrementHealth(float amount) = 0;
};

class Health : public DamageHandler, public IHealth {
public:
    Health() = default;
    /// Copies the settings and bindings, never the listeners added in code.
    Health(const Health& other)
        : DamageHandler(other), maxHealth(other.maxHealth), startHealth(other.startHealth),
          character(other.character), respawnOnDeath(other.respawnOnDeath), onDeath(other.onDeath),
          onDamage(other.onDamage) {}

    float maxHealth = 100.0f;
    /// Health at creation and after a respawn; the maximum when 0 or above it.
    float startHealth = 0.0f;
    CharacterKind character = CharacterKind::None;
    /// A body that comes back (a prop, a target) asks for a respawn when it dies, unless
    /// an explosion on it does that once it has gone off.
    bool respawnOnDeath = false;
    engine::Event onDeath;
    engine::Event onDamage;

    bool IsAlive() const override { return m_alive; }
    bool IsPlayer() const override { return character == CharacterKind::Player; }
    bool IsNPC() const override { return character == CharacterKind::NPC; }
    std::optional<DamageInfo> LastDamage() const override { return DamageHandler::LastDamage(); }
    void TakeDamage(DamageInfo& damage) override;
    float CurrentHealth() const override { return m_current; }
    float MaxHealth() const override { return maxHealth; }
    void IncrementHealth(float amount) override;

    /// Back to full health and alive; answers the respawn notification "OnRespawn".
    void OnRespawn();

    /// Called in code (after the scene's bindings) when a hit lands or the body dies.
    void AddDamageListener(std::function<void(const DamageInfo&)> listener);
    void AddDeathListener(std::function<void()> listener);

    void HashState(engine::StateHash& hash) const override {
        hash.Add(m_current);
        hash.Add(m_alive);
    }

protected:
    void OnCreate() override;

private:
    float StartValue() const;
    void Die();

    float m_current = 100.0f;
    bool m_alive = true;
    std::vector<std::function<void(const DamageInfo&)>> m_damageListeners;
    std::vector<std::function<void()>> m_deathListeners;
};

/// The health on `object` or its nearest ancestor that has one, or nullptr.
IHealth* FindHealthInParent(const engine::SceneObject& object);

}  // namespace kit
