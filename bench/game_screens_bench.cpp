// Cost of the game's screens: a headless frame of a game scene with the gameplay
// overlay and its minimap up, and laying out the menu's main screen for drawing.

#include <benchmark/benchmark.h>

#include "game/core/game_manager.h"
#include "game/ui/mini_map.h"
#include "game/ui/ui_manager.h"
#include "platform/engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void EnterGameScene(engine::Engine& engine) {
    engine.Loader().LoadNow("Menu");
    engine.RunFrame(kFrame);
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    engine.Loader().LoadNow("GameScene-1");
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
}

// The whole frame of a game scene with five soldiers, the player, the overlay and the
// minimap (1); the same with the minimap switched off (0), and with the minimap never
// refreshing its list of soldiers (2).
void GameSceneFrame(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    EnterGameScene(engine);
    if (auto* map = engine::SceneObject::FindFirst<game::MiniMap>()) {
        if (state.range(0) == 0) map->SetEnabled(false);
        if (state.range(0) == 2) map->refreshInterval = 1e9f;
    }
    for (auto _ : state) engine.RunFrame(kFrame);
}
BENCHMARK(GameSceneFrame)->ArgName("minimap")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The minimap's own step with a full set of 24 soldiers nearby.
void MiniMapStep(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    EnterGameScene(engine);
    auto* map = engine::SceneObject::FindFirst<game::MiniMap>();
    for (int i = 0; i < 24; ++i) {
        engine::SceneObject& soldier = engine::SceneObject::Create("Soldier");
        soldier.tag = "Enemy";
        soldier.GetTransform().SetPosition({static_cast<float>(i % 6) * 5.0f, 0.0f, static_cast<float>(i / 6) * 5.0f});
    }
    engine.RunFrame(kFrame);
    for (auto _ : state) engine.RunFrame(kFrame);
    state.counters["markers"] = map ? map->ShownMarkers() : 0;
}
BENCHMARK(MiniMapStep)->Unit(benchmark::kMicrosecond);

// Laying out the main menu (top bar, title, eight buttons) into the draw list.
void MainMenuLayout(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    engine.Loader().LoadNow("Menu");
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    size_t quads = 0;
    for (auto _ : state) quads = engine::UiSystem::Build(1280, 720).quads.size();
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(MainMenuLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
