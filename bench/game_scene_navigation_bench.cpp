// Building the navigation mesh of each game scene as shipped, and of the stress scene, from
// its static colliders, in tiles of several sizes (0: one tile over everything). Beside the
// build time: how much longer paths are than on a one-tile mesh of the same scene, over a
// fixed set of trips between points spread over the mesh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation.h"
#include "game/core/game_manager.h"
#include "platform/engine.h"

namespace {

using engine::NavMesh;
using engine::Vec3;

constexpr float kPointSpacing = 6.0f;
constexpr int kTrips = 400;

std::optional<std::vector<engine::NavMeshSource>> SceneGeometry(benchmark::State& state, const char* scene) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    if (!engine.Loader().LoadNow("Menu")) {
        state.SkipWithError("the menu scene cannot be loaded");
        return std::nullopt;
    }
    engine.RunFrame(1.0 / 60.0);
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    if (!engine.Loader().LoadNow(scene)) {
        state.SkipWithError((std::string(scene) + " cannot be loaded").c_str());
        return std::nullopt;
    }
    return engine::CollectStaticGeometry(engine.LoadedScene());
}

// Points of the mesh on a grid over its box, one per column (the lowest surface found).
std::vector<Vec3> SpreadPoints(const NavMesh& mesh) {
    std::vector<Vec3> points;
    const Vec3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
    const float halfHeight = (hi.y - lo.y) * 0.5f + 1.0f;
    for (float x = lo.x + kPointSpacing * 0.5f; x < hi.x; x += kPointSpacing)
        for (float z = lo.z + kPointSpacing * 0.5f; z < hi.z; z += kPointSpacing) {
            const engine::NavMeshLocation at =
                mesh.Locate({x, (lo.y + hi.y) * 0.5f, z}, {kPointSpacing * 0.25f, halfHeight, kPointSpacing * 0.25f});
            if (at.Valid()) points.push_back(at.position);
        }
    return points;
}

struct PathExcess {
    double mean = 0.0, worst = 0.0, shorter = 0.0;
    int trips = 0;
};

// Trips complete on both meshes: how much longer each is on `mesh` than on `reference`.
PathExcess ComparePaths(const NavMesh& reference, const NavMesh& mesh) {
    const std::vector<Vec3> points = SpreadPoints(reference);
    PathExcess excess;
    if (points.size() < 2) return excess;
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    for (int trip = 0; trip < kTrips; ++trip) {
        const Vec3 from = points[pick(random)], to = points[pick(random)];
        const engine::NavPath base = reference.FindPath(from, to), tiled = mesh.FindPath(from, to);
        if (base.status != engine::NavPathStatus::Complete || tiled.status != engine::NavPathStatus::Complete) continue;
        if (base.Length() < 1.0f) continue;
        const double ratio = static_cast<double>(tiled.Length()) / static_cast<double>(base.Length()) - 1.0;
        excess.mean += ratio;
        excess.worst = std::max(excess.worst, ratio);
        excess.shorter = std::min(excess.shorter, ratio);
        ++excess.trips;
    }
    if (excess.trips > 0) excess.mean /= excess.trips;
    return excess;
}

void BuildSceneMesh(benchmark::State& state, const char* scene) {
    const auto sources = SceneGeometry(state, scene);
    if (!sources) return;
    engine::NavMeshSettings settings = engine::Navigation::BuildSettings();
    settings.tileCells = static_cast<int>(state.range(0));
    std::optional<NavMesh> mesh;
    for (auto _ : state) {
        auto built = NavMesh::Build(*sources, settings);
        if (!built) {
            state.SkipWithError(built.ErrorText().c_str());
            return;
        }
        mesh.emplace(std::move(built.Value()));
    }
    if (!mesh) return;
    state.counters["sources"] = static_cast<double>(sources->size());
    state.counters["polygons"] = mesh->PolygonCount();
    state.counters["tiles"] = mesh->TileCount();
    if (settings.tileCells == 0) return;
    settings.tileCells = 0;
    auto oneTile = NavMesh::Build(*sources, settings);
    if (!oneTile) {
        state.SkipWithError(oneTile.ErrorText().c_str());
        return;
    }
    const PathExcess excess = ComparePaths(*oneTile, *mesh);
    // Percent longer than on one tile: on average, at worst, and at best (negative: shorter).
    state.counters["trips"] = excess.trips;
    state.counters["longer%"] = excess.mean * 100.0;
    state.counters["worst%"] = excess.worst * 100.0;
    state.counters["best%"] = excess.shorter * 100.0;
}

void TileSizes(benchmark::internal::Benchmark* b) {
    for (const int cells : {0, 32, 48, 64, 96, 128}) b->Arg(cells);
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BuildSceneMesh, GameScene1, "GameScene-1")->Apply(TileSizes);
BENCHMARK_CAPTURE(BuildSceneMesh, GameScene2, "GameScene-2")->Apply(TileSizes);
BENCHMARK_CAPTURE(BuildSceneMesh, Stress, "Stress")->Apply(TileSizes);

}  // namespace
