// Navigation meshes built from triangles and from a scene's static colliders, and agents
// walking on them: around walls, braking to a halt, stopping, offsets, scene changes.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation_agent.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/template.h"
#include "engine/terrain/scatter.h"
#include "engine/terrain/stand_on_ground.h"
#include "engine/terrain/terrain.h"
#include "nav_sources.h"
#include "stage.h"
#include "temp_directory.h"

using engine::BoxCollider;
using engine::NavMesh;
using engine::NavigationAgent;
using engine::NavMeshHit;
using engine::NavMeshSource;
using engine::NavPath;
using engine::NavPathStatus;
using engine::Navigation;
using engine::SceneObject;
using engine::Vec3;

namespace {

using test::AppendQuad;
using test::BoxSource;

// The wall spans x from -5 to 5, y from 0 to 2 and z from -0.5 to 0.5, so it stands on the floor's
// top. Expected values further down follow from these numbers: a snapped z of 1.0 is the half
// thickness of 0.5 plus half a metre of clearance for the agent.
const Vec3 kWallCenter{0.0f, 1.0f, 0.0f};
const Vec3 kWallSize{10.0f, 2.0f, 1.0f};

// A 30 m floor whose top is at y = 0, and a wall across the middle.
std::vector<NavMeshSource> FloorAndWall() {
    // The wall's underside coincides with the floor's top at y = 0. Both boxes carry the
    // convexSolid flag that BoxSource sets.
    return {BoxSource({0, -0.5f, 0}, {30, 1, 30}), BoxSource(kWallCenter, kWallSize)};
}

// Works in x and z and ignores height, so a point far above the box counts as inside. The margin
// widens the box on both sides: the wall with margin 0.25 covers |x| < 5.25 and |z| < 0.75. The
// comparison is strict, so a point exactly on the border is outside.
bool InFootprint(Vec3 p, Vec3 center, Vec3 size, float margin) {
    return std::abs(p.x - center.x) < size.x * 0.5f + margin && std::abs(p.z - center.z) < size.z * 0.5f + margin;
}

// Samples points along each segment in steps of a hundredth of its length, so a 10 m segment is
// tested about every 10 cm. The margin is 0 here; a caller that wants clearance passes a larger
// size.
bool PathCrosses(const NavPath& path, Vec3 center, Vec3 size) {
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (float t = 0.0f; t <= 1.0f; t += 0.01f)
            if (InFootprint(glm::mix(path.corners[i - 1], path.corners[i], t), center, size, 0.0f)) return true;
    // A path with no corners or a single one has no segment and lands here too, so callers check
    // the status or the corner count as well.
    return false;
}

// Each row pairs a broken input with the fragment of the message that must name the fault. The
// rows range from malformed index lists to well-formed geometry on which an agent cannot stand.
TEST(NavMeshBuildTest, BadInputIsRefusedSayingWhatIsWrong) {
    const Vec3 nan{std::nanf(""), 0, 0};
    NavMeshSource downward;
    // With a = (0, 0, 0), b = (10, 0, 0) and c = (10, 0, 10), (b - a) x (c - a) is (0, -100, 0),
    // so the quad faces down. It is two triangles, which is the 2 in the expected message.
    AppendQuad(downward, {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10});
    NavMeshSource steep;
    // Here the cross product is (0, 0, -100): an upright face that points neither up nor down, so
    // the slope message must appear instead of the winding one.
    AppendQuad(steep, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0});
    engine::NavMeshSettings zeroCell;
    zeroCell.cellSize = 0.0f;
    struct Case {
        const char* what;
        std::vector<NavMeshSource> sources;
        engine::NavMeshSettings settings;
        const char* expected;
    };
    // A source is written as vertices, indices, convexSolid. Triangles count from 0: in {0, 1, 2,
    // 0, 2, 7} the 7 is the sixth index and so belongs to triangle 1. The 0.6 m box is too narrow
    // because half a metre of clearance from both sides leaves nothing in the middle.
    const Case cases[] = {
        {"indices not in threes", {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, false}}, {}, "index count 2 is not a multiple of 3"},
        {"index out of range", {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 7}, false}}, {},
         "triangle 1 refers to vertex 7, but there are 3 vertices"},
        {"negative index", {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}, false}}, {}, "refers to vertex -1"},
        {"not a number", {{{{0, 0, 0}, nan, {0, 0, 1}}, {0, 1, 2}, false}}, {}, "vertex 1 is not a finite point"},
        {"second source named", {BoxSource({0, 0, 0}, {1, 1, 1}), {{{0, 0, 0}}, {0, 0, 1}, false}}, {},
         "source 1: triangle 0 refers to vertex 1"},
        {"no triangles", {}, {}, "no walkable surface (no triangles)"},
        {"faces wound downwards", {downward}, {}, "2 face down: check their winding"},
        {"walls only", {steep}, {}, "no triangle faces up within 45 degrees"},
        {"too narrow for the agent", {BoxSource({0, 0, 0}, {0.6f, 1, 0.6f})}, {}, "no walkable area is wide enough"},
        {"bad settings", {FloorAndWall()}, zeroCell, "cellSize must be a positive number (got 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto built = NavMesh::Build(c.sources, c.settings);
        // An assertion that fails here ends the whole test, not just this row, because the lines
        // below need an error to read.
        ASSERT_FALSE(built.Ok());
        EXPECT_NE(built.ErrorText().find(c.expected), std::string::npos) << built.ErrorText();
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a prefix test.
        EXPECT_EQ(built.ErrorText().rfind("navigation mesh: ", 0), 0u) << built.ErrorText();
    }
}

