#include "game/weapons/explosion_force.h"

namespace game {
namespace {
constexpr float kBlastUpwards = 3.0f;
constexpr float kPitchBase = 0.9f;
constexpr float kPitchRange = 0.1f;
}  // namespace

std::vector<engine::Collider*> PushBodiesAround(engine::Vec3 centre, float radius, float power) {
    std::vector<engine::Collider*> colliders = engine::Physics::OverlapSphere(centre, radius);
    for (engine::Collider* collider : colliders)
        if (auto* body = collider->Owner().GetComponent<engine::RigidBody>())
            body->AddExplosionForce(power, centre, radius, kBlastUpwards, engine::ForceMode::Force);
    return colliders;
}

void explosionForce::OnStart() {
    myaudio = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    engine::Destroy(Owner(), waitTime);
    PlaySound();
    // Pushes first, then the damage, collider by collider as the query returned them;
    // a prop that breaks goes at the end of the frame, so every collider is still there.
    const engine::Vec3 centre = GetTransform().Position();
    for (engine::Collider* collider : engine::Physics::OverlapSphere(centre, radius)) {
        if (auto* body = collider->Owner().GetComponent<engine::RigidBody>())
            body->AddExplosionForce(power, centre, radius, kBlastUpwards, engine::ForceMode::Force);
        collider->Owner().SendUpwards("Damage", damage);
    }
}

void explosionForce::PlaySound() {
    // The first entry is never drawn; with fewer than two there is nothing to draw.
    if (!myaudio || explodeSounds.size() < 2) return;
    const int drawn = engine::Random::Range(1, static_cast<int>(explodeSounds.size()));
    myaudio->clip = explodeSounds[static_cast<size_t>(drawn)];
    myaudio->pitch = kPitchBase + kPitchRange * engine::Random::Value();
    myaudio->Play();
}

ENGINE_REGISTER(explosionForce, engine::Behaviour) {
    r.Field("radius", &explosionForce::radius);
    r.Field("power", &explosionForce::power);
    r.Field("waitTime", &explosionForce::waitTime);
    r.Field("damage", &explosionForce::damage);
    r.Field("explodeSounds", &explosionForce::explodeSounds);
}

}  // namespace game
