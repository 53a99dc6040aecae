// Reading each game scene's file as shipped into detached objects (no step runs): with
// an empty template cache, as the first load of a scene in a run, and with the cache as
// the game keeps it once the scene has switched in (the templates its fields name), as a
// restart of the level. "objects" counts what the file built.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/scene/template.h"
#include "engine/scenefile/scene_reader.h"
#include "platform/engine.h"

namespace {

int CountObjects(const engine::SceneObject& object) {
    int count = 1;
    for (int i = 0; i < object.ChildCount(); ++i) count += CountObjects(*object.Child(i));
    return count;
}

void ReadSceneFile(benchmark::State& state, const char* scene) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    const std::filesystem::path assets = engine.Settings().assetDirectory;
    const std::string file = std::string("scenes/") + scene + ".json";
    const bool coldCache = state.range(0) == 0;
    engine::TemplateCache warm(assets);
    // The running scene: it holds the templates its fields name.
    auto running = engine::ReadObjectFile(assets, file, warm);
    if (!running) {
        state.SkipWithError(running.ErrorText().c_str());
        return;
    }
    warm.DropUnheld();
    int objects = 0;
    for (auto _ : state) {
        engine::TemplateCache cold(assets);
        auto roots = engine::ReadObjectFile(assets, file, coldCache ? cold : warm);
        if (!roots) {
            state.SkipWithError(roots.ErrorText().c_str());
            break;
        }
        objects = 0;
        for (const auto& root : roots.Value()) objects += CountObjects(*root);
        state.PauseTiming();
        roots.Value().clear();  // freeing the objects is not part of reading
        warm.DropUnheld();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK_CAPTURE(ReadSceneFile, GameScene1, "GameScene-1")->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadSceneFile, GameScene2, "GameScene-2")->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadSceneFile, Stress, "Stress")->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