TEST(NavMeshBuildTest, PathGoesAroundTheWallNotThroughIt) {
    auto built = NavMesh::Build(FloorAndWall());
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    // The target lies at x = 1, so the +x end of the wall is the nearer one. With half a metre of
    // clearance the way bends near (5.5, -1) and (5.5, 1): about 6.3 + 2 + 5.4 = 13.7 m, against
    // 8.1 m straight through the wall.
    const NavPath path = built->FindPath(Vec3(0, 0, -4), Vec3(1, 0, 4));
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    // Adding 0.5 to the size moves each side out by 0.25, half of the clearance expected of the
    // mesh. That leaves room for an edge that follows the cells and not the exact radius.
    EXPECT_FALSE(PathCrosses(path, kWallCenter, kWallSize + Vec3(0.5f, 0, 0.5f)));
    // Both end points already lie on the floor, so the path must begin and end at them and not at
    // some nearby polygon corner.
    EXPECT_NEAR(glm::distance(path.corners.front(), Vec3(0, 0, -4)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(path.corners.back(), Vec3(1, 0, 4)), 0.0f, 1e-3f);
    // Around the nearer end of the wall: longer than straight through, shorter than the far way.
    EXPECT_GT(path.Length(), 12.0f);
    EXPECT_LT(path.Length(), 16.0f);

    // An island (a crate top) cannot be reached: the path ends at the nearest reachable point.
    std::vector<NavMeshSource> sources = FloorAndWall();
    // The crate's top is at y = 2 and stays wide enough to walk on, so it becomes a piece of mesh
    // of its own with no way up from the floor.
    sources.push_back(BoxSource({8, 1, 8}, {4, 2, 4}));
    auto withCrate = NavMesh::Build(sources);
    ASSERT_TRUE(withCrate.Ok()) << withCrate.ErrorText();
    const NavPath partial = withCrate->FindPath(Vec3(0, 0, -4), Vec3(8, 2, 8));
    EXPECT_EQ(partial.status, NavPathStatus::Partial);
    // The height tells the two surfaces apart: a path that ended on the crate would have y near 2.
    EXPECT_NEAR(partial.corners.back().y, 0.0f, 0.05f);
}

TEST(NavMeshBuildTest, SurfaceLiesOnTheGeometryAtAnyHeight) {
    // Exact on heights that are multiples of the cell height, less than one cell low elsewhere.
    for (const auto& [top, below] : {std::pair{0.0f, 0.0f}, {1.3f, 0.0f}, {-2.75f, 0.0f}, {12.05f, 0.0f}, {1.33f, 0.05f}}) {
        SCOPED_TRACE(top);
        // The box is 1 m thick, so a centre at top - 0.5 puts its upper face exactly at `top`.
        auto built = NavMesh::Build({BoxSource({0, top - 0.5f, 0}, {20, 1, 20})});
        ASSERT_TRUE(built.Ok()) << built.ErrorText();
        // The probes start 1 m above, 0.2 m above and 0.3 m below the surface, so the search has
        // to work in both directions.
        for (const Vec3 probe : {Vec3(0, top + 1, 0), Vec3(3.3f, top + 0.2f, -6.1f), Vec3(-8, top - 0.3f, 8)}) {
            const engine::NavMeshLocation at = built->Locate(probe);
            ASSERT_TRUE(at.Valid());
            // The tolerance is one-sided: the surface may lie up to `below` under the true top but
            // not above it, apart from 5 mm of rounding. For a top of 1.33 the accepted range is
            // 1.275 to 1.335.
            EXPECT_LE(at.position.y, top + 0.005f);
            EXPECT_GE(at.position.y, top - below - 0.005f);
            EXPECT_NEAR(at.position.x, probe.x, 1e-3f);
        }
    }
}

// The steepest slope is 1.2 / 3 = 0.4, about 22 degrees, well within the 45 degree limit. The
// whole ground is therefore walkable, and a probe that finds nothing is a real failure.
float Terrain(float x, float z) { return 1.2f * std::sin(x / 3.0f) * std::cos(z / 4.0f); }

TEST(NavMeshBuildTest, SurfaceFollowsUnevenGround) {
    NavMeshSource ground;
    // 60 cells of 0.5 m cover x and z from -15 to 15. They need 61 x 61 vertices, stored row by
    // row with x running fastest.
    const int cells = 60;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = -15.0f + 0.5f * static_cast<float>(i), z = -15.0f + 0.5f * static_cast<float>(j);
            ground.vertices.emplace_back(x, Terrain(x, z), z);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // The corners of one cell: a and b on row j, c and d on the next. For i = 2, j = 1
            // they are 63, 64, 124 and 125. The orders a, c, b and b, c, d make both triangles
            // face up; swapping two indices would turn a triangle's face down.
            const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            ground.indices.insert(ground.indices.end(), {a, c, b, b, c, d});
        }
    // Tiles cut the ground into polygons along straight seams; the surface stays as close.
    for (const int tileCells : {0, 32, 48, 128}) {
        SCOPED_TRACE(tileCells);
        engine::NavMeshSettings settings;
        settings.tileCells = tileCells;
        auto built = NavMesh::Build({ground}, settings);
        ASSERT_TRUE(built.Ok()) << built.ErrorText();
        float sum = 0.0f, worst = 0.0f;
        int count = 0;
        // The steps of 0.37 and 0.41 do not divide the 0.5 m grid, so the probes fall on vertices,
        // edges and faces alike. Stopping at 12 keeps them clear of the border, where the mesh is
        // pulled in by the agent's radius.
        for (float x = -12.0f; x <= 12.0f; x += 0.37f)
            for (float z = -12.0f; z <= 12.0f; z += 0.41f) {
                // The search is narrow sideways, so the answer comes from right under the probe,
                // and tall enough to bridge the half metre the probe is lifted.
                const engine::NavMeshLocation at = built->Locate({x, Terrain(x, z) + 0.5f, z}, {0.1f, 1.0f, 0.1f});
                ASSERT_TRUE(at.Valid());
                // The height is compared at the point that was found and not at the probe, because
                // a small sideways shift on a slope would otherwise count as a height error.
                const float error = at.position.y - Terrain(at.position.x, at.position.z);
                // The signed errors are summed so that high and low samples cancel and a steady
                // lift or sink remains; the worst error uses the absolute value to catch a single
                // bad spot.
                sum += error;
                worst = std::max(worst, std::abs(error));
                ++count;
            }
        // The surface is sampled (within a cell height or so), but neither lifted nor sunk.
        EXPECT_LT(std::abs(sum / static_cast<float>(count)), 0.03f);
        EXPECT_LT(worst, 0.16f);
    }
}

