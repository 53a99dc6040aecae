#pragma once
// An item lying in the world that heals the player who touches it, then goes: used up,
// it asks for a respawn, so a Respawner on it brings it back later and an item without
// one is destroyed. Its trigger collider catches the touch; touches by anything but the
// player are ignored.

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class HealthItem : public engine::Behaviour {
public:
    /// Health given to the player on touch.
    float amount = 25.0f;

    /// Usable again; answers "OnRespawn".
    void OnRespawn() { m_usedUp = false; }

protected:
    void OnTriggerEntered(engine::Collider& other) override;

private:
    bool m_usedUp = false;  // until it respawns (two player colliders may touch it in one step)
};

}  // namespace game
