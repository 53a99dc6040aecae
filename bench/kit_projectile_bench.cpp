// Per-frame cost of shots in flight headless: 1,000 projectiles, each casting its ray
// over the distance it covers in the frame, through a world of 100 crates on a floor.
// Spent shots (hits, or past their lifetime) are replaced from a template between
// frames so the count in flight stays at 1,000; the replacement is timed too.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kInFlight = 1000;

std::unique_ptr<engine::Engine> World() {
    engine::Log::SetStderrEnabled(false);
    auto engine = std::make_unique<engine::Engine>();
    engine::SceneObject& floor = engine::SceneObject::Create("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {400, 1, 400};
    for (int i = 0; i < 100; ++i) {
        engine::SceneObject& crate = engine::SceneObject::Create("Crate");
        crate.GetTransform().SetPosition({float(i % 10) * 12.0f - 60.0f, 1.0f, float(i / 10) * 12.0f - 60.0f});
        crate.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
    }
    return engine;
}

engine::Template ShotTemplate() {
    auto root = std::make_unique<engine::SceneObject>("Shot");
    auto& shot = root->AddComponent<kit::Projectile>();
    shot.speed = 300.0f;
    shot.lifetime = 0.5f;
    return engine::Template(std::move(root));
}

// Shots fanned out from the middle of the crate field, level and slightly downwards,
// so some strike crates or the floor and the rest fly on.
void Refill(const engine::Template& shot, int& fired) {
    const int live = static_cast<int>(engine::SceneObject::FindAll<kit::Projectile>().size());
    for (int i = live; i < kInFlight; ++i, ++fired) {
        const float yaw = float(fired % 360), pitch = float(fired % 7);
        engine::Instantiate(shot, {0.0f, 1.5f, 0.0f}, engine::FromEuler({pitch, yaw, 0.0f}));
    }
}

void ProjectilesInFlight1000(benchmark::State& state) {
    auto engine = World();
    const engine::Template shot = ShotTemplate();
    int fired = 0;
    Refill(shot, fired);
    engine->RunFrame(kFrame);
    for (auto _ : state) {
        Refill(shot, fired);
        engine->RunFrame(kFrame);
    }
    state.counters["shots"] = benchmark::Counter(fired, benchmark::Counter::kIsRate);
}

BENCHMARK(ProjectilesInFlight1000)->Unit(benchmark::kMicrosecond);

}  // namespace
