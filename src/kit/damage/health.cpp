/*
 * Carries a body from creation through hits and death to a respawn or a heal. TakeDamage scales
 * and stores the hit, lowers the health, then tells the scene's bindings before the code
 * listeners. At zero, Die notifies in the same order and may request a respawn.
 */
#include "kit/damage/health.h"

#include <algorithm>
#include <cmath>

#include "kit/weapons/explosion.h"
#include "kit/world/respawn_requests.h"

namespace kit {

void Health::OnCreate() {
    m_current = StartValue();
    m_alive = m_current > 0.0f;
}

float Health::StartValue() const {
    // With a maximum of 100, a start of 40 gives 40, while 0, -5 or 150 gives 100.
    return startHealth > 0.0f && startHealth <= maxHealth ? startHealth : maxHealth;
}

void Health::TakeDamage(DamageInfo& damage) {
    if (!m_alive || !std::isfinite(damage.damage)) return;
    // Changes the caller's record, so the stored hit and the listeners see the final amount: 50 on
    // Heavy armor at a difficulty factor of 2 becomes 55.
    damage.damage *= ArmorFactor(armorType) * DifficultyDamageModifier();
    SetLastDamage(damage);
    // Negative damage counts as zero here, so a hit cannot heal.
    m_current = std::max(0.0f, m_current - std::max(0.0f, damage.damage));
    engine::Invoke(onDamage);
    for (const auto& listener : m_damageListeners) listener(damage);
    if (m_current <= 0.0f) Die();
}

void Health::Die() {
    if (!m_alive) return;
    // Cleared before the callbacks run, so a hit they cause on this body is ignored and death is
    // not announced twice.
    m_alive = false;
    engine::Invoke(onDeath);
    for (const auto& listener : m_deathListeners) listener();
    if (respawnOnDeath && !Owner().GetComponent<Explosion>()) RespawnRequests::Request(Owner(), 0.0f);
}

void Health::IncrementHealth(float amount) {
    if (!std::isfinite(amount) || amount <= 0.0f) return;
    m_current = std::min(maxHealth, m_current + amount);
    if (m_current > 0.0f) m_alive = true;
}

void Health::OnRespawn() {
    m_current = StartValue();
    m_alive = m_current > 0.0f;
}

void Health::AddDamageListener(std::function<void(const DamageInfo&)> listener) {
    m_damageListeners.push_back(std::move(listener));
}

void Health::AddDeathListener(std::function<void()> listener) { m_deathListeners.push_back(std::move(listener)); }

IHealth* FindHealthInParent(const engine::SceneObject& object) { return object.GetComponentInParent<IHealth>(); }

[[maybe_unused]] static const bool kCharacterKinds = engine::RegisterEnum<CharacterKind>(
    {{"None", CharacterKind::None}, {"Player", CharacterKind::Player}, {"NPC", CharacterKind::NPC}});

ENGINE_REGISTER(Health, DamageHandler) {
    r.Field("maxHealth", &Health::maxHealth);
    r.Field("startHealth", &Health::startHealth);
    r.Field("character", &Health::character);
    r.Field("respawnOnDeath", &Health::respawnOnDeath);
    r.Field("onDeath", &Health::onDeath);
    r.Field("onDamage", &Health::onDamage);
    r.Operation("OnRespawn", &Health::OnRespawn);
    r.Operation("IncrementHealth", &Health::IncrementHealth);
}

}  // namespace kit
