// Terrain: heights generated or read from an image, the drawn mesh, the collider and the
// navigation mesh all describe one surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/time.h"
#include "engine/navigation/navigation_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/physics/collider.h"
#include "engine/terrain/scatter.h"
#include "engine/terrain/stand_on_ground.h"
#include "engine/terrain/terrain.h"
#include "stage.h"

using engine::SceneObject;
using engine::Terrain;
using engine::Vec3;

namespace {

// Keeps x and z only, so distances between two results are measured in the ground plane. The
// result's y holds the world z.
engine::Vec2 Flat(const Vec3& v) { return {v.x, v.z}; }

/// Height of the drawn mesh under (x, z): a vertical ray against every chunk's triangles.
bool MeshHeight(const SceneObject& terrain, float x, float z, float& height) {
    // Children without a MeshFilter are passed over. The first triangle holding (x, z) decides the
    // height, which suffices because neighbouring triangles share the heights along their common
    // edge. If none holds the point, false is returned and `height` keeps the caller's value.
    for (int index = 0; index < terrain.ChildCount(); ++index) {
        const SceneObject& child = *terrain.Child(index);
        const auto* filter = child.GetComponent<engine::MeshFilter>();
        if (!filter) continue;
        const engine::MeshData& data = filter->SharedMesh()->Data();
        for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            const Vec3 a = child.GetTransform().TransformPoint(data.positions[data.indices[i]]);
            const Vec3 b = child.GetTransform().TransformPoint(data.positions[data.indices[i + 1]]);
            const Vec3 c = child.GetTransform().TransformPoint(data.positions[data.indices[i + 2]]);
            // Barycentric coordinates of (x, z) in the triangle seen from above.
            const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
            // `d` is twice the signed area of the triangle seen from above. A triangle standing on
            // edge has next to none, and dividing by it would give infinite or NaN weights.
            if (std::abs(d) < 1e-9f) continue;
            const float wa = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
            const float wb = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
            const float wc = 1.0f - wa - wb;
            // A point inside has three weights of zero or more. The small slack is for points on
            // an edge or chunk seam, where rounding can make a weight slightly negative in both
            // neighbours and the point would fall between them.
            if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
            height = wa * a.y + wb * b.y + wc * c.y;
            return true;
        }
    }
    return false;
}

/// A square grey image: a round hill in the middle, white at its top, black at its foot.
std::shared_ptr<engine::Texture> HillImage(int side) {
    // Each byte starts at 255 and the loop below overwrites the first three channels, so alpha
    // stays opaque.
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4, 255);
    const float middle = (side - 1) * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Distance is in units of the hill's radius: 0 at the centre, 1 at the middle of an
            // edge. With a side of 33, `middle` is 16, so pixel (16, 16) is exactly the top and
            // gets 255. An even side has no pixel at its centre.
            const float distance = std::hypot(x - middle, y - middle) / middle;
            // The cosine falls from 1 to 0 over the radius and would climb again beyond it. A
            // corner lies at about 1.41, where it would give 0.37 instead of the flat foot, hence
            // the cut at 1.
            const float shape = distance < 1.0f ? 0.5f + 0.5f * std::cos(3.14159265f * distance) : 0.0f;
            const auto grey = static_cast<uint8_t>(std::lround(255.0f * shape));
            for (int channel = 0; channel < 3; ++channel) rgba[(static_cast<size_t>(y) * side + x) * 4 + channel] = grey;
        }
    return std::make_shared<engine::Texture>(side, side, std::move(rgba), "hill");
}

}  // namespace

