#pragma once
// The blast of a destroyed body (a turret, a vehicle): after its delay it hurts every
// damage handler in `radius` (full damage at the centre, nothing at the edge), pushes
// the rigid bodies there, plays its burst, flash and one of its sounds, and once those
// have played asks for its object to respawn. It goes off once until "OnRespawn".

#include <vector>

#include "platform/engine.h"

namespace kit {

class Explosion : public engine::Behaviour {
public:
    float radius = 5.0f;
    float damage = 100.0f;
    float force = 300.0f;
    float upwards = 1.0f;
    /// Seconds the first light below the object stays on.
    float flashTime = 0.2f;
    std::vector<engine::AudioClipRef> sounds;
    /// Go off in the start step (a blast object made by something that broke).
    bool explodeOnStart = false;
    /// Ask for a respawn of this object once the blast has played.
    bool respawn = true;

    /// Goes off `delay` seconds from now (at once for 0); ignored while one is due or done.
    void StartExplosion(float delay);
    void Explode();
    void OnRespawn();
    bool HasExploded() const { return m_exploded; }

protected:
    void OnStart() override;

private:
    void HurtAround(engine::Vec3 centre);
    void PlayEffects(engine::Vec3 centre);
    engine::Routine Finish(float effectTime);

    bool m_armed = false;
    bool m_exploded = false;
};

}  // namespace kit
