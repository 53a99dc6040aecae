/*
 * Sets up a level and keeps its count of soldiers. The creation step works out the level and its
 * total, the start step places the first soldiers and starts the countdown if there is a limit,
 * and each lowering of the count awards points and may bring in a replacement. When the count
 * reaches zero, the game controller's routine completes the level.
 */
#include "game/core/game_scene.h"

#include "game/core/app_constants.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_rules.h"
#include "game/core/stored_values.h"
#include "game/core/timer.h"

namespace game {
namespace {

constexpr const char* kPlayerSpawnTag = "Player-Spawning-Point";
constexpr const char* kEnemySpawnTag = "Enemy-Spawning-Point";
constexpr int kEnemiesPerLevel = 5;
constexpr int kEnemiesAtStart = 5;

// Stores references rather than raw pointers, so SpawnEnemy can test whether a point still exists.
std::vector<engine::Ref<engine::SceneObject>> FindTagged(const char* tag) {
    std::vector<engine::Ref<engine::SceneObject>> found;
    for (engine::SceneObject* object : engine::SceneObject::FindAllWithTag(tag)) found.emplace_back(object);
    return found;
}

}  // namespace

void GameScene::OnCreate() {
    GameManager& state = GameManager::Instance();
    state.currentLevel = engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL, state.gameScene));
    // A mission chosen on the level list sizes the level instead of the career level.
    if (state.missionLevel > 0) state.currentLevel = state.missionLevel;
    state.levelScore = 0;
    levelStartTime = engine::Time::GameTime();
    playerSpawningPoints = FindTagged(kPlayerSpawnTag);
    EnemySpawnPoints = FindTagged(kEnemySpawnTag);
    TotalEnemies = state.currentLevel * kEnemiesPerLevel;
    // Must follow the search for spawning points, since with more than five enemies this call
    // already spawns one.
    SetRemainingEnemies(TotalEnemies);
}

void GameScene::OnStart() {
    for (int i = 0; i < kEnemiesAtStart; ++i) SpawnEnemy();
    if (timeLimit <= 0.0f) return;
    Timer* countdown = timer ? timer.Get() : engine::SceneObject::FindFirst<Timer>();
    if (!countdown) {
        engine::Log::Error("GameScene: a time limit is set but the scene has no Timer");
        return;
    }
    // The limit is set before the countdown starts, and the routine runs on the Timer itself, not
    // on this scene.
    countdown->RemainingTime = timeLimit;
    countdown->StartRoutine(countdown->StartTime(), "StartTime");
}

// Level 2 has 10 enemies: the call at creation spawns one, the start step five, and the first four
// deaths bring in the rest. Level 1 has 5, all placed at the start, so no replacements come.
// Lowering the count from 10 to 9 awards one kill, while raising it awards none.
void GameScene::SetRemainingEnemies(int value) {
    if (TotalEnemies > kEnemiesAtStart && spawnedEnemies < TotalEnemies) SpawnEnemy();
    // Every lowering of the count is a soldier's death reported.
    for (int kill = value; kill < _remainingEnemies; ++kill) rules::AwardKill(false);
    _remainingEnemies = value;
    if (_remainingEnemies > 0) return;
    if (GameController* controller = GameManager::CONTROLLER.Get()) {
        // CompleteLevel only creates the routine; it has to be started here. It acts after its
        // wait, and only if the game is still in play.
        StartRoutine(controller->CompleteLevel(), "CompleteLevel");
    } else {
        engine::Log::Error("GameScene: no GameController to complete the level");
    }
}

void GameScene::SpawnEnemy() {
    // Scene data must provide the points and two templates; a scene that does not
    // gets an error line instead of a crash.
    if (EnemySpawnPoints.empty()) {
        engine::Log::Error(std::string("GameScene: no ") + kEnemySpawnTag + " in the scene; no soldier spawned");
        return;
    }
    engine::SceneObject* point = EnemySpawnPoints[static_cast<size_t>(enemyPointIndex)].Get();
    // Points are used in turn, wrapping to the first after the last.
    if (++enemyPointIndex >= static_cast<int>(EnemySpawnPoints.size())) enemyPointIndex = 0;
    const size_t templateIndex = static_cast<size_t>(engine::Random::Range(0, 2));
    if (templateIndex >= enemyTemplates.size() || !enemyTemplates[templateIndex] || !point) {
        engine::Log::Error("GameScene: enemy template " + std::to_string(templateIndex) + " or its spawning point is missing");
        return;
    }
    engine::Instantiate(*enemyTemplates[templateIndex].Get(), point->GetTransform().Position(), engine::kQuatIdentity);
    // Counted only after a successful spawn, so a failed attempt does not use up one of the
    // level's enemies.
    ++spawnedEnemies;
}

ENGINE_REGISTER(GameScene, engine::Behaviour) {
    r.Field("enemyTemplates", &GameScene::enemyTemplates)
        .Field("timeLimit", &GameScene::timeLimit)
        .Field("timer", &GameScene::timer);
}

}  // namespace game