TEST(Terrain, ColliderAndMeshStandAtTheHeightOfTheField) {
    test::Stage stage;
    SceneObject& object = stage.Create("Ground");
    object.SetActive(false);  // fields first: the terrain builds when it first activates
    // An off-centre position catches code that forgets the object's transform. The 40 m square
    // then spans x from -10 to 30 and z from -15 to 25, and heights run from -2 to 4.
    object.GetTransform().SetPosition({10, -2, 5});
    Terrain& terrain = object.AddComponent<Terrain>();
    terrain.size = 40.0f;
    terrain.resolution = 33;
    terrain.chunks = 2;
    terrain.height = 6.0f;
    terrain.featureSize = 12.0f;
    object.SetActive(true);
    stage.Frames(1);
    ASSERT_EQ(object.ChildCount(), 4);

    // Sample points, between samples, on a chunk seam and on a cell's diagonal.
    struct Case {
        float x, z;
    };
    float highest = -1e9f, lowest = 1e9f;
    // Cells are 40 / 32 = 1.25 m wide. (10, 5) is the middle, where all four chunks meet. (10,
    // 13.3) lies on the seam between two of them, and (-8.75, -13.75) is one cell in from the
    // corner on both axes, exactly on a sample.
    for (const Case c : {Case{10, 5}, {0.3f, -4.1f}, {17.7f, 19.2f}, {10.0f, 13.3f}, {-8.75f, -13.75f}, {28.9f, 24.1f}}) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.z);
        // The y of 100 is a marker: HeightAt hands back the point's own y outside the square, so a
        // point wrongly taken as outside would give 100 and fail the comparisons below.
        const float field = terrain.HeightAt({c.x, 100.0f, c.z});
        float mesh = 0.0f;
        ASSERT_TRUE(MeshHeight(object, c.x, c.z, mesh));
        engine::RaycastHit hit;
        // The ray starts at 50, well above the highest possible ground at 4, and points straight
        // down, so it meets the collider from its upper side. The normal check below confirms that
        // side.
        ASSERT_TRUE(engine::Physics::Raycast({c.x, 50.0f, c.z}, {0, -1, 0}, hit));
        EXPECT_NEAR(mesh, field, 1e-3f);
        EXPECT_NEAR(hit.point.y, field, 2e-3f);
        EXPECT_GT(hit.normal.y, 0.0f);
        highest = std::max(highest, field);
        lowest = std::min(lowest, field);
    }
    // Without this, a terrain that came out level would pass the comparisons above. The two bounds
    // after it are the object's y of -2 and that plus the height of 6.
    EXPECT_GT(highest - lowest, 0.5f);  // the ground does roll
    EXPECT_GE(lowest, -2.0f - 1e-4f);
    EXPECT_LE(highest, 4.0f + 1e-4f);
    // Outside the square the point's own height comes back.
    EXPECT_EQ(terrain.HeightAt({100.0f, 7.0f, 0.0f}), 7.0f);
}

TEST(Terrain, EachChunkIsDrawnInBlocksByLayerCoveringEveryCellOnce) {
    test::Stage stage;
    SceneObject& object = stage.Create("Ground");
    object.SetActive(false);
    Terrain& terrain = object.AddComponent<Terrain>();
    terrain.size = 40.0f;
    terrain.resolution = 41;  // 1 m cells, 20 a chunk: blocks of 8, 8 and 4
    terrain.chunks = 2;
    terrain.height = 10.0f;
    terrain.featureSize = 10.0f;
    terrain.dirtSlope = 12.0f;
    object.SetActive(true);
    stage.Frames(1);
    ASSERT_EQ(object.ChildCount(), 4);

    int singleLayer = 0, mixed = 0;
    for (int index = 0; index < object.ChildCount(); ++index) {
        SCOPED_TRACE(object.Child(index)->name);
        const engine::Mesh& mesh = *object.Child(index)->GetComponent<engine::MeshFilter>()->SharedMesh();
        const engine::MeshData& data = mesh.Data();
        std::set<std::array<uint32_t, 3>> triangles;
        std::set<std::pair<int, unsigned>> blocksAndLayers;
        size_t drawn = 0;
        for (const engine::Mesh::Part& part : mesh.Parts()) {
            // Blocks are at most 8 cells of 1 m, so a part wider than 8 m has taken in triangles
            // of a neighbouring block.
            const Vec3 extent = part.bounds.max - part.bounds.min;
            EXPECT_LE(extent.x, 8.0f + 1e-3f);
            EXPECT_LE(extent.z, 8.0f + 1e-3f);
            // One part per block and set of layers.
            const Vec3 corner = (part.bounds.min - mesh.Bounds().min) / 8.0f + Vec3(1e-3f);
            // Dividing by the block size and truncating gives the block's index on each axis. The
            // small addition keeps a corner at 8 m, which may come out as 0.99999, from falling
            // into block 0. Indices run from 0 to 2, so x * 16 + z is unique: block (2, 1) becomes
            // 33.
            const int block = static_cast<int>(corner.x) * 16 + static_cast<int>(corner.z);
            EXPECT_TRUE(blocksAndLayers.insert({block, part.channels}).second);
            (part.channels == 1u || part.channels == 2u || part.channels == 4u ? singleLayer : mixed)++;
            for (uint32_t i = part.section.firstIndex; i < part.section.firstIndex + part.section.indexCount; i += 3) {
                std::array<uint32_t, 3> triangle{data.indices[i], data.indices[i + 1], data.indices[i + 2]};
                // Sorting the three indices makes a triangle equal to itself whatever corner it
                // starts from or way it winds, so a second drawing of it cannot hide behind
                // another order.
                std::sort(triangle.begin(), triangle.end());
                EXPECT_TRUE(triangles.insert(triangle).second);
            }
            drawn += part.section.indexCount;
        }
        // Together with the set, this shows that the parts divide up the index list: no triangle
        // came twice, and the counts add up to the whole. A chunk of 20 by 20 cells with two
        // triangles each makes 800.
        EXPECT_EQ(drawn, data.indices.size());
        EXPECT_EQ(triangles.size(), size_t{20 * 20 * 2});
    }
    // Steep and gentle ground both: grass alone somewhere, grass and dirt mixed elsewhere.
    EXPECT_GT(singleLayer, 0);
    EXPECT_GT(mixed, 0);
}