TEST(NavMeshBuildTest, PointsSnapToTheNearestWalkablePlace) {
    std::vector<NavMeshSource> sources = FloorAndWall();
    sources.push_back(BoxSource({8, 1.5f, 8}, {4, 3, 4}));  // a tall crate: solid, not a hollow
    auto built = NavMesh::Build(sources);
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    struct Case {
        const char* what;
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 expected;
    };
    // The distances decide the outcome. From (17, 0, 3) the mesh edge at x = 14.5 is 2.5 m away:
    // found within 3 m, not within 1 m. The point in the wall is 0.8 m from the mesh at z = 1 and
    // 1.2 m from the other side, so it must come out at +z. From the crate's middle the floor is
    // 2.5 m away and the top 3 m.
    const Case cases[] = {
        {"above the floor", {3, 1.5f, -6}, 2.0f, true, {3, 0, -6}},
        {"inside the wall", {2, 0.5f, 0.2f}, 2.0f, true, {2, 0, 1.0f}},
        {"past the floor's edge", {17, 0, 3}, 3.0f, true, {14.5f, 0, 3}},
        {"too far from the floor", {17, 0, 3}, 1.0f, false, {}},
        {"under the tall crate", {8, 0, 8}, 1.0f, false, {}},
        {"not a number", {std::nanf(""), 0, 0}, 5.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        ASSERT_EQ(built->SamplePosition(c.point, c.maxDistance, hit), c.found);
        // Without a result there is no hit to compare, and the row's expected point is just a
        // filler.
        if (!c.found) continue;
        EXPECT_NEAR(glm::distance(hit.position, c.expected), 0.0f, 0.3f);
        // The reported distance runs from the point asked about to the hit in three dimensions,
        // height included.
        EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
    }
}

TEST(NavMeshBuildTest, RaycastIsBlockedByTheWallOnly) {
    auto built = NavMesh::Build(FloorAndWall());
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    NavMeshHit hit;
    // A return of true means the ray was blocked. It should stop half a metre before the wall's
    // face at z = -0.5, so at z = -1, which is 3 m from the start.
    ASSERT_TRUE(built->Raycast(Vec3(1, 0, -4), Vec3(1, 0, 4), hit));
    EXPECT_NEAR(hit.position.z, -1.0f, 0.3f);
    EXPECT_NEAR(hit.distance, 3.0f, 0.3f);
    // This ray stays between z = -4 and z = -6, on one side of the wall, and so reaches its end.
    EXPECT_FALSE(built->Raycast(Vec3(-4, 0, -4), Vec3(4, 0, -6), hit));
}

// ---- agents in scenes built from colliders ----

class NavigationAgentTest : public ::testing::Test {
protected:
    // No rigid body is added, so the box counts as static and shapes the mesh. A floor centred at
    // y = -0.5 with a height of 1 has its top at 0.
    SceneObject& Box(const char* name, Vec3 center, Vec3 size) {
        SceneObject& object = stage.Create(name);
        object.GetTransform().SetPosition(center);
        object.AddComponent<BoxCollider>().size = size;
        return object;
    }
    // Inside the fixture this hides the free function of the same name: tests written with TEST_F
    // get scene objects, those written with TEST get triangles.
    void FloorAndWall() {
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        Box("Wall", kWallCenter, kWallSize);
    }
    // The position is set before the component is added, so the agent component joins an object
    // that is already in its place.
    NavigationAgent& Agent(Vec3 at, const char* name = "Agent") {
        SceneObject& object = stage.Create(name);
        object.GetTransform().SetPosition(at);
        return object.AddComponent<NavigationAgent>();
    }
    /// Runs frames until `done` holds (checked after each frame) or `seconds` of game time pass.
    bool RunUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& eachFrame = {}) {
        // The limit is in game time, which the time scale stretches, so this helper needs a scale
        // above zero. With the scale at 0 only `done` could end the loop.
        const double end = engine::Time::GameTime() + seconds;
        while (engine::Time::GameTime() < end) {
            stage.Frames(1);
            // The callback runs before `done` is asked, so it also sees the frame in which the
            // agent arrives. Callers that must leave that frame out test for it themselves.
            if (eachFrame) eachFrame();
            if (done()) return true;
        }
        return false;
    }
    test::Stage stage;
};

