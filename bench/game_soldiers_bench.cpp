// A frame of 500 enemy soldiers patrolling a 100 x 100 m yard: each one's proximity
// check, state routine, navigation agent and trigger box against eight waypoints.
// The per-soldier figure is the counter "per_soldier" (seconds per soldier-frame).

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "game/enemies/ai_enemy.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace {

using engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kHalfYard = 50.0f;

engine::NavMeshSource Floor() {
    engine::NavMeshSource floor;
    floor.vertices = {{-kHalfYard, 0, -kHalfYard}, {-kHalfYard, 0, kHalfYard}, {kHalfYard, 0, kHalfYard}, {kHalfYard, 0, -kHalfYard}};
    floor.indices = {0, 1, 2, 0, 2, 3};
    return floor;
}

void Waypoint(int index) {
    engine::SceneObject& point = engine::SceneObject::Create("Waypoint");
    point.tag = "Waypoint";
    const float angle = static_cast<float>(index) * 0.785398f;
    point.GetTransform().SetPosition({35.0f * std::cos(angle), 0.0f, 35.0f * std::sin(angle)});
    auto& volume = point.AddComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {2.5f, 3.0f, 2.5f};
    volume.center = {0.0f, 1.5f, 0.0f};
}

void Soldier(int index) {
    engine::SceneObject& soldier = engine::SceneObject::Create("Soldier");
    soldier.tag = "Enemy";
    soldier.GetTransform().SetPosition({static_cast<float>(index % 25) * 3.0f - 36.0f, 0.0f,
                                        static_cast<float>(index / 25) * 3.0f - 30.0f});
    auto& box = soldier.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {0.7f, 1.8f, 0.7f};
    box.center = {0.0f, 0.9f, 0.0f};
    soldier.AddComponent<engine::RigidBody>().isKinematic = true;
    soldier.AddComponent<engine::NavigationAgent>();
    soldier.AddComponent<game::AI_Enemy>().CurrentState = game::AI_ENEMY_STATE::WALK;
}

void PatrollingSoldiers(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    auto built = engine::NavMesh::Build({Floor()});
    if (!built) {
        state.SkipWithError(built.ErrorText().c_str());
        return;
    }
    engine::Navigation::SetMesh(std::move(built.Value()));
    engine::SceneObject& player = engine::SceneObject::Create("Player");
    player.GetTransform().SetPosition({0.0f, 0.0f, 200.0f});  // out of everyone's sight
    player.AddComponent<kit::Health>().character = kit::CharacterKind::Player;
    player.AddComponent<kit::PlayerCharacter>();
    for (int i = 0; i < 8; ++i) Waypoint(i);
    const int soldiers = static_cast<int>(state.range(0));
    for (int i = 0; i < soldiers; ++i) Soldier(i);
    for (int i = 0; i < 60; ++i) engine.RunFrame(kFrame);  // everyone under way
    for (auto _ : state) engine.RunFrame(kFrame);
    state.counters["per_soldier"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * soldiers,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PatrollingSoldiers)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
