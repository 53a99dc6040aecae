/*
 * Throws the pieces and starts the crash sound on activation, then leaves the clean-up to a
 * routine. The colliders gathered for the push are handed to that routine, which switches them off
 * at the end of the lifetime.
 */
#include "game/weapons/debris.h"

#include "platform/shooter_kit.h"

namespace game {
namespace {
constexpr float kPushScale = 1.75f;
constexpr float kUpwardsScale = 15.0f;
constexpr float kRemovalDelay = 0.75f;
}  // namespace

// With force 2, a 4 kg piece gets 2 * 1.75 / 4 = 0.875 and a 0.5 kg piece 3.5; the floor of 1
// keeps light pieces from being flung off and avoids a division by zero.
float Debris::PushStrength(float mass) const { return force * kPushScale / (mass > 1.0f ? mass : 1.0f); }

void Debris::OnActivate() {
    kit::ObjectCache::Add(GetTransform());
    engine::Transform& voice = kit::OneShotAudio::Play(crashSound, GetTransform().Position(), 0.0f);
    voice.Owner().SetParent(&Owner(), true);
    // Held as references because a piece may be gone by the time the routine uses them.
    std::vector<engine::Ref<engine::Collider>> colliders;
    for (engine::Collider* collider : Owner().GetComponentsInChildren<engine::Collider>()) {
        colliders.emplace_back(collider);
        // One push per collider: a body with two colliders is pushed twice.
        if (engine::RigidBody* body = collider->AttachedRigidBody(); body && !body->isKinematic) Push(*body);
    }
    StartRoutine(RemoveDebris(std::move(colliders)), "RemoveDebris");
}

void Debris::Push(engine::RigidBody& body) {
    const float spin = engine::Random::Value();
    // Clearing the old motion first makes the push alone decide the piece's speed.
    body.SetVelocity(engine::Vec3(0.0f));
    // One random value serves as the spin on all three axes and as the drag, so pieces that spin
    // faster are also slowed more.
    body.SetAngularVelocity(engine::Vec3(spin));
    body.angularDrag = spin;
    body.SetInertiaTensorRotation(engine::Random::Rotation());
    body.AddExplosionForce(PushStrength(body.mass), GetTransform().Position(), radius, upwards / kUpwardsScale,
                           engine::ForceMode::Impulse);
}

engine::Routine Debris::RemoveDebris(std::vector<engine::Ref<engine::Collider>> colliders) {
    float elapsed = 0.0f;
    // A lifetime of zero or less skips the wait.
    while (elapsed < lifetime) {
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    for (const auto& collider : colliders)
        if (collider) collider->SetEnabled(false);
    engine::Destroy(Owner(), kRemovalDelay);
}

ENGINE_REGISTER(Debris, engine::Behaviour) {
    r.Field("lifetime", &Debris::lifetime);
    r.Field("radius", &Debris::radius);
    r.Field("force", &Debris::force);
    r.Field("upwards", &Debris::upwards);
    r.Field("crashSound", &Debris::crashSound);
}

}  // namespace game