// Start and target mirror each other across the wall, so both ends of it are equally near. The
// test therefore measures |x| and does not care which way round the agent goes.
TEST_F(NavigationAgentTest, WalksAroundTheWallToItsDestinationAndStandsStill) {
    FloorAndWall();
    NavigationAgent& agent = Agent({0, 0, -4});
    ASSERT_TRUE(agent.SetDestination({0, 0, 4}));
    // No frame has run yet: the path must be ready as soon as SetDestination returns.
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    const engine::Transform& transform = agent.GetTransform();
    float fastest = 0.0f, previousRemaining = agent.RemainingDistance(), widest = 0.0f;
    const float initialRemaining = previousRemaining;
    bool intoWall = false, remainingRose = false;
    const bool arrived = RunUntil([&] { return !agent.HasPath(); }, 15.0, [&] {
        const Vec3 at = agent.Position();
        // The margin of 0.25 is again half the clearance, so cutting the corner a little passes
        // while brushing the wall does not.
        intoWall = intoWall || InFootprint(at, kWallCenter, kWallSize, 0.25f);
        fastest = std::max(fastest, glm::length(agent.Velocity()));
        widest = std::max(widest, std::abs(at.x));
        // Compared with the frame before, with 1 mm of slack. A rise would mean the agent strayed
        // from its path or planned a longer one on the way.
        remainingRose = remainingRose || agent.RemainingDistance() > previousRemaining + 1e-3f;
        previousRemaining = agent.RemainingDistance();
        // The base offset is left alone here, so the body and the agent's point on the mesh must
        // coincide.
        EXPECT_NEAR(glm::distance(transform.Position(), at), 0.0f, 1e-4f);
    });
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(intoWall);
    EXPECT_GT(widest, 5.0f);  // went round the end of the wall
    // The straight line is 8 m; the way round is about 6.3 + 2 + 6.3 = 14.5 m. More than 12 shows
    // that the remaining distance follows the path and not the direct line.
    EXPECT_GT(initialRemaining, 12.0f);
    EXPECT_FALSE(remainingRose);
    EXPECT_LE(fastest, agent.speed + 1e-3f);
    EXPECT_GT(fastest, agent.speed - 0.1f);
    EXPECT_NEAR(glm::distance(agent.Position(), Vec3(0, 0, 4)), 0.0f, 0.01f);
    EXPECT_NEAR(agent.RemainingDistance(), 0.0f, 0.01f);
    const Vec3 restedAt = transform.Position();
    stage.RunFor(2.0);
    EXPECT_EQ(agent.Velocity(), Vec3(0.0f));
    // An exact comparison on purpose: an agent at rest must not creep, not even by a rounding
    // error per frame.
    EXPECT_EQ(transform.Position(), restedAt);
}

TEST_F(NavigationAgentTest, SpeedsUpAndBrakesWithinItsAcceleration) {
    Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    // 20 m leaves room for a full speed profile: getting to 5 m/s at 4 m/s² takes 5² / (2 x 4) =
    // 3.1 m, braking takes as much, and nearly 14 m of cruising lie between.
    NavigationAgent& agent = Agent({0, 0, -10});
    agent.speed = 5.0f;
    agent.acceleration = 4.0f;
    ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
    float previousSpeed = 0.0f, largestChange = 0.0f, fastest = 0.0f;
    ASSERT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 15.0, [&] {
        // The arrival frame is left out so that `previousSpeed` keeps the last speed before
        // landing, which is checked separately below.
        if (!agent.HasPath()) return;
        const float now = glm::length(agent.Velocity());
        largestChange = std::max(largestChange, std::abs(now - previousSpeed));
        fastest = std::max(fastest, now);
        previousSpeed = now;
    }));
    // Straight ahead: speed rises to the top speed and falls by at most acceleration x
    // frame time, and ends at 0 on the destination; the frame that lands on it takes off
    // the last bit of speed, at most two frames' worth.
    const float perFrame = agent.acceleration / 60.0f;
    EXPECT_NEAR(fastest, agent.speed, 1e-3f);
    // At 4 m/s² and 60 frames a second a frame may change the speed by 0.067 m/s, so the last
    // speed before landing may be at most 0.133 m/s.
    EXPECT_LE(largestChange, perFrame + 1e-3f);
    EXPECT_LE(previousSpeed, 2.0f * perFrame + 1e-3f);
    EXPECT_NEAR(agent.Position().z, 10.0f, 0.01f);
    EXPECT_EQ(agent.Velocity(), Vec3(0.0f));
}

TEST_F(NavigationAgentTest, StopHaltsWithinTheAccelerationAndStaysUntilResumed) {
    Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    NavigationAgent& agent = Agent({0, 0, -10});
    ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
    // Top speed is reached after 3.5 / 8 = 0.44 s, so two seconds put the agent at a steady pace
    // with most of the way still ahead.
    stage.RunFor(2.0);
    ASSERT_NEAR(glm::length(agent.Velocity()), agent.speed, 0.05f);
    const float stoppedAtZ = agent.Position().z;
    agent.Stop();
    EXPECT_TRUE(agent.isStopped);
    float previousSpeed = glm::length(agent.Velocity());
    bool sped = false;
    // Braking should take the same 0.44 s, which leaves ample room within the limit of one second.
    ASSERT_TRUE(RunUntil([&] { return agent.Velocity() == Vec3(0.0f); }, 1.0, [&] {
        sped = sped || glm::length(agent.Velocity()) > previousSpeed + 1e-4f;
        previousSpeed = glm::length(agent.Velocity());
    }));
    EXPECT_FALSE(sped);
    // Braking from 3.5 m/s at 8 m/s² takes about 0.77 m.
    EXPECT_NEAR(agent.Position().z - stoppedAtZ, 3.5f * 3.5f / (2 * 8.0f), 0.15f);
    const Vec3 heldAt = agent.Position();
    stage.RunFor(3.0);
    EXPECT_EQ(agent.Position(), heldAt);
    // Stopping holds the agent but keeps its path, so Resume can carry on without a new
    // destination.
    EXPECT_TRUE(agent.HasPath());

    agent.Resume();
    ASSERT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 15.0));
    EXPECT_NEAR(agent.Position().z, 10.0f, 0.01f);
}

TEST_F(NavigationAgentTest, BaseOffsetMovesTheBodyNotTheAgent) {
    Box("Floor", {0, 0.5f, 0}, {30, 1, 30});  // top at y = 1
    for (const float offset : {0.0f, 1.0f, -0.4f, 2.5f}) {
        SCOPED_TRACE(offset);
        // The object starts at the floor's height plus the offset, where its body belongs. With
        // 2.5 the body is at y = 3.5 while the agent's point stays at 1; with -0.4 the body sits
        // at 0.6, below the floor's top.
        NavigationAgent& agent = Agent({0, 1 + offset, -3});
        agent.baseOffset = offset;
        // Destinations are given at the height of the mesh and do not include the offset.
        ASSERT_TRUE(agent.SetDestination({0, 1, 3}));
        ASSERT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 10.0, [&] {
            EXPECT_NEAR(agent.Position().y, 1.0f, 0.02f);
            EXPECT_NEAR(agent.GetTransform().Position().y, 1.0f + offset, 0.02f);
        }));
        EXPECT_NEAR(glm::distance(agent.Position(), Vec3(0, 1, 3)), 0.0f, 0.02f);
        engine::Destroy(agent.Owner());
        stage.Frames(1);
    }
}

