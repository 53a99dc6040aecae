/*
 * Represents the player to the damage system and passes damage on to the Health found on its owner
 * or a parent. Death freezes movement and look through a listener, and OnRespawn revives the
 * Health and lifts the freeze.
 */
#include "kit/player/player_character.h"

#include "kit/player/first_person_controller.h"
#include "kit/player/player_camera.h"

namespace kit {

namespace {
engine::Ref<PlayerCharacter> g_instance;
}  // namespace

PlayerCharacter* PlayerCharacter::Instance() { return g_instance.Get(); }

void PlayerCharacter::OnCreate() {
    g_instance = this;
    m_health = Owner().GetComponentInParent<Health>();
    if (!m_health) {
        engine::Log::Error("PlayerCharacter on " + Owner().name + " has no Health");
        // Without Health no listener is added, IsAlive stays false and TakeDamage does nothing.
        return;
    }
    m_health->character = CharacterKind::Player;
    // The listener holds a Ref instead of this, so a death reported after the component is gone
    // finds null, not a dangling pointer.
    engine::Ref<PlayerCharacter> self(this);
    m_health->AddDeathListener([self] {
        if (PlayerCharacter* character = self.Get()) character->Freeze(true);
    });
}

void PlayerCharacter::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Reset();
}

bool PlayerCharacter::IsAlive() const { return m_health && m_health->IsAlive(); }

std::optional<DamageInfo> PlayerCharacter::LastDamage() const {
    return m_health ? m_health->LastDamage() : std::nullopt;
}

void PlayerCharacter::TakeDamage(DamageInfo& damage) {
    if (Health* health = m_health.Get()) health->TakeDamage(damage);
}

void PlayerCharacter::Freeze(bool frozen) {
    if (auto* controller = Owner().GetComponent<FirstPersonController>()) controller->SetFrozen(frozen);
    if (auto* camera = Owner().GetComponentInChildren<PlayerCamera>()) camera->lookEnabled = !frozen;
}

void PlayerCharacter::OnRespawn() {
    // Health that is still alive is left alone, but the freeze is lifted in either case.
    if (Health* health = m_health.Get(); health && !health->IsAlive()) health->OnRespawn();
    Freeze(false);
}

ENGINE_REGISTER(PlayerCharacter, DamageHandler) { r.Operation("OnRespawn", &PlayerCharacter::OnRespawn); }

}  // namespace kit
