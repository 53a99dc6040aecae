#pragma once
// The pieces of something broken: when enabled they are thrown apart from the root,
// a crash sounds, and after `lifetime` their colliders turn off (they sink through the
// ground) and the whole goes 0.75 s later.

#include <vector>

#include "platform/engine.h"

namespace game {

class Debris : public engine::Behaviour {
public:
    float lifetime = 7.0f;
    float radius = 4.0f;
    float force = 2.0f;
    float upwards = 5.0f;
    engine::AudioClipRef crashSound;

    /// Push strength for a piece of `mass` kilograms: pieces of 1 kg or less alike.
    float PushStrength(float mass) const;
    engine::Routine RemoveDebris(std::vector<engine::Ref<engine::Collider>> colliders);

protected:
    void OnActivate() override;

private:
    void Push(engine::RigidBody& body);
};

}  // namespace game