TEST_F(NavigationAgentTest, TurnsTowardsItsHeadingAtTheAngularSpeed) {
    Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    NavigationAgent& agent = Agent({0, 0, 0});  // facing +z
    agent.angularSpeed = 90.0f;
    // The target is straight behind, a half turn of 180 degrees. At 90 degrees a second that is
    // 1.5 degrees a frame, so the 60 frames below get it halfway.
    ASSERT_TRUE(agent.SetDestination({0, 0, -10}));
    engine::Transform& transform = agent.GetTransform();
    engine::Quat previous = transform.Rotation();
    float fastestTurn = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        stage.Frames(1);
        fastestTurn = std::max(fastestTurn, engine::Angle(previous, transform.Rotation()));
        previous = transform.Rotation();
    }
    EXPECT_LE(fastestTurn, 90.0f / 60.0f + 1e-2f);
    // The angle has no sign, so a turn to the left or to the right passes.
    EXPECT_NEAR(engine::Angle(transform.Rotation(), engine::kQuatIdentity), 90.0f, 2.0f);
    // 1.5 s allow 135 degrees more, enough for the remaining 90.
    stage.RunFor(1.5);
    EXPECT_NEAR(glm::dot(transform.Forward(), Vec3(0, 0, -1)), 1.0f, 1e-3f);
}

TEST_F(NavigationAgentTest, ScaledFrameTimeDrivesTheAgent) {
    Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    // From rest at 8 m/s²: 1 m in 0.5 s of game time, a quarter of it at half speed.
    for (const auto& [scale, expected] : {std::pair{1.0f, 1.0f}, {0.5f, 0.25f}, {0.0f, 0.0f}}) {
        SCOPED_TRACE(scale);
        NavigationAgent& agent = Agent({0, 0, -10});
        ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
        engine::Time::SetTimeScale(scale);
        // RunFor counts unscaled seconds, so half speed gives 0.25 s of game time: 0.5 x 8 x 0.25²
        // = 0.25 m. With the scale at 0 the frames still run but the agent must not move.
        stage.RunFor(0.5);
        EXPECT_NEAR(agent.Position().z + 10.0f, expected, 0.08f);
        // The time scale is shared by the whole engine, so it has to be put back before the next
        // row. The check above does not end the test on failure, so this line is still reached.
        engine::Time::SetTimeScale(1.0f);
        engine::Destroy(agent.Owner());
        stage.Frames(1);
    }
}

TEST_F(NavigationAgentTest, DestinationsOffTheMeshSnapToItsNearestPointOrAreRefused) {
    FloorAndWall();
    struct Case {
        const char* what;
        Vec3 target;
        bool accepted;
        Vec3 snapped;
    };
    // The accepted targets are up to 4 m from the mesh: 3.5 m past the edge, or 4 m above the
    // floor. The refused one is more than 45 m away.
    const Case cases[] = {
        {"inside the wall", {2, 1, 0.2f}, true, {2, 0, 1.0f}},
        {"past the floor's edge", {18, 0, 5}, true, {14.5f, 0, 5}},
        {"high above the floor", {4, 4, 6}, true, {4, 0, 6}},
        {"far away", {60, 0, 5}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigationAgent& agent = Agent({-4, 0, -4});
        // A valid destination is set first so that a refused one has something to leave untouched.
        ASSERT_TRUE(agent.SetDestination({-4, 0, -6}));
        ASSERT_EQ(agent.SetDestination(c.target), c.accepted);
        if (c.accepted) {
            EXPECT_NEAR(glm::distance(agent.Destination(), c.snapped), 0.0f, 0.3f);
            ASSERT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 20.0));
            EXPECT_NEAR(glm::distance(agent.Position(), agent.Destination()), 0.0f, 0.01f);
        } else {
            // Refused: the earlier path stays.
            EXPECT_LT(glm::distance(agent.Destination(), Vec3(-4, 0, -6)), 1e-4f);
            // The path must survive as well as the destination, or the agent would stop because of
            // a request it turned down.
            EXPECT_TRUE(agent.HasPath());
        }
        engine::Destroy(agent.Owner());
        stage.Frames(1);
    }
}

TEST_F(NavigationAgentTest, WarpAndOutsideMovesPutTheAgentBackOnTheMesh) {
    FloorAndWall();
    NavigationAgent& agent = Agent({-4, 0, -4});
    ASSERT_TRUE(agent.SetDestination({-4, 0, 4}));
    stage.RunFor(1.0);
    ASSERT_GT(glm::length(agent.Velocity()), 1.0f);

    // The point is half a metre above the floor, so the warp also has to snap it down to the mesh.
    ASSERT_TRUE(agent.Warp({6, 0.5f, -6}));
    EXPECT_NEAR(glm::distance(agent.Position(), Vec3(6, 0, -6)), 0.0f, 1e-3f);
    EXPECT_EQ(agent.Velocity(), Vec3(0.0f));
    EXPECT_TRUE(agent.HasPath());  // planned again from the new place
    // A warp to a place far from the mesh reports false and leaves the agent where it was.
    EXPECT_FALSE(agent.Warp({80, 0, 0}));
    EXPECT_NEAR(glm::distance(agent.Position(), Vec3(6, 0, -6)), 0.0f, 1e-3f);

    // Game code moving the object is a warp too.
    agent.GetTransform().SetPosition({-6, 0, 6});
    // The agent notices the move in its own update, so a frame has to run. The tolerance below
    // covers the step it may take in that frame: at 3.5 m/s it would be about 0.06 m.
    stage.Frames(1);
    EXPECT_LT(glm::distance(agent.Position(), Vec3(-6, 0, 6)), 0.1f);
    ASSERT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 10.0));
    // This is the first destination, set before both moves: neither the warp nor the outside move
    // may drop it.
    EXPECT_NEAR(glm::distance(agent.Position(), Vec3(-4, 0, 4)), 0.0f, 0.01f);
}

