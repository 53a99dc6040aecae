#pragma once
// An item lying in the world that heals the player who touches it, then goes. Its
// trigger collider catches the touch; touches by anything but the player are ignored.

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class HealthItem : public engine::Behaviour {
public:
    /// Health given to the player on touch.
    float amount = 25.0f;

protected:
    void OnTriggerEntered(engine::Collider& other) override;
};

}  // namespace game
