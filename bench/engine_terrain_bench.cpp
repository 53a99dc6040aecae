// Cost of a game scene's ground at load: GameScene-2's terrain (260 m, 131 samples a
// side, 10 x 10 chunks) built in its creation step with its chunk colliders placed in
// the physics world (the first query builds their shapes), and apart from that the
// vertex data of every chunk made from the height field, as each chunk's first draw
// makes it.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "engine/terrain/terrain.h"
#include "platform/engine.h"

namespace {

engine::SceneObject& BuildGround() {
    engine::SceneObject& ground = engine::SceneObject::Create("Ground");
    ground.SetActive(false);
    engine::Terrain& terrain = ground.AddComponent<engine::Terrain>();
    terrain.size = 260;
    terrain.resolution = 131;
    terrain.chunks = 10;
    terrain.featureSize = 80;
    terrain.octaves = 3;
    terrain.height = 9;
    terrain.flatAreas = {{0, 0, 62, 0}};
    terrain.flatBlend = 20;
    ground.SetActive(true);
    return ground;
}

void TerrainBuiltAndPlacedInThePhysicsWorld(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<engine::Engine>();
        state.ResumeTiming();
        BuildGround();
        engine::RaycastHit hit;
        benchmark::DoNotOptimize(engine::Physics::Raycast(engine::Vec3(1, 50, 1), engine::Vec3(0, -1, 0), hit));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(TerrainBuiltAndPlacedInThePhysicsWorld)->Unit(benchmark::kMillisecond);

void EveryChunkMeshMadeFromTheHeightField(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    auto engine = std::make_unique<engine::Engine>();
    const engine::SceneObject& ground = BuildGround();
    std::vector<std::shared_ptr<const engine::Mesh>> meshes;
    for (int i = 0; i < ground.ChildCount(); ++i)
        meshes.push_back(ground.Child(i)->GetComponent<engine::MeshFilter>()->SharedMesh());
    for (auto _ : state) {
        for (const auto& mesh : meshes) {
            mesh->DropData();
            benchmark::DoNotOptimize(mesh->Data().positions.data());
        }
    }
    state.counters["chunks"] = static_cast<double>(meshes.size());
}
BENCHMARK(EveryChunkMeshMadeFromTheHeightField)->Unit(benchmark::kMillisecond);

}  // namespace