TEST_F(NavigationAgentTest, OnlyEnabledStaticSolidCollidersShapeTheMesh) {
    // Each case puts one thing across the straight way from (0, 0, -5) to (0, 0, 5).
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> make;
        bool blocks;
    };
    // Each row changes the same wall after it has been made; the first leaves it as it is and
    // shows that the wall does block. The bodies are kinematic so that they would hold still if
    // frames ran, yet they still count as movable.
    const Case cases[] = {
        {"static box", [](SceneObject&) {}, true},
        {"trigger", [](SceneObject& o) { o.GetComponent<BoxCollider>()->isTrigger = true; }, false},
        {"disabled collider", [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); }, false},
        {"inactive object", [](SceneObject& o) { o.SetActive(false); }, false},
        {"rigid body", [](SceneObject& o) { o.AddComponent<engine::RigidBody>().isKinematic = true; }, false},
        {"rigid body on a parent",
         [](SceneObject& o) {
             SceneObject& parent = SceneObject::Create("Mover");
             parent.AddComponent<engine::RigidBody>().isKinematic = true;
             o.SetParent(&parent);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stage for each row keeps walls and meshes from carrying over. The objects are made
        // directly because the fixture's Box works on the fixture's own stage.
        test::Stage fresh;
        SceneObject& floor = SceneObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {30, 1, 30};
        SceneObject& wall = SceneObject::Create("Wall");
        wall.GetTransform().SetPosition(kWallCenter);
        wall.AddComponent<BoxCollider>().size = kWallSize;
        // The change has to come before CalculatePath, which needs the mesh and must see the wall
        // in its final form.
        c.make(wall);
        const NavPath path = Navigation::CalculatePath({0, 0, -5}, {0, 0, 5});
        ASSERT_EQ(path.status, NavPathStatus::Complete);
        // The straight way has two corners and is 10 m long; round the wall it is about 15.6 m.
        // Checking both keeps a path with a needless bend from passing as a blocked one.
        EXPECT_EQ(path.corners.size() > 2, c.blocks);
        EXPECT_EQ(path.Length() > 10.5f, c.blocks);
    }
}

