// Navigation costs: building the mesh of a 100 x 100 m floor with box obstacles, one
// path query across it, and a frame of 200 agents walking over it to random places.

#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation_agent.h"
#include "engine/navigation/navigation.h"
#include "platform/engine.h"

namespace {

using engine::NavMesh;
using engine::NavMeshSource;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kHalfFloor = 50.0f;

void AppendQuad(NavMeshSource& s, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const int base = static_cast<int>(s.vertices.size());
    s.vertices.insert(s.vertices.end(), {a, b, c, d});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

NavMeshSource BoxSource(Vec3 center, Vec3 size) {
    const Vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return center + Vec3(x * h.x, y * h.y, z * h.z); };
    NavMeshSource s;
    AppendQuad(s, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));
    AppendQuad(s, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1));
    AppendQuad(s, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1));
    AppendQuad(s, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1));
    AppendQuad(s, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1));
    AppendQuad(s, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));
    s.convexSolid = true;
    return s;
}

// The floor and 60 crates and walls scattered over it (the same layout every run).
std::vector<NavMeshSource> Yard() {
    std::vector<NavMeshSource> sources{BoxSource({0, -0.5f, 0}, {2 * kHalfFloor, 1, 2 * kHalfFloor})};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-kHalfFloor + 5, kHalfFloor - 5), length(1, 8);
    for (int i = 0; i < 60; ++i) {
        const bool alongX = i % 2 == 0;
        const Vec3 size = alongX ? Vec3(length(random), 2, 1) : Vec3(1.5f, 2, length(random));
        sources.push_back(BoxSource({place(random), 1, place(random)}, size));
    }
    return sources;
}

void BuildYardMesh(benchmark::State& state) {
    const std::vector<NavMeshSource> sources = Yard();
    int polygons = 0;
    for (auto _ : state) {
        auto built = NavMesh::Build(sources);
        if (!built) state.SkipWithError(built.ErrorText().c_str());
        else polygons = built->PolygonCount();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BuildYardMesh)->Unit(benchmark::kMillisecond);

void PathAcrossTheYard(benchmark::State& state) {
    auto built = NavMesh::Build(Yard());
    if (!built) {
        state.SkipWithError(built.ErrorText().c_str());
        return;
    }
    const engine::NavMeshLocation from = built->Locate({-45, 0, -45}), to = built->Locate({45, 0, 45});
    size_t corners = 0;
    for (auto _ : state) {
        engine::NavPath path = built->FindPath(from, to);
        corners = path.corners.size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(PathAcrossTheYard)->Unit(benchmark::kMicrosecond);

// Sends its agent somewhere new whenever it has arrived.
class Wanderer : public engine::Behaviour {
public:
    std::mt19937* random = nullptr;

protected:
    void OnFrame() override {
        engine::NavigationAgent* agent = GetComponent<engine::NavigationAgent>();
        if (agent->HasPath()) return;
        std::uniform_real_distribution<float> place(-kHalfFloor + 2, kHalfFloor - 2);
        agent->SetDestination({place(*random), 0, place(*random)});
    }
};
ENGINE_REGISTER(Wanderer, engine::Behaviour) {}

void FrameOfWalkingAgents(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    auto built = NavMesh::Build(Yard());
    if (!built) {
        state.SkipWithError(built.ErrorText().c_str());
        return;
    }
    engine::Navigation::SetMesh(std::move(built.Value()));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-kHalfFloor + 2, kHalfFloor - 2);
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject& object = engine::SceneObject::Create("Agent");
        object.GetTransform().SetPosition({place(random), 0, place(random)});
        object.AddComponent<engine::NavigationAgent>();
        object.AddComponent<Wanderer>().random = &random;
    }
    for (int i = 0; i < 60; ++i) engine.RunFrame(kFrame);  // everyone under way
    for (auto _ : state) engine.RunFrame(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOfWalkingAgents)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