// The ground was held four times over; each chunk now keeps one copy of its vertices,
// shared by its collider and the physics world, and makes its drawn data when read.
TEST(Terrain, ChunksRemakeTheirDroppedMeshDataAndShareTheirColliderLists) {
    struct Case {
        const char* what;
        int imageSide;  // 0: generated
        // How many different index lists the chunks' colliders hold between them. 24 generated
        // cells split evenly into 12 and 12, so one list serves all four chunks. The 19 cells of
        // the image give chunks of 9x9, 9x1, 1x9 and 1x1 cells: four shapes, four lists.
        size_t indexLists;
    };
    // A 20-pixel height map splits into chunks of 9 cells and a last row of 1.
    for (const Case c : {Case{"generated", 0, 1}, Case{"from an image", 20, 4}}) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        SceneObject& object = stage.Create("Ground");
        object.SetActive(false);
        Terrain& terrain = object.AddComponent<Terrain>();
        terrain.size = 30.0f;
        terrain.resolution = 25;
        terrain.chunks = 2;
        terrain.height = 5.0f;
        if (c.imageSide > 0) terrain.heightMap = engine::TextureRef(HillImage(c.imageSide));
        object.SetActive(true);
        stage.Frames(1);
        // Pointers are gathered, not contents, because the question is whether chunks share the
        // same list object. Equal but separate lists would count as several.
        std::set<const std::vector<int>*> indexLists;
        for (int index = 0; index < object.ChildCount(); ++index) {
            const SceneObject& chunk = *object.Child(index);
            SCOPED_TRACE(chunk.name);
            const engine::Mesh& mesh = *chunk.GetComponent<engine::MeshFilter>()->SharedMesh();
            // This has to come before the first call to Data(), which makes the data and would
            // turn the answer to true.
            EXPECT_FALSE(mesh.HoldsData()) << "nothing drew it yet";
            // A copy, not a reference: DropData() below throws the mesh's own data away, and the
            // remade data must be compared with what was there before.
            const engine::MeshData held = mesh.Data();
            mesh.DropData();
            ASSERT_FALSE(mesh.HoldsData());
            const engine::MeshData& made = mesh.Data();
            EXPECT_EQ(made.positions, held.positions);
            EXPECT_EQ(made.normals, held.normals);
            EXPECT_EQ(made.uvs, held.uvs);
            EXPECT_EQ(made.colors, held.colors);
            EXPECT_EQ(made.indices, held.indices);
            ASSERT_EQ(made.sections.size(), held.sections.size());
            const auto& collider = *chunk.GetComponent<engine::MeshCollider>();
            ASSERT_TRUE(collider.SharedMeshVertices());
            // The collider's vertices equal the drawn positions, while its public `vertices` list
            // is empty, so there is no second copy of them in the component.
            EXPECT_EQ(*collider.SharedMeshVertices(), held.positions);
            EXPECT_TRUE(collider.vertices.empty());
            indexLists.insert(collider.SharedMeshIndices().get());
        }
        EXPECT_EQ(indexLists.size(), c.indexLists);
        // A copy of the built terrain draws from the same field after the original is gone.
        SceneObject& copy = engine::Instantiate(object, Vec3(0.0f), engine::kQuatIdentity);
        engine::Destroy(object);
        stage.Frames(1);
        const engine::Mesh& copied = *copy.Child(0)->GetComponent<engine::MeshFilter>()->SharedMesh();
        // Dropping first forces Data() to make the vertices anew, which needs the height field.
        // Data left over from before the original was destroyed would prove nothing.
        copied.DropData();
        EXPECT_EQ(copied.Data().positions.size(), static_cast<size_t>(copied.VertexCount()));
    }
}

