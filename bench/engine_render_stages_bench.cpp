// The renderer's CPU stages, headless, on a scene of 2,000 boxes and spheres (one in
// four, as soldiers' heads and sandbags) of four colours in a 100 m square on a 260 m
// terrain of 5 × 5 chunks (each drawn in blocks by layer), with 8 lamps and a sun, seen
// by one camera that sees three quarters of them, at 1280x720: gathering the draws from
// the per-type lists, culling them for the camera (layer, frustum, draw distance, size
// on screen, shader variant, the round meshes' levels, the chunks' parts and lamps in
// reach) and sorting them into drawing order. Submitting and rasterising is RenderFrame1280x720.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/lights/light.h"
#include "engine/render/camera.h"
#include "engine/render/draw_queue.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_scene.h"
#include "engine/terrain/terrain.h"
#include "platform/engine.h"

namespace {

constexpr int kSide = 45;  // 45 × 45 ≈ 2,000 boxes

struct StageScene {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    engine::Camera* camera = nullptr;
    engine::RenderScene scene;

    StageScene() {
        using engine::SceneObject;
        engine::Log::SetStderrEnabled(false);
        SceneObject& eye = SceneObject::Create("Eye");
        eye.GetTransform().SetPosition({0, 2, -50});
        camera = &eye.AddComponent<engine::Camera>();
        camera->farClip = 200;
        SceneObject::Create("Sun").AddComponent<engine::Light>().type = engine::LightType::Directional;
        for (int i = 0; i < 8; ++i) {
            SceneObject& lamp = SceneObject::Create("Lamp");
            lamp.GetTransform().SetPosition({-40.0f + 11.0f * static_cast<float>(i), 3, 0});
            lamp.AddComponent<engine::Light>().range = 12;
        }
        SceneObject& ground = SceneObject::Create("Ground");
        ground.SetActive(false);
        engine::Terrain& terrain = ground.AddComponent<engine::Terrain>();
        terrain.size = 260;
        terrain.resolution = 131;
        terrain.chunks = 5;
        ground.SetActive(true);
        const auto box = engine::BuiltinMesh("Box");
        const auto sphere = engine::BuiltinMesh("Sphere");
        const engine::Color colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z) {
                SceneObject& crate = SceneObject::Create("Box");
                crate.GetTransform().SetPosition(
                    {-50.0f + 100.0f * static_cast<float>(x) / kSide, 0.5f, -50.0f + 100.0f * static_cast<float>(z) / kSide});
                crate.AddComponent<engine::MeshFilter>().SetSharedMesh((x + 2 * z) % 4 == 0 ? sphere : box);
                crate.AddComponent<engine::MeshRenderer>().SetColor(colors[(x + z) % 4]);
            }
        engine->RunFrame(1.0 / 60.0);
        scene.Gather();
    }
    engine::Mat4 ViewProjection() const { return camera->ProjectionMatrix(16.0f / 9.0f) * camera->ViewMatrix(); }
    /// As the renderer measures sizes on screen for a window 720 pixels high.
    float PixelScale() const { return 360.0f / std::tan(glm::radians(camera->fieldOfView) * 0.5f); }
};

void GatherDraws(benchmark::State& state) {
    StageScene stage;
    for (auto _ : state) {
        stage.scene.Gather();
        benchmark::DoNotOptimize(stage.scene.Meshes().data());
    }
    state.counters["meshes"] = static_cast<double>(stage.scene.Meshes().size());
}
BENCHMARK(GatherDraws)->Unit(benchmark::kMicrosecond);

void CullDraws(benchmark::State& state) {
    StageScene stage;
    engine::DrawQueue queue;
    queue.SetPixelScale(stage.PixelScale());
    const engine::Mat4 viewProjection = stage.ViewProjection();
    const engine::Vec3 eye = stage.camera->GetTransform().Position();
    for (auto _ : state) {
        queue.Cull(stage.scene, *stage.camera, viewProjection, eye, true);
        benchmark::DoNotOptimize(queue.Opaque().data());
    }
    state.counters["kept"] = static_cast<double>(queue.Opaque().size());
    state.counters["lamps"] = static_cast<double>(queue.Lights().size());
}
BENCHMARK(CullDraws)->Unit(benchmark::kMicrosecond);

void SortDraws(benchmark::State& state) {
    StageScene stage;
    engine::DrawQueue queue;
    queue.SetPixelScale(stage.PixelScale());
    const engine::Mat4 viewProjection = stage.ViewProjection();
    const engine::Vec3 eye = stage.camera->GetTransform().Position();
    for (auto _ : state) {
        state.PauseTiming();
        queue.Cull(stage.scene, *stage.camera, viewProjection, eye, true);
        state.ResumeTiming();
        queue.Sort();
        benchmark::DoNotOptimize(queue.Opaque().data());
    }
    state.counters["sorted"] = static_cast<double>(queue.Opaque().size());
}
BENCHMARK(SortDraws)->Unit(benchmark::kMicrosecond);

}  // namespace
