// Frame cost of a blast among 200 debris pieces headless: while the pieces fly (a new
// blast every half second keeps them flying, its overlap query and "Damage" messages
// timed with the frame), and once they have come to rest, when the bodies sleep. Each
// on a box floor and on a flat terrain of 2 m cells, whose ground contacts differ.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/terrain/terrain.h"
#include "game/weapons/debris.h"
#include "game/weapons/explosion_force.h"
#include "platform/engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPieces = 200;
constexpr int kFramesBetweenBlasts = 30;

enum class Floor { Box, Terrain };

void MakeFloor(Floor kind) {
    engine::SceneObject& floor = engine::SceneObject::Create("Floor");
    if (kind == Floor::Box) {
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().size = {200, 1, 200};
        return;
    }
    floor.SetActive(false);  // fields first: the terrain builds when it first activates
    auto& terrain = floor.AddComponent<engine::Terrain>();
    terrain.size = 200.0f;
    terrain.resolution = 101;
    terrain.height = 0.0f;
    floor.SetActive(true);
}

std::unique_ptr<engine::Engine> World(Floor floor) {
    engine::Log::SetStderrEnabled(false);
    auto engine = std::make_unique<engine::Engine>();
    MakeFloor(floor);
    engine::SceneObject& pieces = engine::SceneObject::Create("Pieces");
    for (int i = 0; i < kPieces; ++i) {
        engine::SceneObject& piece = engine::SceneObject::Create("Piece", &pieces);
        piece.GetTransform().SetPosition({float(i % 10) * 0.6f - 3.0f, 0.2f + float(i / 100) * 0.4f,
                                          float((i / 10) % 10) * 0.6f - 3.0f});
        piece.AddComponent<engine::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        piece.AddComponent<engine::RigidBody>().mass = 2.0f;
    }
    // Kept for the whole run, so the resting phase can be measured.
    pieces.AddComponent<game::Debris>().lifetime = 1e9f;
    return engine;
}

engine::Template BlastTemplate() {
    auto root = std::make_unique<engine::SceneObject>("Blast");
    auto& blast = root->AddComponent<game::explosionForce>();
    blast.waitTime = 1.0f;
    return engine::Template(std::move(root));
}

int Sleeping() {
    int count = 0;
    for (auto* body : engine::SceneObject::FindAll<engine::RigidBody>()) count += body->IsSleeping() ? 1 : 0;
    return count;
}

void BlastAmong200DebrisWhileFlying(benchmark::State& state, Floor floor) {
    auto engine = World(floor);
    const engine::Template blast = BlastTemplate();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kFramesBetweenBlasts == 0) engine::Instantiate(blast, {0.0f, 0.0f, 0.0f}, engine::kQuatIdentity);
        engine->RunFrame(kFrame);
    }
    state.counters["sleeping"] = Sleeping();
}
BENCHMARK_CAPTURE(BlastAmong200DebrisWhileFlying, box_floor, Floor::Box)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlastAmong200DebrisWhileFlying, terrain, Floor::Terrain)->Unit(benchmark::kMicrosecond);

void BlastAmong200DebrisAtRest(benchmark::State& state, Floor floor) {
    auto engine = World(floor);
    engine::Instantiate(BlastTemplate(), {0.0f, 0.0f, 0.0f}, engine::kQuatIdentity);
    for (int i = 0; i < 1200 && Sleeping() < kPieces; ++i) engine->RunFrame(kFrame);
    for (auto _ : state) engine->RunFrame(kFrame);
    state.counters["sleeping"] = Sleeping();
    float fastest = 0, spin = 0;
    for (auto* body : engine::SceneObject::FindAll<engine::RigidBody>()) {
        fastest = std::max(fastest, glm::length(body->Velocity()));
        spin = std::max(spin, glm::length(body->AngularVelocity()));
    }
    int under = 0;
    for (auto* body : engine::SceneObject::FindAll<engine::RigidBody>())
        under += body->Owner().GetTransform().Position().y < 0.0f ? 1 : 0;
    state.counters["under ground"] = under;
    state.counters["fastest m/s"] = fastest;
    state.counters["spin deg/s"] = spin;
}
BENCHMARK_CAPTURE(BlastAmong200DebrisAtRest, box_floor, Floor::Box)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlastAmong200DebrisAtRest, terrain, Floor::Terrain)->Unit(benchmark::kMicrosecond);

}  // namespace
