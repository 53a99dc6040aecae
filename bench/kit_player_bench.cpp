// Per-frame cost of the kit's player headless: a world of crates on a floor, and the
// player walking and turning (keys held, mouse moving) with its controller, camera
// (aim ray, look), head bob and HUD. The same world without the player gives the
// baseline; the difference is what the player costs each frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::unique_ptr<engine::Engine> World() {
    engine::Log::SetStderrEnabled(false);
    engine::EngineSettings settings;
    settings.assetDirectory = FPS_ASSET_DIR;
    auto engine = std::make_unique<engine::Engine>(settings);
    engine::SceneObject& floor = engine::SceneObject::Create("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < 100; ++i) {
        engine::SceneObject& crate = engine::SceneObject::Create("Crate");
        crate.GetTransform().SetPosition({float(i % 10) * 12.0f - 60.0f, 1.0f, float(i / 10) * 12.0f - 60.0f});
        crate.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
    }
    return engine;
}

void AddPlayer() {
    engine::SceneObject& body = engine::SceneObject::Create("Player");
    body.GetTransform().SetPosition({3, 0, 3});
    body.AddComponent<engine::CharacterController>().radius = 0.4f;
    body.AddComponent<engine::CapsuleCollider>().radius = 0.4f;
    body.AddComponent<kit::Health>();
    body.AddComponent<kit::PlayerCharacter>();
    engine::SceneObject& eyes = engine::SceneObject::Create("Camera", &body);
    eyes.tag = "MainCamera";
    eyes.AddComponent<engine::Camera>();
    eyes.AddComponent<kit::PlayerCamera>();
    body.AddComponent<kit::FirstPersonController>();
    body.AddComponent<kit::HeadBob>();
    engine::SceneObject& hud = engine::SceneObject::Create("HUD");
    hud.AddComponent<engine::Canvas>();
    hud.AddComponent<kit::Hud>();
}

void Run(benchmark::State& state, bool withPlayer) {
    auto engine = World();
    kit::KitInput::Reset();
    if (withPlayer) AddPlayer();
    engine::Input::KeyEvent(engine::Key::W, true);
    engine->RunFrame(kFrame);
    for (auto _ : state) {
        engine::Input::MouseMotionEvent({3.0f, 0.0f});  // walks in a circle
        engine->RunFrame(kFrame);
    }
    engine::Input::Reset();
}

void FrameWithoutPlayer(benchmark::State& state) { Run(state, false); }
void FrameWithPlayerWalking(benchmark::State& state) { Run(state, true); }

BENCHMARK(FrameWithoutPlayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameWithPlayerWalking)->Unit(benchmark::kMicrosecond);

}  // namespace
