// Building the navigation mesh of each game scene as shipped, from its static colliders,
// in tiles of several sizes (0: one tile over everything).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation.h"
#include "game/core/game_manager.h"
#include "platform/engine.h"

namespace {

void BuildSceneMesh(benchmark::State& state, const char* scene) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    if (!engine.Loader().LoadNow("Menu")) {
        state.SkipWithError("the menu scene cannot be loaded");
        return;
    }
    engine.RunFrame(1.0 / 60.0);
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    if (!engine.Loader().LoadNow(scene)) {
        state.SkipWithError((std::string(scene) + " cannot be loaded").c_str());
        return;
    }
    const std::vector<engine::NavMeshSource> sources = engine::CollectStaticGeometry(engine.LoadedScene());
    engine::NavMeshSettings settings = engine::Navigation::BuildSettings();
    settings.tileCells = static_cast<int>(state.range(0));
    int polygons = 0, tiles = 0;
    for (auto _ : state) {
        auto built = engine::NavMesh::Build(sources, settings);
        if (!built) {
            state.SkipWithError(built.ErrorText().c_str());
            break;
        }
        polygons = built->PolygonCount();
        tiles = built->TileCount();
    }
    state.counters["sources"] = static_cast<double>(sources.size());
    state.counters["polygons"] = polygons;
    state.counters["tiles"] = tiles;
}
BENCHMARK_CAPTURE(BuildSceneMesh, GameScene1, "GameScene-1")->Arg(0)->Arg(48)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildSceneMesh, GameScene2, "GameScene-2")->Arg(0)->Arg(48)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