TEST_F(NavigationAgentTest, SceneWithoutWalkableGeometryWarnsOnceAndAgentsStayPut) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> make;  // on a 30 m floor box, or nothing
    };
    const Case cases[] = {
        {"no colliders", nullptr},
        {"trigger floor", [](SceneObject& o) { o.GetComponent<BoxCollider>()->isTrigger = true; }},
        {"moving floor", [](SceneObject& o) { o.AddComponent<engine::RigidBody>().isKinematic = true; }},
        {"floor too narrow", [](SceneObject& o) { o.GetComponent<BoxCollider>()->size = {0.5f, 1, 0.5f}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<SceneObject>> roots;
        // An empty function means that the scene gets no floor at all.
        if (c.make) {
            auto floor = std::make_unique<SceneObject>("Floor");
            floor->GetTransform().SetPosition({0, -0.5f, 0});
            floor->AddComponent<BoxCollider>().size = {30, 1, 30};
            c.make(*floor);
            roots.push_back(std::move(floor));
        }
        auto agentObject = std::make_unique<SceneObject>("Agent");
        agentObject->GetTransform().SetPosition({1, 0.3f, 2});
        // The reference outlives the move below, because moving the owning pointer does not move
        // the object it points to.
        NavigationAgent& agent = agentObject->AddComponent<NavigationAgent>();
        roots.push_back(std::move(agentObject));
        // Cleared before the load, since the warning may already come then and the counts below
        // must cover this row alone.
        stage.Log().Clear();
        stage.LoadBuilt("Barren", 7, std::move(roots));
        stage.Frames(1);
        // The destination is refused for want of a mesh, even though it lies close by.
        EXPECT_FALSE(agent.SetDestination({3, 0, 3}));
        stage.RunFor(2.0);
        EXPECT_EQ(stage.Log().Count("Navigation: scene 'Barren' has no walkable geometry; agents stay put"), 1);
        // The one line is the warning itself, so neither the refused destination nor the frames
        // that follow may log anything more.
        EXPECT_EQ(stage.Log().Lines().size(), 1u);
        // The height of 0.3 must remain too: with no mesh there is nothing to snap the object to.
        EXPECT_EQ(agent.GetTransform().Position(), Vec3(1, 0.3f, 2));
        EXPECT_FALSE(agent.HasPath());
        EXPECT_FALSE(agent.IsOnNavMesh());
        EXPECT_EQ(agent.Velocity(), Vec3(0.0f));
    }
}

TEST_F(NavigationAgentTest, EachLoadedSceneGetsItsOwnMeshBuiltOnce) {
    // The two scenes differ in the height of their floor, so a height tells which scene's mesh is
    // in use.
    auto makeScene = [](float floorTop) {
        std::vector<std::unique_ptr<SceneObject>> roots;
        auto floor = std::make_unique<SceneObject>("Floor");
        floor->GetTransform().SetPosition({0, floorTop - 0.5f, 0});
        floor->AddComponent<BoxCollider>().size = {30, 1, 30};
        roots.push_back(std::move(floor));
        return roots;
    };
    stage.LoadBuilt("Low", 1, makeScene(0.0f));
    NavigationAgent& traveller = Agent({-5, 0, -5}, "Traveller");
    // The agent has to survive the second load with its destination, so that the change of mesh
    // happens under an agent on its way.
    traveller.Owner().KeepAcrossLoads();
    ASSERT_TRUE(traveller.SetDestination({5, 0, 5}));
    stage.RunFor(1.0);
    const uint64_t lowVersion = Navigation::MeshVersion();
    stage.RunFor(1.0);
    // The version changes with a build, so an equal number after another second of walking shows
    // that the mesh was left alone.
    EXPECT_EQ(Navigation::MeshVersion(), lowVersion);  // not rebuilt every frame

    stage.LoadBuilt("High", 2, makeScene(1.5f));
    stage.Frames(1);
    const uint64_t highVersion = Navigation::MeshVersion();
    EXPECT_NE(highVersion, lowVersion);
    ASSERT_NE(Navigation::Mesh(), nullptr);
    EXPECT_NEAR(Navigation::Mesh()->BoundsMax().y, 1.5f, 0.01f);
    // The kept agent stands on the new scene's floor and walks on it, on to its
    // destination there.
    EXPECT_NEAR(traveller.Position().y, 1.5f, 0.02f);
    ASSERT_TRUE(traveller.HasPath());
    // The old destination was at y = 0; planned again on the new mesh, it ends on the floor at
    // 1.5.
    EXPECT_NEAR(glm::distance(traveller.PathCorners().back(), Vec3(5, 1.5f, 5)), 0.0f, 0.02f);
    ASSERT_TRUE(traveller.SetDestination({0, 1.5f, 8}));
    ASSERT_TRUE(RunUntil([&] { return !traveller.HasPath(); }, 10.0));
    EXPECT_NEAR(glm::distance(traveller.Position(), Vec3(0, 1.5f, 8)), 0.0f, 0.01f);
    EXPECT_EQ(Navigation::MeshVersion(), highVersion);
}

// Guards against building the mesh on the first frame that needs it instead of at load.
TEST_F(NavigationAgentTest, TheMeshIsBuiltWhenTheSceneLoadsNotWhenFirstAsked) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    auto floor = std::make_unique<SceneObject>("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>().size = {30, 1, 30};
    roots.push_back(std::move(floor));
    stage.LoadBuilt("Yard", 1, std::move(roots));
    // Read straight after the load, before a frame has run or anything has asked for the mesh.
    const uint64_t atLoad = Navigation::MeshVersion();
    // Geometry that goes after the load does not change the mesh the load built.
    engine::Destroy(*SceneObject::Find("Floor"));
    stage.Frames(1);
    ASSERT_NE(Navigation::Mesh(), nullptr);
    // A mesh built on demand would change the version at the Mesh() call above, and by then there
    // would be no floor to build it from.
    EXPECT_EQ(Navigation::MeshVersion(), atLoad);
    EXPECT_GE(Navigation::CalculatePath({-5, 0, -5}, {5, 0, 5}).corners.size(), 2u);
}

// A rolling terrain, a crate dropped onto it from high up and rocks scattered over it:
// everything that shapes the walkable ground at load, made in its creation steps.
std::vector<std::unique_ptr<SceneObject>> HillsWithCrateAndRocks() {
    std::vector<std::unique_ptr<SceneObject>> roots;
    auto ground = std::make_unique<SceneObject>("Ground");
    engine::Terrain& terrain = ground->AddComponent<engine::Terrain>();
    terrain.size = 60.0f;
    terrain.resolution = 61;
    terrain.chunks = 2;
    terrain.height = 3.0f;
    terrain.featureSize = 30.0f;
    roots.push_back(std::move(ground));

    auto crate = std::make_unique<SceneObject>("Crate");
    // It starts high above the terrain, so its final height shows whether it was put down before
    // the mesh was built. The offset of 1.5 is half of its height of 3, which rests its underside
    // on the ground.
    crate->GetTransform().SetPosition({0, 20, 0});
    crate->AddComponent<BoxCollider>().size = {4, 3, 4};
    crate->AddComponent<engine::StandOnGround>().offset = 1.5f;
    roots.push_back(std::move(crate));

    auto rock = std::make_unique<SceneObject>("Rock");
    rock->AddComponent<BoxCollider>().size = {2, 2, 2};
    auto forest = std::make_unique<SceneObject>("Rocks");
    forest->GetTransform().SetPosition({0, 0, 15});
    auto& scatter = forest->AddComponent<engine::Scatter>();
    // The rock is not a root of the scene: it moves into a template, and the scatter component
    // makes the copies as children of "Rocks".
    scatter.templates = {engine::TemplateRef(std::make_shared<engine::Template>(std::move(rock)))};
    scatter.count = 6;
    scatter.area = {30.0f, 10.0f};
    scatter.minSpacing = 4.0f;
    roots.push_back(std::move(forest));
    return roots;
}

// Needs a loaded scene with an object named "Ground" that carries a Terrain. It gives the point on
// the terrain above or below x, z, so tests need not know the shape of the hills.
Vec3 OnGround(float x, float z) {
    const engine::Terrain* terrain = SceneObject::Find("Ground")->GetComponent<engine::Terrain>();
    return {x, terrain->HeightAt({x, 0, z}), z};
}

// Guards against building the mesh again for each piece of ground a load makes or moves.
TEST_F(NavigationAgentTest, ALoadBuildsTheMeshOnceOverEverythingItsCreationStepsPlaced) {
    stage.LoadBuilt("Hills", 1, HillsWithCrateAndRocks());
    // The terrain, the dropped crate and the rocks all shape the ground, yet together they may
    // cost a single build.
    EXPECT_EQ(Navigation::BuildCount(), 1);
    ASSERT_NE(Navigation::Mesh(), nullptr);

    // Paths run over the terrain and around the crate where it came to rest.
    const SceneObject& crate = *SceneObject::Find("Crate");
    // The crate was made at y = 20, so this confirms that it came down. Otherwise the path check
    // below would look for it in the wrong place.
    ASSERT_LT(crate.GetTransform().Position().y, 10.0f);
    const NavPath path = Navigation::CalculatePath(OnGround(-20, 0), OnGround(20, 0));
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_FALSE(PathCrosses(path, crate.GetTransform().Position(), {4, 3, 4}));
    // The corners must follow the hills; the tolerance allows for the sampled surface.
    for (const Vec3& corner : path.corners) EXPECT_NEAR(corner.y, OnGround(corner.x, corner.z).y, 0.3f);

    // Nothing to stand on where a scattered rock sits.
    const SceneObject& rocks = *SceneObject::Find("Rocks");
    // Without this an empty scatter would skip the loop and the test would pass without checking a
    // rock.
    ASSERT_GT(rocks.ChildCount(), 0);
    for (int i = 0; i < rocks.ChildCount(); ++i) {
        const Vec3 at = rocks.Child(i)->GetTransform().Position();
        NavMeshHit hit;
        // A rock 2 m wide plus half a metre of clearance keeps the ground mesh about 1.5 m from
        // its middle, beyond the 1 m searched here.
        EXPECT_FALSE(Navigation::SamplePosition(OnGround(at.x, at.z), 1.0f, hit)) << "rock " << i;
    }
    stage.Frames(2);
    // The frames after the load must not start another build either.
    EXPECT_EQ(Navigation::BuildCount(), 1);
}

// Guards against a full rebuild each time a spawn point or a pickup stands itself on the ground.
TEST_F(NavigationAgentTest, OnlySolidStaticObjectsStoodOnTheGroundLaterRebuildTheMesh) {
    enum class Holds { Nothing, Trigger, MovingBody, SolidCollider };
    const struct {
        Holds holds;
        int buildsAfter;
    } cases[] = {{Holds::Nothing, 1}, {Holds::Trigger, 1}, {Holds::MovingBody, 1}, {Holds::SolidCollider, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.holds));
        // Loading again for each row also starts the build count afresh, which is why each row can
        // expect 1 for the load itself.
        stage.LoadBuilt("Hills", 1, HillsWithCrateAndRocks());
        SceneObject& placed = stage.Create("Placed");
        // Assembled while inactive, so that the object comes to life with its collider, body and
        // placement already complete.
        placed.SetActive(false);
        placed.GetTransform().SetPosition({10, 20, -10});
        // Three of the four rows get a collider, and it is a trigger in just one. The moving body
        // therefore has a solid collider, and it is the body that must keep it out of the mesh.
        if (c.holds != Holds::Nothing) placed.AddComponent<BoxCollider>().isTrigger = c.holds == Holds::Trigger;
        if (c.holds == Holds::MovingBody) placed.AddComponent<engine::RigidBody>();
        placed.AddComponent<engine::StandOnGround>();
        placed.SetActive(true);
        stage.Frames(1);
        // The mesh is asked for before the count is read, so a rebuild put off until someone needs
        // the mesh would be counted as well.
        ASSERT_NE(Navigation::Mesh(), nullptr);
        EXPECT_EQ(Navigation::BuildCount(), c.buildsAfter);
    }
}

