#pragma once
// Runs a game scene's level: sizes it from the stored career level, spawns enemy
// soldiers at the tagged points in turn, tops them up per kill and completes the
// level when the kills needed reach zero. Each kill scores (game_rules.h).

#include <vector>

#include "platform/engine.h"

namespace game {

class Timer;

class GameScene : public engine::Behaviour {
public:
    /// Enemy soldier templates; entries 0 and 1 are used.
    std::vector<engine::TemplateRef> enemyTemplates;
    std::vector<engine::Ref<engine::SceneObject>> playerSpawningPoints;
    std::vector<engine::Ref<engine::SceneObject>> EnemySpawnPoints;
    int TotalEnemies = 0;
    int spawnedEnemies = 0;
    int enemyPointIndex = 0;
    /// Seconds the level may last; 0 for no limit. Above 0 the start step starts the
    /// gameplay overlay's countdown.
    float timeLimit = 0.0f;
    /// The countdown to start; the first Timer of the scene when not set.
    engine::Ref<Timer> timer;
    /// Game time when the level began (its creation step), for the mission stars.
    double levelStartTime = 0.0;

    int RemainingEnemies() const { return _remainingEnemies; }
    /// Tops up one soldier while fewer than the total were spawned (on every
    /// assignment), stores the value, and at zero or less starts the complete-level
    /// routine on this behaviour.
    void SetRemainingEnemies(int value);
    void SpawnEnemy();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    int _remainingEnemies = 0;
};

}  // namespace game
