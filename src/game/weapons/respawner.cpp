/*
 * Takes a body out of the scene for a while and returns it. StartRespawn creates a timer object
 * whose added Respawner only hosts the StartPawn routine, while the settings and events come from
 * the body's own Respawner. StartPawn hides the body, waits, reactivates and places it, notifies
 * it and may scale it up. Since the body can be destroyed during any wait, the routine holds
 * references and tests them again after waiting.
 */
#include "game/weapons/respawner.h"

#include "platform/shooter_kit.h"

namespace game {
namespace {
constexpr float kGrowthStart = 0.1f;
constexpr const char* kTimerPrefix = "respawTimer for ";
}  // namespace

void Respawner::OnCreate() {
    m_Transform = engine::Ref<engine::Transform>(&GetTransform());
    // The pose is stored once, at creation, so later movement of the body does not change where it
    // returns to.
    nativePosition = GetTransform().Position();
    nativeRotation = GetTransform().Rotation();
}

void Respawner::StartRespawn(engine::SceneObject& body, float delay) {
    auto* respawner = body.GetComponent<Respawner>();
    if (!respawner) {
        engine::Destroy(body);
        return;
    }
    engine::SceneObject& timer = engine::SceneObject::Create(kTimerPrefix + body.name);
    auto& host = timer.AddComponent<Respawner>();
    kit::ObjectCache::Add(timer.GetTransform());
    host.StartRoutine(StartPawn(engine::Ref<Respawner>(respawner), engine::Ref<engine::SceneObject>(&timer), delay),
                      "StartPawn");
}

void Respawner::PlaceBack() {
    engine::Transform& transform = *m_Transform;
    // SamePosition leaves the body where it is. The other modes share the path below, where an
    // empty list or an unset entry falls back to the pose stored by OnCreate.
    if (spawnMode == ESpawnMode::SamePosition) return;
    engine::Vec3 position = nativePosition;
    engine::Quat rotation = nativeRotation;
    if (!spawnPoints.empty()) {
        const auto& point = spawnPoints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(spawnPoints.size())))];
        if (point) {
            position = point->Position();
            rotation = point->Rotation();
        }
    }
    transform.SetPositionAndRotation(position, rotation);
}

engine::Routine Respawner::StartPawn(engine::Ref<Respawner> respawner, engine::Ref<engine::SceneObject> timer,
                                     float delay) {
    // A delay of 0, as Health::Die passes, skips this loop without waiting a frame.
    for (float waited = 0.0f; waited < delay; waited += engine::Time::DeltaTime()) co_await engine::NextFrame();
    // The body may have been destroyed while the timer waited: then nothing comes back.
    if (!respawner) {
        if (timer) engine::Destroy(*timer);
        co_return;
    }
    engine::SceneObject& body = respawner->Owner();
    // Listeners are told while the body is still active, before it is hidden.
    engine::Invoke(respawner->RespawnStarted);
    body.SetActive(false);
    for (float hidden = engine::Random::Range(respawner->minRespawnTime, respawner->maxRespawnTime); hidden > 0.0f;
         hidden -= engine::Time::DeltaTime())
        co_await engine::NextFrame();
    if (!respawner) {
        if (timer) engine::Destroy(*timer);
        co_return;
    }
    body.SetActive(true);
    respawner->PlaceBack();
    // The body is active and in place by now, so Health::OnRespawn refills it at its new pose.
    // RespawnEnded follows once that message has been sent.
    body.Send("OnRespawn");
    engine::Invoke(respawner->RespawnEnded);
    if (respawner->smoothScale) {
        engine::Transform& transform = body.GetTransform();
        const engine::Vec3 fullScale = transform.LocalScale();
        // At a scaleSpeed of 5 and a frame of 0.02 s each step adds 0.1, so the first size set is
        // 0.2 of the full scale. The clamp keeps a long frame from overshooting.
        for (float grown = kGrowthStart; grown < 1.0f && respawner;) {
            grown += engine::Time::SmoothDeltaTime() * respawner->scaleSpeed;
            transform.SetLocalScale(fullScale * std::min(grown, 1.0f));
            co_await engine::NextFrame();
        }
        if (respawner) transform.SetLocalScale(fullScale);
    }
    if (!timer) co_return;
    if (respawner && respawner->spawnSFX) {
        engine::Transform& voice = kit::OneShotAudio::Play(respawner->spawnSFX, body.GetTransform().Position(), 0.0f);
        // With a sound to play, the timer is moved under the sound's object instead of being
        // destroyed here.
        timer->SetParent(&voice.Owner(), true);
    } else {
        engine::Destroy(*timer);
    }
}

[[maybe_unused]] static const bool kSpawnModes = engine::RegisterEnum<ESpawnMode>(
    {{"StartPosition", ESpawnMode::StartPosition}, {"SamePosition", ESpawnMode::SamePosition},
     {"SpawnPoint", ESpawnMode::SpawnPoint}});
// Installed during static initialisation, so Health can ask for a respawn through RespawnRequests
// without depending on this class.
[[maybe_unused]] static const bool kRespawnInstalled = kit::RespawnRequests::Install(&Respawner::StartRespawn);

ENGINE_REGISTER(Respawner, engine::Behaviour) {
    r.Field("spawnMode", &Respawner::spawnMode);
    r.Field("minRespawnTime", &Respawner::minRespawnTime);
    r.Field("maxRespawnTime", &Respawner::maxRespawnTime);
    r.Field("spawnSFX", &Respawner::spawnSFX);
    r.Field("smoothScale", &Respawner::smoothScale);
    r.Field("scaleSpeed", &Respawner::scaleSpeed);
    r.Field("RespawnStarted", &Respawner::RespawnStarted);
    r.Field("RespawnEnded", &Respawner::RespawnEnded);
    r.Field("spawnPoints", &Respawner::spawnPoints);
}

}  // namespace game
