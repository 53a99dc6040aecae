#pragma once
// Brings a destroyed object back: hides it, waits a random time, puts it back at its
// start pose, a spawn point or where it was, sends it "OnRespawn" and may grow it back.
// The wait runs on a timer object of its own, since a hidden object runs no routines.

#include <vector>

#include "platform/engine.h"

namespace game {

enum class ESpawnMode : int32_t { StartPosition = 0, SamePosition = 1, SpawnPoint = 2 };

class Respawner : public engine::Behaviour {
public:
    ESpawnMode spawnMode = ESpawnMode::StartPosition;
    float minRespawnTime = 15.0f;
    float maxRespawnTime = 20.0f;
    engine::AudioClipRef spawnSFX;
    bool smoothScale = false;
    float scaleSpeed = 5.0f;
    engine::Event RespawnStarted;
    engine::Event RespawnEnded;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;
    engine::Ref<engine::Transform> m_Transform;
    engine::Vec3 nativePosition{0.0f};
    engine::Quat nativeRotation = engine::kQuatIdentity;

    /// Hides `body` after `delay` seconds and brings it back; destroys a body without
    /// a Respawner of its own.
    static void StartRespawn(engine::SceneObject& body, float delay);
    static engine::Routine StartPawn(engine::Ref<Respawner> respawner, engine::Ref<engine::SceneObject> timer,
                                     float delay);

protected:
    void OnCreate() override;

private:
    void PlaceBack();
};

}  // namespace game
