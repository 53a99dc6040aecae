// Cost of drawing a frame at 1280×720 on OpenGL ES under SDL's offscreen driver with
// Mesa's software rasteriser on two threads (LP_NUM_THREADS=2): 500 lit boxes on a
// floor, a sun, 5 point lights, 200 particles, fog. Reports the meshes drawn, the
// draw calls and the C++ allocations per frame (none expected once warm).
// FPS_RENDER_BENCH_SHOT=/path.png saves the benchmark's picture once.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "platform/engine.h"
#include "offscreen_window.h"

// Counts C++ allocations, so the benchmark shows whether a steady frame allocates.
namespace {
// Replaces the program's global new and delete to count allocations, and times a renderer on a
// crowded scene, on bare sky, and hooked into a whole engine frame. BenchScene does the shared
// setup and one warm-up frame; when setup fails it leaves its renderer null and the reason in
// whyNot, which the benchmarks test before going on. They read the allocation count before and
// after the timed loop, and Report turns the difference into a per-frame figure.
std::atomic<long> g_allocations{0};
}  // namespace

// Applies to the whole program: C++ allocations on any thread count, and so do arrays, since the
// default array form calls this one. Direct malloc calls and over-aligned new do not.
void* operator new(std::size_t size) {
    // Relaxed order is enough: the count guards no other data.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The replacement new above takes its memory from malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call this sized form for the same memory, so it has to end in free as well.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct BenchScene {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Renderer> renderer;
    std::string whyNot;

    // With populated false the scene is a single camera. An early return leaves renderer and
    // engine null.
    explicit BenchScene(bool populated = true) {
        engine::Log::SetStderrEnabled(false);
        // Two rasteriser threads: the weakest target the game aims at.
        window = test::OpenOffscreenWindow({.width = 1280, .height = 720, .rasteriserThreads = 2}, whyNot);
        if (!window) return;
        auto made = engine::Renderer::Create(*window);
        if (!made) {
            whyNot = made.ErrorText();
            return;
        }
        renderer = std::move(made.Value());
        // Build creates its objects through static calls that take no engine, so the engine is
        // constructed first.
        engine = std::make_unique<engine::Engine>();
        if (populated) Build();
        else engine::SceneObject::Create("Eye").AddComponent<engine::Camera>();
        engine->RunFrame(kFrame);  // start steps, first uploads
        renderer->Render();
        // Waits for the warm-up picture, so that its rasterising does not run into the first timed
        // iteration.
        glFinish();
    }
    // The renderer goes while its window still exists. Spelling the order out keeps it independent
    // of how the members are declared.
    ~BenchScene() {
        renderer.reset();
        engine.reset();
        window.reset();
    }

    void Build() {
        using engine::SceneObject;
        using engine::Vec3;
        SceneObject& eye = SceneObject::Create("Eye");
        eye.tag = "MainCamera";
        eye.GetTransform().SetPosition({0, 34, -14});
        eye.GetTransform().SetEulerAngles({55, 0, 0});
        eye.AddComponent<engine::Camera>().farClip = 200;

        auto& look = SceneObject::Create("Look").AddComponent<engine::RenderSettings>();
        look.fog = true;
        // The boxes lie roughly 36 to 66 m from the eye, inside the fog's range of 30 to 90.
        look.fogStart = 30;
        look.fogEnd = 90;

        SceneObject& sun = SceneObject::Create("Sun");
        sun.GetTransform().SetEulerAngles({50, 30, 0});
        auto& sunLight = sun.AddComponent<engine::Light>();
        sunLight.type = engine::LightType::Directional;
        sunLight.intensity = 0.6f;

        SceneObject& floor = SceneObject::Create("Floor");
        floor.GetTransform().SetLocalScale({6, 1, 6});
        floor.GetTransform().SetPosition({0, 0, 18});
        floor.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Plane"));
        floor.AddComponent<engine::MeshRenderer>().SetColor({0.5f, 0.5f, 0.5f, 1});

        // One mesh shared by all 500 boxes, which differ in transform and colour.
        const auto box = engine::BuiltinMesh("Box");
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 25; ++column) {
                SceneObject& crate = SceneObject::Create("Box");
                crate.GetTransform().SetPosition({-24.0f + 2.0f * static_cast<float>(column), 0.5f,
                                                  2.0f * static_cast<float>(row)});
                // The yaw steps by 7 degrees from box to box and wraps at 90: row 1, column 0 is
                // box 25, and 175 % 90 gives 85.
                crate.GetTransform().SetEulerAngles({0, static_cast<float>((row * 25 + column) * 7 % 90), 0});
                crate.AddComponent<engine::MeshFilter>().SetSharedMesh(box);
                // Red grows with the column, from 0.3 to 0.972, and blue with the row, so no two
                // boxes have the same colour.
                crate.AddComponent<engine::MeshRenderer>().SetColor(
                    {0.3f + 0.7f * static_cast<float>(column) / 25.0f, 0.4f, 0.3f + 0.7f * static_cast<float>(row) / 20.0f, 1});
            }

        const engine::Color colors[5] = {{1, 0.3f, 0.2f, 1}, {0.2f, 1, 0.3f, 1}, {0.3f, 0.4f, 1, 1}, {1, 1, 0.4f, 1},
                                         {1, 0.4f, 1, 1}};
        for (int i = 0; i < 5; ++i) {
            SceneObject& lamp = SceneObject::Create("Lamp");
            // The lamps stand 10 m apart in x, from -20 to 20, with z going 8, 13, 18, 8, 13.
            lamp.GetTransform().SetPosition({-20.0f + 10.0f * static_cast<float>(i), 3, 8.0f + 5.0f * static_cast<float>(i % 3)});
            auto& light = lamp.AddComponent<engine::Light>();
            light.color = colors[i];
            light.range = 14;
            light.intensity = 2;
        }

        SceneObject& sparks = SceneObject::Create("Sparks");
        sparks.GetTransform().SetPosition({0, 4, 18});
        auto& system = sparks.AddComponent<engine::ParticleSystem>();
        // The particles are to come from the single Emit below, not from the system playing by
        // itself.
        system.playOnCreate = false;
        system.shape = engine::ParticleShape::Sphere;
        system.shapeRadius = 6;
        system.startSpeed = 0.2f;
        // Far longer than any run, so the burst does not die out and the particle load stays the
        // same from frame to frame.
        system.startLifetime = 1e6f;
        system.startSize = 0.5f;
        system.startColor = {1, 0.7f, 0.3f, 1};
        system.maxParticles = 200;
        // Comes after the settings above, so the burst is made with them; it fills the cap of 200
        // exactly.
        system.Emit(200);
        sparks.AddComponent<engine::ParticleRenderer>().blend = engine::ParticleBlend::Additive;
    }
};

