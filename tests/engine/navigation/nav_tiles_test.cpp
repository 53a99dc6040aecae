// Meshes built in tiles: paths, moves, rays and agents cross the seams between tiles as
// they would cross a mesh of one tile, and a changed piece of geometry rebuilds only the
// tiles it reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_agent.h"
#include "engine/physics/collider.h"
#include "nav_sources.h"
#include "stage.h"

using engine::NavMesh;
using engine::NavMeshHit;
using engine::NavMeshSettings;
using engine::NavMeshSource;
using engine::NavPath;
using engine::NavPathStatus;
using engine::Vec3;
using test::BoxSource;

namespace {

// 8 m tiles over a 30 m floor that starts at x, z = -15: seams at -7, 1 and 9 both ways.
constexpr int kTileCells = 32;

NavMeshSettings Tiles(int cells) {
    NavMeshSettings settings;
    settings.tileCells = cells;
    return settings;
}

struct Obstacle {
    Vec3 center, size;
};
// A wall across the seam x = 1 whose side lies on the seam z = 1 once the agent's radius
// is taken off, a crate astride the seam x = 1, one on the corner of four tiles.
const Obstacle kWall{{0, 1, 0}, {10, 2, 1}};
const Obstacle kSeamCrate{{1, 1, 5}, {2, 2, 2}};
const Obstacle kCornerCrate{{9, 1, -7}, {3, 2, 3}};

std::vector<NavMeshSource> Yard(Vec3 seamCrateAt = kSeamCrate.center) {
    return {BoxSource({0, -0.5f, 0}, {30, 1, 30}), BoxSource(kWall.center, kWall.size),
            BoxSource(seamCrateAt, kSeamCrate.size), BoxSource(kCornerCrate.center, kCornerCrate.size)};
}

bool Inside(Vec3 p, const Obstacle& o, float margin) {
    return std::abs(p.x - o.center.x) < o.size.x * 0.5f + margin && std::abs(p.z - o.center.z) < o.size.z * 0.5f + margin;
}

bool PathCrosses(const NavPath& path, const Obstacle& o) {
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (float t = 0.0f; t <= 1.0f; t += 0.01f)
            if (Inside(glm::mix(path.corners[i - 1], path.corners[i], t), o, 0.25f)) return true;
    return false;
}

TEST(NavMeshTilesTest, PathsAcrossSeamsAreAsShortAsOnOneTile) {
    auto builtWhole = NavMesh::Build(Yard(), Tiles(0)), builtTiled = NavMesh::Build(Yard(), Tiles(kTileCells));
    ASSERT_TRUE(builtWhole.Ok()) << builtWhole.ErrorText();
    ASSERT_TRUE(builtTiled.Ok()) << builtTiled.ErrorText();
    const NavMesh &whole = *builtWhole, &tiled = *builtTiled;
    EXPECT_EQ(whole.TileCount(), 1);
    EXPECT_EQ(tiled.TileCount(), 16);
    const struct {
        const char* what;
        Vec3 from, to;
        bool straight;
    } cases[] = {
        {"diagonally over many seams, round the wall", {-12, 0, -12}, {12, 0, 13}, false},
        {"along the seam x = 1", {1, 0, -12}, {1, 0, -2}, true},
        {"along the seam z = 1, by the wall's side", {-4, 0, 1.2f}, {4, 0, 1.2f}, true},
        {"round the crate on a seam, by its nearer side", {0.4f, 0, 2.5f}, {0.4f, 0, 8}, false},
        {"round the crate on a corner of four tiles", {6, 0, -10}, {12, 0, -4}, false},
        {"through the corner of four tiles", {-9, 0, -9}, {-5, 0, -5}, true},
        // Guards against a corridor round a tile's corner where the way is open.
        {"to a point on the seam x = -7", {-9, 0, -1}, {-7, 0, 3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NavPath one = whole.FindPath(c.from, c.to), many = tiled.FindPath(c.from, c.to);
        ASSERT_EQ(one.status, NavPathStatus::Complete);
        ASSERT_EQ(many.status, NavPathStatus::Complete);
        EXPECT_NEAR(many.Length(), one.Length(), 0.01f * one.Length() + 0.05f);
        EXPECT_NEAR(glm::distance(many.corners.front(), c.from), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(many.corners.back(), c.to), 0.0f, 1e-3f);
        // Straight on one tile, straight over the seams: no corner where a way runs through
        // a tile's corner, and none off the line by more than a fifth of a cell (the edge by
        // the wall lies on the seam's cell line on one side, a cell further on the other).
        if (c.straight) {
            EXPECT_EQ(one.corners.size(), 2u);
            for (const Vec3 corner : many.corners)
                EXPECT_LT(glm::length(glm::cross(corner - c.from, glm::normalize(c.to - c.from))), 0.06f) << corner.x;
        }
        for (const Obstacle& o : {kWall, kSeamCrate, kCornerCrate}) EXPECT_FALSE(PathCrosses(many, o));
    }
}

TEST(NavMeshTilesTest, PointsRaysAndMovesWorkOnAndAcrossSeams) {
    auto built = NavMesh::Build(Yard(), Tiles(kTileCells));
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    const NavMesh& tiled = *built;
    for (const Vec3 onSeam : {Vec3(1, 0.5f, -10), Vec3(-7, 0.5f, -7), Vec3(9, 0.5f, 12), Vec3(-12, 0.5f, 1)}) {
        SCOPED_TRACE(onSeam.x * 100 + onSeam.z);
        const engine::NavMeshLocation at = tiled.Locate(onSeam);
        ASSERT_TRUE(at.Valid());
        EXPECT_NEAR(glm::distance(at.position, Vec3(onSeam.x, 0, onSeam.z)), 0.0f, 0.01f);
    }

    NavMeshHit hit;
    EXPECT_FALSE(tiled.Raycast({-12, 0, -12}, {12, 0, -11}, hit)) << "stopped at " << hit.position.x;
    // The crate astride the seam stops a ray along the seam at its side, less the agent's radius.
    ASSERT_TRUE(tiled.Raycast({1, 0, 2.5f}, {1, 0, 8}, hit));
    EXPECT_NEAR(hit.position.z, 3.5f, 0.3f);

    const engine::NavMeshLocation start = tiled.Locate({-7.5f, 0, -10});
    const engine::NavMeshLocation moved = tiled.MoveAlongSurface(start, {-6, 0, -10});
    EXPECT_NEAR(glm::distance(moved.position, Vec3(-6, 0, -10)), 0.0f, 1e-3f);
}

TEST(NavMeshTilesTest, UpdateRebuildsOnlyTheTilesWhoseGeometryChanged) {
    auto built = NavMesh::Build(Yard(), Tiles(kTileCells));
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    NavMesh& tiled = *built;
    const Vec3 far(12, 0, 12);
    const uint32_t farPolygon = tiled.Locate(far).polygon;
    // Guards against a digest that differs though nothing changed.
    auto same = tiled.Update(Yard());
    ASSERT_TRUE(same.Ok()) << same.ErrorText();
    EXPECT_EQ(same.Value(), 0);

    // The crate moves off the seam to the far side of the yard.
    const Vec3 movedTo(-11, 1, -3);
    auto updated = tiled.Update(Yard(movedTo));
    ASSERT_TRUE(updated.Ok()) << updated.ErrorText();
    EXPECT_GE(updated.Value(), 2);
    EXPECT_LE(updated.Value(), 6);
    EXPECT_EQ(tiled.Locate(far).polygon, farPolygon);
    const NavPath freed = tiled.FindPath({1, 0, 2.5f}, {1, 0, 8});
    EXPECT_EQ(freed.corners.size(), 2u);
    auto fresh = NavMesh::Build(Yard(movedTo), Tiles(kTileCells));
    ASSERT_TRUE(fresh.Ok()) << fresh.ErrorText();
    for (const auto& [from, to] : {std::pair{Vec3(-13, 0, -6), Vec3(-9, 0, 0)}, {Vec3(1, 0, 2.5f), Vec3(1, 0, 8)}}) {
        const NavPath a = tiled.FindPath(from, to), b = fresh->FindPath(from, to);
        ASSERT_EQ(a.status, NavPathStatus::Complete);
        EXPECT_NEAR(a.Length(), b.Length(), 1e-3f);
        EXPECT_FALSE(PathCrosses(a, {movedTo, kSeamCrate.size}));
    }
    EXPECT_EQ(tiled.PolygonCount(), fresh->PolygonCount());

    // A crate beyond the floor's edge widens the box: every tile is laid out again.
    std::vector<NavMeshSource> wider = Yard();
    wider.push_back(BoxSource({20, 1, 0}, {4, 2, 4}));
    auto relaid = tiled.Update(wider);
    ASSERT_TRUE(relaid.Ok()) << relaid.ErrorText();
    EXPECT_EQ(tiled.FindPath({12, 0, 0}, {20, 2, 0}).status, NavPathStatus::Partial);
    EXPECT_EQ(tiled.FindPath({-12, 0, -12}, {12, 0, 13}).status, NavPathStatus::Complete);
}

TEST(NavMeshTilesTest, BadTileSizeIsRefused) {
    for (const int cells : {-1, 1, NavMeshSettings::kMinTileCells - 1}) {
        SCOPED_TRACE(cells);
        auto built = NavMesh::Build(Yard(), Tiles(cells));
        ASSERT_FALSE(built.Ok());
        EXPECT_NE(built.ErrorText().find("tileCells must be 0 (one tile) or at least 16 (got " + std::to_string(cells)),
                  std::string::npos)
            << built.ErrorText();
    }
}

// ---- in a scene ----

class TiledSceneTest : public ::testing::Test {
protected:
    TiledSceneTest() { engine::Navigation::SetBuildSettings(Tiles(kTileCells)); }
    engine::SceneObject& Box(const char* name, Vec3 center, Vec3 size) {
        engine::SceneObject& object = stage.Create(name);
        object.GetTransform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().size = size;
        return object;
    }
    void Yard() {
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        Box("Wall", kWall.center, kWall.size);
        crate = &Box("Crate", kSeamCrate.center, kSeamCrate.size);
    }
    test::Stage stage;
    engine::SceneObject* crate = nullptr;
};

TEST_F(TiledSceneTest, AgentWalksStraightOverSeamsWithoutSlowing) {
    Yard();
    engine::SceneObject& object = stage.Create("Agent");
    object.GetTransform().SetPosition({-12, 0, -11});
    engine::NavigationAgent& agent = object.AddComponent<engine::NavigationAgent>();
    ASSERT_TRUE(agent.SetDestination({12, 0, -12}));  // over the seams at x = -7, 1 and 9
    EXPECT_EQ(agent.PathCorners().size(), 2u);
    float slowest = agent.speed, furthestOff = 0.0f;
    for (int frame = 0; frame < 20 * 60 && agent.HasPath(); ++frame) {
        stage.Frames(1);
        const Vec3 at = agent.Position();
        furthestOff = std::max(furthestOff, std::abs(at.z - (-11.0f - (at.x + 12.0f) / 24.0f)));
        // Cruising, between speeding up and braking.
        if (at.x > -9.0f && at.x < 9.0f) slowest = std::min(slowest, glm::length(agent.Velocity()));
    }
    EXPECT_FALSE(agent.HasPath());
    EXPECT_NEAR(glm::distance(agent.Position(), Vec3(12, 0, -12)), 0.0f, 0.01f);
    EXPECT_GT(slowest, agent.speed - 0.05f);
    EXPECT_LT(furthestOff, 0.02f);
}

TEST_F(TiledSceneTest, MovingAStaticCrateRebuildsItsTilesInTheSameMesh) {
    Yard();
    const NavMesh* mesh = engine::Navigation::Mesh();
    ASSERT_NE(mesh, nullptr);
    const uint32_t farPolygon = mesh->Locate({12, 0, 12}).polygon;
    const uint64_t version = engine::Navigation::MeshVersion();
    EXPECT_GT(engine::Navigation::CalculatePath({1, 0, 2.5f}, {1, 0, 8}).corners.size(), 2u);

    crate->GetTransform().SetPosition({-11, 1, -3});
    engine::Navigation::Rebuild();
    EXPECT_GT(engine::Navigation::MeshVersion(), version);
    EXPECT_EQ(engine::Navigation::BuiltMesh(), nullptr);
    ASSERT_EQ(engine::Navigation::Mesh(), mesh);
    EXPECT_EQ(engine::Navigation::BuildCount(), 2);
    EXPECT_EQ(mesh->Locate({12, 0, 12}).polygon, farPolygon);
    EXPECT_EQ(engine::Navigation::CalculatePath({1, 0, 2.5f}, {1, 0, 8}).corners.size(), 2u);
    NavMeshHit hit;
    EXPECT_TRUE(engine::Navigation::Raycast({-11, 0, -6}, {-11, 0, 0}, hit));
}

}  // namespace
