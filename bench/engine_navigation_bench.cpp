// Navigation costs: building the mesh of a 100 x 100 m floor with box obstacles, and of
// ground as large as a game scene's in tiles of several sizes; one path query across the
// floor, and a frame of 200 agents walking over it to random places.

#include <benchmark/benchmark.h>

#include <cmath>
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

// Generates triangle geometry, builds navigation meshes from it and times the builds, a path query
// and frames of walking agents. Boxes come from BoxSource; Yard scatters them over a flat floor,
// which the path and agent benchmarks reuse, while Field stands them on a height grid for the
// tiled builds. Both layouts draw from fixed seeds, and setup stays outside the timed loops.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kHalfFloor = 50.0f;

// Corners go round the edge in order; the quad is cut along a-c into abc and acd. Indices start at
// the current vertex count, so a third quad in the same source uses 8 to 11.
void AppendQuad(NavMeshSource& s, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const int base = static_cast<int>(s.vertices.size());
    s.vertices.insert(s.vertices.end(), {a, b, c, d});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Every face lists its corners so that (b - a) x (c - a) points out of the box, for the top +y.
// Keep that winding when editing a face. Faces share no vertices, which gives 24 vertices and 36
// indices.
NavMeshSource BoxSource(Vec3 center, Vec3 size) {
    const Vec3 h = size * 0.5f;
    // Turns corner signs into a position: for the yard's floor, centre y -0.5 and height 1, p(-1,
    // 1, -1) is (-50, 0, -50), so the walking surface lies at y = 0.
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
        // Even boxes are 1 to 8 m long in x and 1 m thick; odd ones are 1.5 m wide and 1 to 8 m
        // long in z.
        const bool alongX = i % 2 == 0;
        const Vec3 size = alongX ? Vec3(length(random), 2, 1) : Vec3(1.5f, 2, length(random));
        // The length is drawn before x and z. Changing the order or number of draws moves the
        // boxes and makes new figures incomparable with old ones.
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

// Rolling ground of 260 m a side in a 131 x 131 grid (as a game scene's terrain), with
// 150 crates and walls standing on it.
std::vector<NavMeshSource> Field() {
    constexpr int kSide = 131;
    // 131 points a side make 130 gaps, so the spacing is 260 / 130 = 2 m and the grid runs from
    // -130 to 130.
    constexpr float kSize = 260.0f, kSpacing = kSize / (kSide - 1);
    auto height = [](float x, float z) { return 2.5f * std::sin(x / 17.0f) * std::cos(z / 23.0f); };
    NavMeshSource ground;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const float x = -kSize / 2 + kSpacing * static_cast<float>(i), z = -kSize / 2 + kSpacing * static_cast<float>(j);
            ground.vertices.emplace_back(x, height(x, z), z);
        }
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            // a is the cell's corner at least x and z, b its neighbour in x, c in z: the first
            // cell has 0, 1, 131 and 132. Both triangles wind so that their normals point up, as
            // on the boxes' tops.
            const int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
            ground.indices.insert(ground.indices.end(), {a, c, b, b, c, d});
        }
    std::vector<NavMeshSource> sources{std::move(ground)};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-kSize / 2 + 10, kSize / 2 - 10), length(1, 8);
    for (int i = 0; i < 150; ++i) {
        const float x = place(random), z = place(random);
        const Vec3 size = i % 2 == 0 ? Vec3(length(random), 2, 1) : Vec3(1.5f, 2, length(random));
        // The centre is 0.5 m above the ground and the box 2 m high, so its base sits 0.5 m below
        // the ground at that point, which helps to keep the ends from hanging free on a slope.
        sources.push_back(BoxSource({x, height(x, z) + 0.5f, z}, size));
    }
    return sources;
}

// Argument: cells a tile side (0: one tile over everything).
void BuildFieldMesh(benchmark::State& state) {
    const std::vector<NavMeshSource> sources = Field();
    engine::NavMeshSettings settings;
    settings.tileCells = static_cast<int>(state.range(0));
    int polygons = 0, tiles = 0;
    for (auto _ : state) {
        auto built = NavMesh::Build(sources, settings);
        if (!built) {
            state.SkipWithError(built.ErrorText().c_str());
            break;
        }
        polygons = built->PolygonCount();
        tiles = built->TileCount();
    }
    state.counters["polygons"] = polygons;
    state.counters["tiles"] = tiles;
}
BENCHMARK(BuildFieldMesh)->Arg(0)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

void PathAcrossTheYard(benchmark::State& state) {
    auto built = NavMesh::Build(Yard());
    if (!built) {
        state.SkipWithError(built.ErrorText().c_str());
        return;
    }
    // Both ends are located once, outside the loop, so the figure is the path search alone. They
    // lie near opposite corners, about 127 m apart in a straight line.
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
    // Borrowed from the benchmark and shared by all the wanderers; it must be set before the first
    // frame.
    std::mt19937* random = nullptr;

protected:
    void OnFrame() override {
        engine::NavigationAgent* agent = GetComponent<engine::NavigationAgent>();
        // An agent under way is left alone, so a frame asks for new paths just for the agents that
        // have none.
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
    // One simulated second, untimed, so the burst of first path requests is not in the figure.
    for (int i = 0; i < 60; ++i) engine.RunFrame(kFrame);  // everyone under way
    for (auto _ : state) engine.RunFrame(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOfWalkingAgents)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