// The mesh, particle and draw call counters describe the last frame, while allocations is the
// total over the loop and is averaged: 300 over 100 iterations shows as 3.
void Report(benchmark::State& state, const BenchScene& scene, long allocations) {
    const auto& stats = scene.renderer->LastFrame();
    state.counters["meshes"] = stats.meshesDrawn;
    state.counters["particles"] = stats.particlesDrawn;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["allocsPerFrame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

/// The renderer's work alone: gathering, drawing and waiting for the rasteriser.
void RenderFrame1280x720(benchmark::State& state) {
    BenchScene scene;
    if (!scene.renderer) {
        state.SkipWithError(("no GL context: " + scene.whyNot).c_str());
        return;
    }
    // Read after the scene is built and warmed, so setup does not count.
    const long before = g_allocations.load();
    for (auto _ : state) {
        scene.renderer->Render();
        // GL calls may return before the drawing is done; without this wait the time would miss
        // part of the rasteriser's work.
        glFinish();
    }
    // The difference is worked out before Report is entered, so allocations made while adding
    // counters stay out of it.
    Report(state, scene, g_allocations.load() - before);
    // Saved after the loop and the report, so the picture affects neither time nor counts.
    if (const char* shot = std::getenv("FPS_RENDER_BENCH_SHOT")) {
        if (engine::Status saved = scene.renderer->SaveScreenshot(shot); !saved)
            state.SkipWithError(saved.ErrorText().c_str());
    }
}
BENCHMARK(RenderFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

/// For scale: a camera over the sky and nothing else (clear, sky, present cost).
void SkyOnlyFrame1280x720(benchmark::State& state) {
    BenchScene scene(false);
    if (!scene.renderer) {
        state.SkipWithError(("no GL context: " + scene.whyNot).c_str());
        return;
    }
    const long before = g_allocations.load();
    for (auto _ : state) {
        scene.renderer->Render();
        glFinish();
    }
    Report(state, scene, g_allocations.load() - before);
}
BENCHMARK(SkyOnlyFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A whole engine frame with the renderer hooked in (particles simulate, the frame
/// is presented).
void EngineFrameWithRenderer1280x720(benchmark::State& state) {
    BenchScene scene;
    if (!scene.renderer) {
        state.SkipWithError(("no GL context: " + scene.whyNot).c_str());
        return;
    }
    scene.renderer->Attach(*scene.engine);
    // The first frame with the renderer attached is left untimed and uncounted.
    scene.engine->RunFrame(kFrame);
    const long before = g_allocations.load();
    for (auto _ : state) {
        scene.engine->RunFrame(kFrame);
        glFinish();
    }
    Report(state, scene, g_allocations.load() - before);
    // Unhooked while both are alive; the scene's destructor then drops the renderer before the
    // engine.
    scene.renderer->Detach();
}
BENCHMARK(EngineFrameWithRenderer1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
