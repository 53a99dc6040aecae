// What the per-frame path pays for a large scene: a frame of behaviours where one
// object is switched on or off every frame, gathering what to draw from a scene of
// many objects of which few draw, and finding the main camera in such a scene.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_scene.h"
#include "platform/engine.h"

namespace {

class Ticking : public engine::Behaviour {
protected:
    void OnFrame() override {}
};

ENGINE_REGISTER(Ticking, engine::Behaviour) {}

constexpr double kFrame = 1.0 / 60.0;

void FrameWithOneSetActive(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < state.range(0); ++i) {
        objects.push_back(&engine::SceneObject::Create("Ticking"));
        objects.back()->AddComponent<Ticking>();
    }
    engine.RunFrame(kFrame);
    // Off in one frame, back on in the next, then the next object (spread over the list,
    // not only its end): one SetActive a frame, at most one object off.
    size_t next = 0;
    for (auto _ : state) {
        engine::SceneObject& toggled = *objects[next];
        const bool on = !toggled.ActiveSelf();
        toggled.SetActive(on);
        if (on) next = (next + 7919) % objects.size();
        engine.RunFrame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithOneSetActive)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 10,000 objects in trees of 20, one in 20 drawing a box.
void BuildSparselyDrawnScene(int objects, int drawn) {
    const int stride = objects / drawn;
    engine::SceneObject* group = nullptr;
    for (int i = 0; i < objects; ++i) {
        if (i % 20 == 0) group = &engine::SceneObject::Create("Group");
        engine::SceneObject& object = engine::SceneObject::Create("Object", group);
        object.GetTransform().SetLocalPosition({float(i % 100), 0.0f, float(i / 100)});
        if (i % stride == 0) {
            object.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Box"));
            object.AddComponent<engine::MeshRenderer>();
        }
    }
    engine::SceneObject& eye = engine::SceneObject::Create("Eye");
    eye.tag = "MainCamera";
    eye.AddComponent<engine::Camera>();
}

void GatherDrawsFromLargeScene(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    BuildSparselyDrawnScene(static_cast<int>(state.range(0)), 500);
    engine.RunFrame(kFrame);
    engine::RenderScene scene;
    for (auto _ : state) {
        scene.Gather();
        benchmark::DoNotOptimize(scene.Meshes().data());
    }
    state.counters["meshes"] = static_cast<double>(scene.Meshes().size());
}
BENCHMARK(GatherDrawsFromLargeScene)->Arg(10000)->Unit(benchmark::kMicrosecond);

void MainCameraInLargeScene(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    BuildSparselyDrawnScene(static_cast<int>(state.range(0)), 500);
    engine.RunFrame(kFrame);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Camera::Main());
}
BENCHMARK(MainCameraInLargeScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

}  // namespace
