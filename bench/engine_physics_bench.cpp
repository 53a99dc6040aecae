// Cost of one physics step (the engine's fixed-step handler: transform sync, simulation,
// write-back, contacts) with 500 boxes and balls on a floor, plus 50 raycasts per step.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "platform/engine.h"

namespace {

constexpr double kStep = 0.02;  // one frame of this length runs exactly one fixed step
constexpr int kBodies = 500;
constexpr int kRays = 50;

enum class Phase { Falling, RestingActive, RestingAsleep };

struct PileScene {
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::RigidBody*> bodies;
    std::vector<engine::Vec3> rayOrigins;

    // A 25 x 20 grid of alternating boxes and balls: one in five on the floor, the rest
    // dropped from up to 6 m.
    void Build() {
        bodies.clear();
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        floor.AddComponent<engine::BoxCollider>().size = engine::Vec3(80, 1, 80);
        floor.GetTransform().SetPosition(engine::Vec3(0, -0.5f, 0));
        for (int i = 0; i < kBodies; ++i) {
            engine::SceneObject& object = engine::SceneObject::Create(i % 2 ? "Ball" : "Crate");
            const float x = float(i % 25) * 1.6f - 20.0f, z = float(i / 25) * 1.6f - 16.0f;
            object.GetTransform().SetPosition(engine::Vec3(x, 0.5f + float(i % 5) * 1.5f, z));
            if (i % 2) object.AddComponent<engine::SphereCollider>().radius = 0.5f;
            else object.AddComponent<engine::BoxCollider>();
            bodies.push_back(&object.AddComponent<engine::RigidBody>());
        }
        rayOrigins.clear();
        for (int r = 0; r < kRays; ++r)
            rayOrigins.emplace_back(float(r % 10) * 4.1f - 20.0f, 20.0f, float(r / 10) * 7.3f - 16.0f);
    }

    void Rays() const {
        for (const engine::Vec3& origin : rayOrigins) {
            engine::RaycastHit hit;
            benchmark::DoNotOptimize(engine::Physics::Raycast(origin, engine::Vec3(0, -1, 0), hit));
        }
    }
};

void PhysicsStep500BodiesAnd50Rays(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    const auto phase = Phase(state.range(0));
    PileScene scene;
    scene.Build();
    scene.engine->RunFrame(kStep);
    if (phase != Phase::Falling)
        for (int i = 0; i < 300; ++i) scene.engine->RunFrame(kStep);  // 6 s: landed, settled, asleep
    int steps = 0;
    for (auto _ : state) {
        if (phase == Phase::RestingActive)
            for (engine::RigidBody* body : scene.bodies) body->WakeUp();
        scene.engine->RunFrame(kStep);
        scene.Rays();
        // Falling: start over every 2 s of simulation, while bodies still fall and land.
        if (phase == Phase::Falling && ++steps == 100) {
            steps = 0;
            state.PauseTiming();
            scene.Build();
            scene.engine->RunFrame(kStep);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(phase == Phase::Falling ? "falling and landing" : phase == Phase::RestingActive ? "resting, active" : "resting, asleep");
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(PhysicsStep500BodiesAnd50Rays)
    ->Arg(int(Phase::Falling))
    ->Arg(int(Phase::RestingActive))
    ->Arg(int(Phase::RestingAsleep))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