TEST(Terrain, LevelledAreasAreFlatAndTheHeightMapSetsTheShape) {
    test::Stage stage;
    SceneObject& object = stage.Create("Ground");
    object.SetActive(false);  // fields first: the terrain builds when it first activates
    Terrain& terrain = object.AddComponent<Terrain>();
    terrain.size = 32.0f;
    terrain.resolution = 33;
    terrain.height = 8.0f;
    terrain.heightMap = engine::TextureRef(HillImage(33));
    // As the probes below show, an entry is x, z, radius and height. The probes (-10, -13) and
    // (-14, -11) are each about 2.24 m from the centre, inside the 3 m radius, and must stand at
    // 1.5 whatever the image says there.
    terrain.flatAreas = {{-12.0f, -12.0f, 3.0f, 1.5f}};
    object.SetActive(true);
    stage.Frames(1);
    EXPECT_NEAR(terrain.HeightAt({0, 0, 0}), 8.0f, 1e-3f);  // the hill's top
    EXPECT_NEAR(terrain.HeightAt({15.9f, 0, 0}), 0.0f, 0.05f);
    for (auto [x, z] : {std::pair{-12.0f, -12.0f}, {-10.0f, -13.0f}, {-14.0f, -11.0f}})
        EXPECT_NEAR(terrain.HeightAt({x, 0, z}), 1.5f, 1e-3f) << x << "," << z;
    // Steep flanks read as rock, the level top of a gentle hill as grass.
    const Vec3 steep = terrain.LayerWeights(40.0f, 1.0f), gentle = terrain.LayerWeights(3.0f, 1.0f);
    EXPECT_GT(steep.z, 0.99f);
    EXPECT_GT(gentle.x, 0.99f);
}

TEST(Terrain, AnAgentWalksUpTheHillOnTheNavigationMesh) {
    test::Stage stage;
    SceneObject& object = stage.Create("Ground");
    object.SetActive(false);  // fields first: the terrain builds when it first activates
    Terrain& terrain = object.AddComponent<Terrain>();
    terrain.size = 48.0f;
    terrain.resolution = 49;
    terrain.height = 6.0f;  // flanks of up to 22 degrees
    // One pixel per metre over a radius of 24 m. A cosine hill is steepest half-way up, at height
    // * pi / (2 * radius) = 6 * 3.14 / 48 = 0.39, which is about 21 degrees before the grey steps
    // are added.
    terrain.heightMap = engine::TextureRef(HillImage(49));
    object.SetActive(true);
    stage.Frames(1);

    SceneObject& soldier = stage.Create("Soldier");
    const Vec3 foot{-20.0f, terrain.HeightAt({-20.0f, 0, 0}), 0.0f};
    soldier.GetTransform().SetPosition(foot);
    auto& agent = soldier.AddComponent<engine::NavigationAgent>();
    const Vec3 summit{0.0f, terrain.HeightAt({0, 0, 0}), 0.0f};
    ASSERT_TRUE(agent.SetDestination(summit));
    // The limit is in game time, so an agent that gets stuck ends the loop after 20 seconds and
    // fails on HasPath() below instead of hanging the test.
    const double end = engine::Time::GameTime() + 20.0;
    float highest = foot.y;
    while (engine::Time::GameTime() < end && agent.HasPath()) {
        stage.Frames(1);
        const Vec3 at = soldier.GetTransform().Position();
        highest = std::max(highest, at.y);
        // Feet on the ground all the way (within the mesh's voxel error).
        EXPECT_NEAR(at.y, terrain.HeightAt(at), 0.3f);
    }
    // The checks work together: no path left rules out the time limit, and the distance to the
    // summit rules out an agent that gave up its path on the way.
    EXPECT_FALSE(agent.HasPath());
    EXPECT_LT(glm::distance(Flat(soldier.GetTransform().Position()), Flat(summit)), 0.5f);
    EXPECT_GT(highest, summit.y - 0.4f);
}

