#pragma once
// What a hit looks for on the collider it struck. The interface is what projectiles,
// melee strikes and explosions call; DamageHandler is the behaviour base that keeps the
// scene-set armor, surface index and last hit, for handlers such as a body's damage
// points or the player character.

#include <optional>

#include "kit/damage/damage_info.h"

namespace kit {

enum class ArmorType : int32_t { None = 0, Lite = 1, Medium = 2, Heavy = 3, Ultra = 4 };

class IDamageHandler {
public:
    virtual ~IDamageHandler() = default;
    virtual ArmorType GetArmorType() const = 0;
    virtual void SetArmorType(ArmorType armor) = 0;
    virtual int SurfaceIndex() const = 0;
    /// The last hit taken, or none before the first.
    virtual std::optional<DamageInfo> LastDamage() const = 0;
    virtual void SetLastDamage(const DamageInfo& damage) = 0;
    virtual bool IsAlive() const = 0;
    virtual bool IsPlayer() const = 0;
    virtual bool IsNPC() const = 0;
    /// Takes the hit; a handler may scale the record's damage before passing it on.
    virtual void TakeDamage(DamageInfo& damage) = 0;
    /// Factor the current difficulty applies to hits on this handler.
    virtual float DifficultyDamageModifier() const = 0;
};

class DamageHandler : public engine::Behaviour, public IDamageHandler {
public:
    ArmorType armorType = ArmorType::None;
    int surfaceIndex = 0;

    ArmorType GetArmorType() const override { return armorType; }
    void SetArmorType(ArmorType armor) override { armorType = armor; }
    int SurfaceIndex() const override { return surfaceIndex; }
    std::optional<DamageInfo> LastDamage() const override { return m_lastDamage; }
    void SetLastDamage(const DamageInfo& damage) override { m_lastDamage = damage; }
    bool IsAlive() const override { return true; }
    bool IsPlayer() const override { return false; }
    bool IsNPC() const override { return false; }
    void TakeDamage(DamageInfo& damage) override { SetLastDamage(damage); }
    /// Harder levels hurt the player more and soldiers less.
    float DifficultyDamageModifier() const override;

private:
    std::optional<DamageInfo> m_lastDamage;
};

/// The first damage handler on `object`, or nullptr.
IDamageHandler* FindDamageHandler(const engine::SceneObject& object);

/// Factor by which armor of `armor` scales a hit.
float ArmorFactor(ArmorType armor);

}  // namespace kit
