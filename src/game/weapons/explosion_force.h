#pragma once
// A blast object: in its first frame it plays one of its explosion sounds, pushes every
// rigid body in `radius` away and sends "Damage" up the hierarchy of every collider it
// touches; it removes itself `waitTime` seconds later.

#include <vector>

#include "platform/engine.h"

namespace game {

class explosionForce : public engine::Behaviour {
public:
    float radius = 5.0f;
    float power = 200.0f;
    float waitTime = 5.0f;
    float damage = 150.0f;
    engine::Ref<engine::AudioSource> myaudio;
    std::vector<engine::AudioClipRef> explodeSounds;

protected:
    void OnStart() override;

private:
    void PlaySound();
};

/// Pushes the rigid body on each collider's own object within `radius` of `centre`
/// (continuous force, lifted by an upward modifier of 3); returns the colliders found.
std::vector<engine::Collider*> PushBodiesAround(engine::Vec3 centre, float radius, float power);

}  // namespace game
