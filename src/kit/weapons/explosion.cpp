/*
 * Runs a one-time blast: StartExplosion arms it, Explode hurts and pushes what lies around the
 * object, and the Finish routine then switches the flash off and requests a respawn if that is
 * set. The m_armed and m_exploded flags turn away further triggers until OnRespawn clears them.
 * Bodies are pushed during the overlap sweep, while damage is collected per handler and dealt
 * after it.
 */
#include "kit/weapons/explosion.h"

#include <algorithm>
#include <utility>

#include "kit/damage/damage_handler.h"
#include "kit/world/one_shot_audio.h"
#include "kit/world/respawn_requests.h"

namespace kit {
namespace {

// Each handler is hurt once, by the nearest of its colliders.
struct Victim {
    IDamageHandler* handler;
    float distance;
};

// Keeps one entry per handler: colliders of the same handler at 4 and then 2.5 leave a single
// victim at 2.5.
void KeepNearest(std::vector<Victim>& victims, IDamageHandler* handler, float distance) {
    for (Victim& victim : victims)
        if (victim.handler == handler) {
            victim.distance = std::min(victim.distance, distance);
            return;
        }
    victims.push_back({handler, distance});
}

}  // namespace

// The flash light stays off until the blast.
void Explosion::OnStart() {
    if (auto* light = Owner().GetComponentInChildren<engine::Light>(true)) light->SetEnabled(false);
    if (explodeOnStart) StartExplosion(0.0f);
}

void Explosion::StartExplosion(float delay) {
    if (m_armed || m_exploded) return;
    m_armed = true;
    if (delay > 0.0f)
        CallLater("Explode", delay);
    else
        Explode();
}

void Explosion::Explode() {
    // Explode is also a registered operation, so it can run while a delayed call is pending; the
    // first one wins and the later one ends here.
    if (m_exploded) return;
    m_exploded = true;
    m_armed = false;
    const engine::Vec3 centre = GetTransform().Position();
    HurtAround(centre);
    PlayEffects(centre);
}

void Explosion::HurtAround(engine::Vec3 centre) {
    // Leaving here also keeps the falloff below from dividing by zero.
    if (radius <= 0.0f) return;
    std::vector<Victim> victims;
    std::vector<engine::RigidBody*> pushed;
    for (engine::Collider* collider : engine::Physics::OverlapSphere(centre, radius)) {
        engine::SceneObject& object = collider->Owner();
        // The exploding object and its children are left out, so it neither hurts nor pushes
        // itself.
        if (object.IsDescendantOf(Owner()) || &object == &Owner()) continue;
        // Measured to the object's origin, not to the collider's surface. A large object can
        // overlap the sphere with its origin outside it; it is then pushed but takes no damage.
        const float distance = glm::length(object.GetTransform().Position() - centre);
        if (auto* handler = object.GetComponentInParent<IDamageHandler>()) KeepNearest(victims, handler, distance);
        auto* body = collider->AttachedRigidBody();
        // A body with several colliders turns up several times in the sweep and must get the
        // impulse only once.
        if (body && std::find(pushed.begin(), pushed.end(), body) == pushed.end()) {
            pushed.push_back(body);
            body->AddExplosionForce(force, centre, radius, upwards, engine::ForceMode::Impulse);
        }
    }
    // Damage waits for the end of the sweep, because only then is the nearest distance of each
    // handler known.
    for (const Victim& victim : victims) {
        DamageInfo hit;
        // Falls off linearly: with damage 100 and radius 5, a victim 2 away takes 60, and one at 5
        // or beyond takes 0 and is skipped.
        hit.damage = damage * std::clamp(1.0f - victim.distance / radius, 0.0f, 1.0f);
        if (hit.damage <= 0.0f) continue;
        hit.type = DamageType::Explosion;
        hit.hitPoint = centre;
        hit.owner = engine::Ref<engine::SceneObject>(&Owner());
        victim.handler->TakeDamage(hit);
    }
}

void Explosion::PlayEffects(engine::Vec3 centre) {
    float effectTime = 0.0f;
    if (auto* burst = Owner().GetComponentInChildren<engine::ParticleSystem>(true)) {
        burst->Stop(engine::ParticleSystem::StopMode::StopEmittingAndClear);
        burst->Play();
        // The longest effect sets how long Finish runs: a particle lifetime of 1.5 and a flashTime
        // of 0.1 give 1.5.
        effectTime = std::max(effectTime, burst->startLifetime);
    }
    if (auto* light = Owner().GetComponentInChildren<engine::Light>(true)) {
        light->SetEnabled(true);
        effectTime = std::max(effectTime, flashTime);
    }
    if (!sounds.empty()) {
        const auto& clip = sounds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))];
        OneShotAudio::Play(clip, centre, 0.0f);
    }
    StartRoutine(Finish(effectTime), "Finish");
}

engine::Routine Explosion::Finish(float effectTime) {
    float elapsed = 0.0f;
    while (elapsed < effectTime) {
        if (elapsed >= flashTime)
            if (auto* light = Owner().GetComponentInChildren<engine::Light>(true)) light->SetEnabled(false);
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    // When the flash is the longest effect, the loop ends before its own test can switch the light
    // off, so it is done here.
    if (auto* light = Owner().GetComponentInChildren<engine::Light>(true)) light->SetEnabled(false);
    if (respawn) RespawnRequests::Request(Owner(), 0.0f);
}

void Explosion::OnRespawn() {
    // A delayed blast still pending would otherwise go off after the respawn.
    CancelCall("Explode");
    m_armed = false;
    m_exploded = false;
}

ENGINE_REGISTER(Explosion, engine::Behaviour) {
    r.Field("radius", &Explosion::radius);
    r.Field("damage", &Explosion::damage);
    r.Field("force", &Explosion::force);
    r.Field("upwards", &Explosion::upwards);
    r.Field("flashTime", &Explosion::flashTime);
    r.Field("sounds", &Explosion::sounds);
    r.Field("explodeOnStart", &Explosion::explodeOnStart);
    r.Field("respawn", &Explosion::respawn);
    r.Operation("StartExplosion", &Explosion::StartExplosion);
    r.Operation("Explode", &Explosion::Explode);
    r.Operation("OnRespawn", &Explosion::OnRespawn);
}

}  // namespace kit