TEST_F(NavigationAgentTest, SceneFileAgentWithItsFieldsWalksOnTheScenesColliders) {
    const test::TempDirectory assets("fps-navigation-test");
    const std::filesystem::path& root = assets.Path();
    assets.Write("build.json", R"({"scenes": ["Yard"]})");
    assets.Write("scenes/Yard.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
        {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]},
        {"name": "Guard", "position": [0, 0.5, -4], "components": [{"type": "NavigationAgent",
            "speed": 2, "angularSpeed": 360, "acceleration": 20, "radius": 0.4, "height": 1.8,
            "baseOffset": 0.5, "stoppingDistance": 1, "isStopped": false}]}
    ]})");
    {
        // The stage lives in an inner block, so it is gone before the temporary directory with its
        // files is removed.
        test::Stage yard(test::AssetsAt(root));
        yard.Load("Yard");
        SceneObject* guard = SceneObject::Find("Guard");
        ASSERT_NE(guard, nullptr);
        NavigationAgent* agent = guard->GetComponent<NavigationAgent>();
        ASSERT_NE(agent, nullptr);
        // The values differ from the speed of 3.5 and the acceleration of 8 that agents have
        // elsewhere in these tests, so a field that was not read from the file would show.
        EXPECT_EQ(agent->speed, 2.0f);
        EXPECT_EQ(agent->angularSpeed, 360.0f);
        EXPECT_EQ(agent->acceleration, 20.0f);
        EXPECT_EQ(agent->radius, 0.4f);
        EXPECT_EQ(agent->height, 1.8f);
        EXPECT_EQ(agent->baseOffset, 0.5f);
        EXPECT_EQ(agent->stoppingDistance, 1.0f);
        yard.Frames(1);
        ASSERT_TRUE(agent->SetDestination({0, 0, 4}));
        float fastest = 0.0f;
        // 600 frames are 10 s. The way of roughly 14 m, less the last metre, takes about 7 s at 2
        // m/s.
        for (int frame = 0; frame < 600 && agent->HasPath(); ++frame) {
            yard.Frames(1);
            fastest = std::max(fastest, glm::length(agent->Velocity()));
            EXPECT_FALSE(InFootprint(agent->Position(), kWallCenter, kWallSize, 0.25f));
        }
        EXPECT_FALSE(agent->HasPath());
        EXPECT_LE(fastest, 2.0f + 1e-3f);
        // The path counts as finished although a metre of it is left, so a caller cannot take the
        // end of the path to mean a remaining distance of zero.
        EXPECT_NEAR(agent->RemainingDistance(), 1.0f, 0.02f);  // stops short by the stopping distance
        // The mesh is at y = 0 and the base offset from the file is 0.5, so the body ends at the
        // height it started from.
        EXPECT_NEAR(guard->GetTransform().Position().y, 0.5f, 0.02f);
    }
}

}  // namespace