namespace {

// The three lists run in parallel: index i is the same tree in each. They hold plain values
// because the stage they were read from is gone once RunScatter returns.
struct ScatterRun {
    std::vector<engine::Vec2> spots;
    std::vector<float> heights, grounds;
};

/// Scatters trees over a rolling 60 m terrain and reports where they stand.
ScatterRun RunScatter(int seed, std::vector<Vec3> keepOut = {}) {
    test::Stage stage;
    SceneObject& ground = stage.Create("Ground");
    ground.SetActive(false);
    Terrain& terrain = ground.AddComponent<Terrain>();
    terrain.size = 60.0f;
    terrain.resolution = 61;
    terrain.chunks = 2;
    terrain.height = 4.0f;
    terrain.featureSize = 20.0f;
    // The ground has to be active before the forest is: activating the forest casts rays at once,
    // and without the terrain's colliders they would find nothing to plant on.
    ground.SetActive(true);

    auto tree = std::make_shared<engine::Template>(std::make_unique<SceneObject>("Tree"));
    SceneObject& forest = stage.Create("Forest");
    forest.SetActive(false);
    auto& scatter = forest.AddComponent<engine::Scatter>();
    scatter.templates = {engine::TemplateRef(tree)};
    scatter.count = 40;
    scatter.area = {50.0f, 50.0f};
    scatter.seed = seed;
    scatter.minSpacing = 4.0f;
    scatter.keepOut = std::move(keepOut);
    forest.SetActive(true);  // placed by the ray down onto the terrain's colliders
    ScatterRun run;
    for (int i = 0; i < forest.ChildCount(); ++i) {
        const Vec3 at = forest.Child(i)->GetTransform().Position();
        run.spots.push_back(Flat(at));
        run.heights.push_back(at.y);
        // The 50 m scatter area reaches 25 m from the centre and the terrain 30 m, so this reads
        // real ground. Outside the terrain it would return the tree's own height and the
        // comparison would hold for nothing.
        run.grounds.push_back(terrain.HeightAt(at));
    }
    EXPECT_EQ(scatter.Placed(), forest.ChildCount());
    return run;
}

}  // namespace

TEST(Scatter, TheSameSeedPlantsTheSameForestOnTheGroundAndKeepsItsDistances) {
    const ScatterRun first = RunScatter(7), again = RunScatter(7), other = RunScatter(8);
    // Fewer than the 40 requested may fit with 4 m between them, so the test asks for a fair
    // number. It also keeps the equality and spacing checks from passing on empty lists.
    ASSERT_GT(first.spots.size(), 25u);
    EXPECT_EQ(first.spots, again.spots);
    EXPECT_NE(first.spots, other.spots);
    for (size_t i = 0; i < first.spots.size(); ++i) {
        EXPECT_NEAR(first.heights[i], first.grounds[i], 2e-3f);
        for (size_t j = i + 1; j < first.spots.size(); ++j)
            EXPECT_GE(glm::distance(first.spots[i], first.spots[j]), 4.0f);
    }
    // Same seed, with a keep-out entry of x, z and radius: no tree within 12 m of the origin. The
    // distance check can therefore use the plain length of each spot.
    const ScatterRun yard = RunScatter(7, {{0.0f, 0.0f, 12.0f}});
    ASSERT_FALSE(yard.spots.empty());
    for (const engine::Vec2& spot : yard.spots) EXPECT_GE(glm::length(spot), 12.0f);
}

TEST(StandOnGround, PutsItsObjectOnTheFirstGroundBelowPassingOverItsOwnCollider) {
    test::Stage stage;
    SceneObject& floor = stage.Create("Floor");
    floor.GetTransform().SetPosition({0, 1.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {10, 1, 10};  // top at y = 2
    // The roof spans y from 29.5 to 30.5 above the same spot. It is there to be ignored: a search
    // that began above it would put a crate at 30.5.
    SceneObject& roof = stage.Create("Roof");
    roof.GetTransform().SetPosition({0, 30.0f, 0});
    roof.AddComponent<engine::BoxCollider>().size = {10, 1, 10};

    struct Case {
        const char* what;
        Vec3 placed;
        float offset;
        float expectedY;
    };
    // The second crate starts at y = 0, beneath the floor, and must come up onto its top at 2 plus
    // the offset of 0.5. The third is at x = z = 50, far past the floor and roof, which end at 5,
    // so it keeps its height of 3.
    for (const Case& c : {Case{"above the floor", {1, 5, 1}, 0.0f, 2.0f}, Case{"below it, with an offset", {2, 0, 2}, 0.5f, 2.5f},
                          Case{"nothing below", {50, 3, 50}, 0.0f, 3.0f}}) {
        SCOPED_TRACE(c.what);
        SceneObject& crate = stage.Create("Crate");
        // The component does its work on activation, with no frame run before the check. Position,
        // collider and offset must therefore be in place while the crate is still inactive.
        crate.SetActive(false);
        crate.GetTransform().SetPosition(c.placed);
        crate.AddComponent<engine::BoxCollider>();  // its own box, which the ray starts inside of or above
        crate.AddComponent<engine::StandOnGround>().offset = c.offset;
        crate.SetActive(true);
        EXPECT_NEAR(crate.GetTransform().Position().y, c.expectedY, 1e-4f);
    }
    EXPECT_TRUE(stage.Log().Contains("StandOnGround: no ground under 'Crate'; it stays where it is"));
}
