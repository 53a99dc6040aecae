/*
 * Heals the player on contact, at most once until OnRespawn clears the used-up flag, then requests
 * a respawn or destroys its object.
 */
#include "game/items/health_item.h"

namespace game {

void HealthItem::OnTriggerEntered(engine::Collider& other) {
    kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
    if (!player || m_usedUp || IsPendingDestroy() || Owner().IsPendingDestroy()) return;
    // The player's colliders sit on the player's object or below it.
    bool byPlayer = false;
    for (const engine::SceneObject* object = &other.Owner(); object && !byPlayer; object = object->Parent())
        byPlayer = object == &player->Owner();
    // A player without health leaves the item unused, so a later touch can still take it.
    if (!byPlayer || !player->GetHealth()) return;
    player->GetHealth()->IncrementHealth(amount);
    m_usedUp = true;
    if (!kit::RespawnRequests::Request(Owner())) engine::Destroy(Owner());
}

ENGINE_REGISTER(HealthItem, engine::Behaviour) {
    r.Field("amount", &HealthItem::amount);
    r.Operation("OnRespawn", &HealthItem::OnRespawn);
}

}  // namespace game
