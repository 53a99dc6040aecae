// The physics world: queries, bodies, forces, contacts and the character capsule, run
// through the real simulation on the test stage.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/probe.h"
#include "stage.h"

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::CharacterController;
using engine::Collider;
using engine::Collision;
using engine::ForceMode;
using engine::MeshCollider;
using engine::Physics;
using engine::RaycastHit;
using engine::RigidBody;
using engine::SceneObject;
using engine::SphereCollider;
using engine::Vec3;

namespace {

/// Journals the contacts its object is told about.
class ContactLog : public engine::Behaviour {
public:
    std::vector<std::string> triggers;  // the other collider's object, per call
    // Holds copies, so a test can read the details once the callback has returned and the run is
    // over.
    std::vector<Collision> collisions;
    // Optional hook that lets a test act from inside the contact callback; while it is empty,
    // contacts are just recorded.
    std::function<void(ContactLog&, const Collision&)> onCollision;

protected:
    // Stores the name as a string, not a pointer to the object, so the journal can still be read
    // after the other object has been destroyed.
    void OnTriggerEntered(Collider& other) override { triggers.push_back(other.Owner().name); }
    // The contact is recorded before the hook runs, because a hook may destroy the object that
    // owns this log.
    void OnCollisionEntered(const Collision& collision) override {
        collisions.push_back(collision);
        if (onCollision) onCollision(*this, collision);
    }
};

// Compares axis by axis, so the tolerance bounds each component and not the distance: two points
// can lie up to about 1.7 times the tolerance apart and still pass. The checks are non-fatal, so a
// test carries on after a mismatch and `what` names the case.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Gives each test a new stage and short builders that put objects into it. The builders work on
// the member `stage`, so tests that need a fresh world per case make their own local stage and
// create objects through that instead.
class PhysicsTest : public ::testing::Test {
protected:
    // Makes a bare object without a collider, which the tests use as the root of a compound body
    // or as a holder for a shape added by hand.
    SceneObject& Object(const std::string& name, Vec3 position, int layer = 0) {
        SceneObject& object = stage.Create(name);
        object.GetTransform().SetPosition(position);
        object.layer = layer;
        return object;
    }
    // The size is in full edge lengths: a box of size 2 at z = 5 reaches from z = 4 to z = 6. Many
    // of the distances expected below follow from this halving.
    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        SceneObject& object = Object(name, position, layer);
        object.AddComponent<BoxCollider>().size = size;
        return object;
    }
    // With the default radius of 0.5, a ball's surface is half a metre from its position; a ball
    // placed at y = 2.5 therefore drops 2 m before it touches a floor at 0.
    SceneObject& Ball(const std::string& name, Vec3 position, float radius = 0.5f) {
        SceneObject& object = Object(name, position);
        object.AddComponent<SphereCollider>().radius = radius;
        return object;
    }
    // Sets angular drag to zero so that a spin given by a test keeps its rate, as the quarter turn
    // of the dumbbell needs. Linear drag stays at the component's default. Callers add the
    // colliders first and the body afterwards.
    RigidBody& Body(SceneObject& object, bool gravity = true, float mass = 1.0f) {
        RigidBody& body = object.AddComponent<RigidBody>();
        body.useGravity = gravity;
        body.mass = mass;
        body.angularDrag = 0.0f;
        return body;
    }
    /// A floor whose top face is at y = 0.
    SceneObject& Floor() { return Box("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }

    // Built anew for each test, since the test framework constructs the fixture per test, so
    // objects and contacts do not carry over from one to the next.
    test::Stage stage;
};

// ---- Queries ---------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastReturnsTheClosestEligibleColliderWithItsNormal) {
    // The boxes have half size 1, so their near faces are at 5 - 1 = 4 and 10 - 1 = 9, the
    // distances expected in the cases.
    Box("Near", Vec3(0, 0, 5), Vec3(2), 3);
    Box("Far", Vec3(0, 0, 10), Vec3(2), 4);
    // The trigger spans z = 1 to 3 on the same layer as the near box, so if rays counted triggers
    // the first case would report 1 and not 4.
    Box("Zone", Vec3(0, 0, 2), Vec3(2), 3).GetComponent<BoxCollider>()->isTrigger = true;
    struct Case {
        const char* what;
        uint32_t mask;
        float maxDistance;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    // Bit n of the mask admits layer n. The boxes are on layers 3 and 4, so a mask with just bit 0
    // finds nothing, and a reach of 3.9 ends 0.1 short of the near face.
    const Case cases[] = {
        {"all layers: the near box, not the trigger before it", Physics::kAllLayers, Physics::kInfinity, "Near", 4},
        {"near box's layer masked out", ~(1u << 3), Physics::kInfinity, "Far", 9},
        {"both masked out", 1u << 0, Physics::kInfinity, nullptr, 0},
        {"too short to reach", Physics::kAllLayers, 3.9f, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The direction has length 2 on purpose. The distance must come back in metres: a ray
        // measured in multiples of its direction would report 2 for the face at 4.
        const bool found = Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 2), hit, c.maxDistance, c.mask);
        ASSERT_EQ(found, c.expected != nullptr) << c.what;
        // After a miss there is no object to look at, so the remaining checks, which follow the
        // hit's pointers, must be skipped.
        if (!found) continue;
        EXPECT_EQ(hit.object->name, c.expected) << c.what;
        EXPECT_EQ(hit.collider, hit.object->GetComponent<BoxCollider>()) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        ExpectNear(hit.point, Vec3(0, 0, c.distance), 1e-3f, c.what);
        ExpectNear(hit.normal, Vec3(0, 0, -1), 1e-3f, c.what);
    }
}

// The colliders are created in the order third, first, second, so a list that merely kept creation
// order would fail.
TEST_F(PhysicsTest, RaycastAllListsEveryColliderNearestFirstAndNormalsFaceTheRay) {
    Box("Third", Vec3(0, 9, 0), Vec3(2));
    Box("First", Vec3(0, 3, 0), Vec3(2));
    Ball("Second", Vec3(0, 6, 0));
    const auto hits = Physics::RaycastAll(Vec3(0, 0, 0), Vec3(0, 1, 0));
    ASSERT_EQ(hits.size(), 3u);
    const char* names[] = {"First", "Second", "Third"};
    // Near surfaces along y: 3 - 1 = 2 for the first box, 6 - 0.5 = 5.5 for the ball and 9 - 1 = 8
    // for the last box.
    const float distances[] = {2.0f, 5.5f, 8.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].object->name, names[i]);
        EXPECT_NEAR(hits[i].distance, distances[i], 1e-3f);
        ExpectNear(hits[i].normal, Vec3(0, -1, 0), 1e-3f);
    }
    // A ray that starts inside a collider does not hit it.
    const auto fromInside = Physics::RaycastAll(Vec3(0, 3, 0), Vec3(0, 1, 0));
    // The ray now starts at the centre of the first box, which drops out of the list and leaves
    // the ball and the far box.
    ASSERT_EQ(fromInside.size(), 2u);
    EXPECT_EQ(fromInside[0].object->name, "Second");
}

// Scale must act on the collider's centre offset as well as on its size, and rotation must swing
// that offset around the object's position.
TEST_F(PhysicsTest, RaysSeeTheShapeAtTheScaleCentreAndRotationOfItsTransform) {
    SceneObject& box = Box("Box", Vec3(0, 0, 10), Vec3(1, 1, 2));
    box.GetComponent<BoxCollider>()->center = Vec3(0, 0, -1);
    // The offset of -1 becomes -2, so the shape is centred at z = 8; its depth of 2 becomes 4, so
    // it spans z = 6 to 10 and the ray meets it at 6.
    box.GetTransform().SetLocalScale(Vec3(1, 1, 2));  // 4 deep, its centre 2 nearer
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
    // Turned a quarter about y: its centre swings to x = -2 and its depth along z is its
    // width, 1.
    box.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    // No frame is run in this test, so the transform change made after the first query is handed
    // to the world explicitly before the next one.
    Physics::SyncTransforms();
    // The turned shape covers x = -4 to 0, so a ray at x = 0.5 passes beside it.
    EXPECT_FALSE(Physics::Raycast(Vec3(0.5f, 0, 0), Vec3(0, 0, 1)));
    ASSERT_TRUE(Physics::Raycast(Vec3(-2, 0, 0), Vec3(0, 0, 1), hit));
    // Along z the turned box is 1 deep around z = 10, so its near face is at 10 - 0.5 = 9.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

// No frame or sync comes between a change and the query after it: layer, enabled flag and active
// state have to count at the moment of the query, not as they were at the last step.
TEST_F(PhysicsTest, QueriesReadTheLayerAndEnabledFlagAsTheyAreNow) {
    SceneObject& box = Box("Box", Vec3(0, 0, 5), Vec3(2));
    const uint32_t onlyLayer0 = 1u << 0;
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), Physics::kInfinity, onlyLayer0));
    // Layer 6 is outside the mask that admits layer 0 alone, so both kinds of query must stop
    // finding the box.
    box.layer = 6;
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), Physics::kInfinity, onlyLayer0));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 5), 0.1f, onlyLayer0).empty());
    box.layer = 0;
    box.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 5), 0.1f).empty());
    box.GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
    // The collider itself is enabled again by now; switching off the object that holds it must
    // hide it just the same.
    box.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
}

TEST_F(PhysicsTest, OverlapSphereFindsShapesThatOnlyTouchItButNotOnesJustBeyond) {
    // Each shape's nearest surface is `gap` from the sphere of radius 1 at the origin.
    struct Case {
        const char* what;
        float gap;
        bool found;
    };
    const Case cases[] = {{"touching", 0.0f, true}, {"overlapping", -0.2f, true}, {"0.1 beyond", 0.1f, false}};
    for (const Case& c : cases) {
        // A stage of its own per case, so that the three shapes below are the whole content of the
        // world being counted.
        test::Stage local;
        SceneObject& box = local.Create("Box");
        box.AddComponent<BoxCollider>().size = Vec3(2);
        // The box has half size 1, so its near face lies at 1 + gap from the origin.
        box.GetTransform().SetPosition(Vec3(2 + c.gap, 0, 0));
        SceneObject& ball = local.Create("Ball");
        ball.AddComponent<SphereCollider>().radius = 0.5f;
        // The ball hangs below with radius 0.5, which puts its top at 1 + gap from the origin.
        ball.GetTransform().SetPosition(Vec3(0, -1.5f - c.gap, 0));
        SceneObject& capsule = local.Create("Capsule");
        capsule.AddComponent<CapsuleCollider>().direction = 0;  // lying along x, tip towards the sphere
        // Relies on the default capsule being 2 long: with its half length of 1, the tip lies at 1
        // + gap on the negative x side.
        capsule.GetTransform().SetPosition(Vec3(-2 - c.gap, 0, 0));
        const auto found = Physics::OverlapSphere(Vec3(0), 1.0f);
        // Box, ball and capsule must agree, so a case finds either three or none; a shape kind
        // with its own idea of touching would show as a count in between.
        EXPECT_EQ(found.size(), c.found ? 3u : 0u) << c.what;
    }
}

// The expected order is depth first: A, then A's child, then B, with the colliders of one object
// in the order they were added.
TEST_F(PhysicsTest, OverlapSphereListsCollidersInHierarchyOrderAndIncludesTriggers) {
    SceneObject& a = Box("A", Vec3(3, 0, 0), Vec3(1));
    SceneObject& b = Box("B", Vec3(-3, 0, 0), Vec3(1));
    SceneObject& child = Ball("Child", Vec3(0, 3, 0));
    // The child was created after B but must be listed before it, because its place under A
    // decides and not its age.
    child.SetParent(&a);
    // Unlike the rays above, overlap queries do report triggers.
    b.AddComponent<SphereCollider>().isTrigger = true;
    const auto found = Physics::OverlapSphere(Vec3(0), 10.0f);
    const std::vector<Collider*> expected = {a.GetComponent<BoxCollider>(), child.GetComponent<SphereCollider>(),
                                             b.GetComponent<BoxCollider>(), b.GetComponent<SphereCollider>()};
    EXPECT_EQ(found, expected);
}

TEST_F(PhysicsTest, StaticMeshIsHitOnItsTrianglesAndFaultyMeshDataIsRefused) {
    SceneObject& ground = Object("Ground", Vec3(0, 1, 0));
    auto& mesh = ground.AddComponent<MeshCollider>();
    // By the right-hand rule the first triangle faces down: (10,0,0) x (10,0,10) = (0,-100,0). A
    // ray from above still hits it and gets an upward normal, so a mesh is hit from either side
    // and the normal is turned to face the ray.
    mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(1, 5, 1), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    ExpectNear(hit.normal, Vec3(0, 1, 0), 1e-3f);

    SceneObject& bad = Object("Broken", Vec3(20, 0, 0));
    // Index 7 does not exist among three vertices. The mesh must be refused rather than read past
    // its end.
    bad.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    // With valid indices the triangle would lie under this ray, so the miss shows that no part of
    // the bad mesh entered the world.
    EXPECT_FALSE(Physics::Raycast(Vec3(20.2f, 5, 0.2f), Vec3(0, -1, 0)));
    // The message names the object and the place in the index list, counted from zero, so that bad
    // content can be traced.
    EXPECT_TRUE(stage.Log().Contains("MeshCollider on 'Broken': index 7 at position 2 is outside the 3 vertices"));
}

// Checks the world bounds and the triangle list against the same expected extents, so the two
// descriptions of a shape cannot drift apart.
TEST_F(PhysicsTest, TrianglesAndBoundsCoverTheScaledTurnedShapeFacingOutwards) {
    struct Case {
        const char* what;
        std::function<Collider&(SceneObject&)> add;
        Vec3 expectedExtents;  // of the world bounds, turned 90 degrees about y and scaled (1, 2, 3)
    };
    // The box's scaled half size is (0.5, 1, 3), and a quarter turn swaps x and z to (3, 1, 0.5).
    // The sphere takes the largest scale, 0.5 * 3 = 1.5. The capsule's half length becomes 1 * 3 =
    // 3 and its radius takes the larger of the two cross scales, 0.5 * 2 = 1.
    const Case cases[] = {
        {"box", [](SceneObject& o) -> Collider& { auto& c = o.AddComponent<BoxCollider>(); c.size = Vec3(1, 1, 2); return c; },
         Vec3(3, 1, 0.5f)},
        {"sphere", [](SceneObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); }, Vec3(1.5f)},
        {"capsule along z", [](SceneObject& o) -> Collider& { auto& c = o.AddComponent<CapsuleCollider>(); c.direction = 2; return c; },
         Vec3(3, 1, 1)},
    };
    for (const Case& c : cases) {
        test::Stage local;
        SceneObject& object = local.Create("Shape");
        object.GetTransform().SetPosition(Vec3(4, 5, 6));
        object.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
        object.GetTransform().SetLocalScale(Vec3(1, 2, 3));
        Collider& collider = c.add(object);
        const engine::Bounds bounds = collider.WorldBounds();
        ExpectNear(bounds.center, Vec3(4, 5, 6), 1e-4f, c.what);
        ExpectNear(bounds.extents, c.expectedExtents, 1e-4f, c.what);
        // The seed vertex stands for an earlier shape in the same lists: new indices must be
        // offset by what is already there, which is why none may be 0 below.
        std::vector<Vec3> vertices{Vec3(0)};  // appended after what the lists hold
        std::vector<int> indices;
        collider.AppendTriangles(vertices, indices);
        ASSERT_FALSE(indices.empty()) << c.what;
        ASSERT_EQ(indices.size() % 3, 0u) << c.what;
        // Starts the range inverted, so the first vertex visited replaces both ends.
        Vec3 min(1e9f), max(-1e9f);
        for (size_t i = 0; i < indices.size(); i += 3) {
            ASSERT_GE(indices[i], 1) << c.what;
            const Vec3 a = vertices[size_t(indices[i])], b = vertices[size_t(indices[i + 1])], d = vertices[size_t(indices[i + 2])];
            // The triangle's normal must point the same way as the line from the shape's centre to
            // the triangle's centroid. That test is enough for outward facing because these shapes
            // are convex and centred on their bounds.
            EXPECT_GT(glm::dot(glm::cross(b - a, d - a), (a + b + d) / 3.0f - bounds.center), 0.0f) << c.what;
        }
        // Starts at 1 to leave out the seed vertex at the origin, which would stretch the measured
        // range.
        for (size_t i = 1; i < vertices.size(); ++i) {
            min = glm::min(min, vertices[i]);
            max = glm::max(max, vertices[i]);
        }
        // The vertices come out in world space, so half their range can be compared directly with
        // the extents of the world bounds.
        ExpectNear((max - min) * 0.5f, c.expectedExtents, 1e-3f, c.what);
    }
}

// ---- Bodies ----------------------------------------------------------------------------

TEST_F(PhysicsTest, DroppedBodiesComeToRestOnTheFloorAtTheirHeight) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> shape;
        float restHeight;
    };
    // The rest height is that of the object's position, not of the bottom of its shape. With the
    // shape raised by 1, a unit box has its underside 0.5 above the position, so the position
    // itself settles at -0.5.
    const Case cases[] = {
        {"unit box", [](SceneObject& o) { o.AddComponent<BoxCollider>(); }, 0.5f},
        {"box scaled by 2", [](SceneObject& o) { o.AddComponent<BoxCollider>(); o.GetTransform().SetLocalScale(Vec3(2)); }, 1.0f},
        {"ball of radius 0.25", [](SceneObject& o) { o.AddComponent<SphereCollider>().radius = 0.25f; }, 0.25f},
        {"box with its shape raised by its centre",
         [](SceneObject& o) { o.AddComponent<BoxCollider>().center = Vec3(0, 1, 0); }, -0.5f},
    };
    for (const Case& c : cases) {
        test::Stage local;
        SceneObject& floor = local.Create("Floor");
        floor.AddComponent<BoxCollider>().size = Vec3(40, 1, 40);
        floor.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        SceneObject& crate = local.Create("Crate");
        crate.GetTransform().SetPosition(Vec3(1, 4, 2));
        c.shape(crate);
        RigidBody& body = crate.AddComponent<RigidBody>();
        // The longest fall, 4.5 m, takes just under a second; the rest of the time lets the body
        // settle before its speed and tilt are checked.
        local.RunFor(4.0);
        ExpectNear(crate.GetTransform().Position(), Vec3(1, c.restHeight, 2), 0.02f, c.what);
        EXPECT_LT(glm::length(body.Velocity()), 0.05f) << c.what;
        EXPECT_LT(engine::Angle(crate.GetTransform().Rotation(), engine::kQuatIdentity), 1.0f) << c.what;
    }
}

// Three balls 5 m apart separate the effects: one under gravity, one without it, and one without
// gravity but with drag on a sideways velocity.
TEST_F(PhysicsTest, FallFollowsGravityAndUseGravityAndDragChangeIt) {
    SceneObject& free = Ball("Free", Vec3(0, 100, 0));
    SceneObject& floating = Ball("Floating", Vec3(5, 100, 0));
    SceneObject& damped = Ball("Damped", Vec3(10, 100, 0));
    Body(free);
    Body(floating, false);
    RigidBody& drag = Body(damped, false);
    drag.drag = 5.0f;
    drag.SetVelocity(Vec3(10, 0, 0));
    stage.RunFor(1.0);
    // 50 steps of 0.02 s (semi-implicit Euler: v = g t, y = g dt^2 n(n+1)/2).
    EXPECT_NEAR(free.GetComponent<RigidBody>()->Velocity().y, -9.81f, 0.01f);
    // The drop works out as 9.81 * 0.0004 * 1275 = 5.003 m. The continuous formula gives 4.905 m,
    // so the tolerance of 0.01 does tell the stepping scheme apart.
    EXPECT_NEAR(free.GetTransform().Position().y, 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 0.01f);
    // Without gravity there is nothing to move the ball, so the height is compared exactly and not
    // within a drift.
    EXPECT_FLOAT_EQ(floating.GetTransform().Position().y, 100.0f);
    // Drag k divides the velocity by 1 + k dt each step.
    EXPECT_NEAR(drag.Velocity().x, 10 * std::pow(1 + 5 * 0.02f, -50.0f), 1e-4f);
}

// A position written by game code has to win over the one the simulation holds, and the body must
// go on falling from there.
TEST_F(PhysicsTest, TeleportedDynamicBodyContinuesFromWhereGameCodePutIt) {
    Floor();
    SceneObject& crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    Body(crate);
    stage.RunFor(3.0);
    crate.GetTransform().SetPosition(Vec3(5, 3, 0));
    // Three frames are about 0.05 s, in which the crate falls a few centimetres at most. The
    // window from 2.5 to 3 therefore rules out both a crate snapped back to the floor and one left
    // hanging.
    stage.Frames(3);
    const Vec3 p = crate.GetTransform().Position();
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_LT(p.y, 3.0f);
    EXPECT_GT(p.y, 2.5f);
    stage.RunFor(3.0);
    ExpectNear(crate.GetTransform().Position(), Vec3(5, 0.5f, 0), 0.02f);
}

// The kinematic body ignores forces but still shoves a dynamic ball that it is moved into.
TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformIgnoresForcesAndPushes) {
    SceneObject& pusher = Box("Pusher", Vec3(-3, 0, 0), Vec3(1));
    RigidBody& kinematic = Body(pusher, false);
    kinematic.isKinematic = true;
    SceneObject& ball = Ball("Ball", Vec3(0, 0, 0));
    RigidBody& body = Body(ball, false);
    // On a body of mass 1 this impulse would mean 100 m/s upwards if it were applied; the height
    // check after the loop shows that it was not.
    kinematic.AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    for (int frame = 0; frame < 60; ++frame) {
        // The pusher is moved by 0.1 m a frame, through its transform alone. Its front face
        // reaches the ball at x = -0.5 in frame 20, and it ends at x = 2.9.
        pusher.GetTransform().SetPosition(Vec3(-3 + 0.1f * float(frame), 0, 0));
        stage.Frames(1);
    }
    EXPECT_NEAR(pusher.GetTransform().Position().y, 0.0f, 1e-6f);
    EXPECT_GT(body.Velocity().x, 3.0f);  // the pusher moves at 6 m/s
    EXPECT_GT(ball.GetTransform().Position().x, 2.4f);
}

// Guards the in-place update of an animated body's parts: a ray must find a limb where
// it is now, not where the body was last built.
TEST_F(PhysicsTest, RaysFindTheMovedLimbsOfAKinematicBodyWhereTheyAreNow) {
    SceneObject& soldier = Object("Soldier", Vec3(0, 0, 0));
    SceneObject& torso = Box("Torso", Vec3(0, 1, 0), Vec3(0.5f));
    SceneObject& arm = Box("Arm", Vec3(1, 1, 0), Vec3(0.2f));
    torso.SetParent(&soldier);
    // Parenting keeps the world position, so the arm stays at (1, 1, 0) and its local place on the
    // torso becomes (1, 0, 0).
    arm.SetParent(&torso);
    Body(soldier, false).isKinematic = true;
    // One frame lets the body and its limbs enter the world in their first pose, so the later
    // poses are updates and not a first build.
    stage.Frames(1);
    // Looks along z through a point from 5 m in front and names what it meets, or gives "-" for
    // nothing, so a hit and a miss can be compared in the same way.
    const auto hitAt = [](Vec3 point) {
        RaycastHit hit;
        return Physics::Raycast(point + Vec3(0, 0, -5), Vec3(0, 0, 1), hit) ? hit.object->name : std::string("-");
    };
    ASSERT_EQ(hitAt(Vec3(1, 1, 0)), "Arm");
    struct Pose {
        const char* what;
        Vec3 armLocal;    // the arm's place on the torso
        Vec3 soldierAt;
        Vec3 armWasAt;    // where the arm was a frame ago, empty now
    };
    // The poses build on each other. The arm goes from (1, 1, 0) to (0, 2, 0), then with the
    // walking body to (3, 2, 0), then down to (4, 1, 0); each pose checks that the place from the
    // one before is empty.
    for (const Pose& pose : {Pose{"arm raised", Vec3(0, 1, 0), Vec3(0), Vec3(1, 1, 0)},
                             Pose{"arm raised, body walked on", Vec3(0, 1, 0), Vec3(3, 0, 0), Vec3(0, 2, 0)},
                             Pose{"arm lowered again", Vec3(1, 0, 0), Vec3(3, 0, 0), Vec3(3, 2, 0)}}) {
        SCOPED_TRACE(pose.what);
        arm.GetTransform().SetLocalPosition(pose.armLocal);
        soldier.GetTransform().SetPosition(pose.soldierAt);
        stage.Frames(1);
        EXPECT_EQ(hitAt(arm.GetTransform().Position()), "Arm");
        EXPECT_EQ(hitAt(pose.armWasAt), "-");
        // The torso is not moved on its own, yet it has to follow the soldier in the same frame as
        // the arm.
        EXPECT_EQ(hitAt(pose.soldierAt + Vec3(0, 1, 0)), "Torso");
    }
}

// Guards the skipping of unchanged limbs: after frames without a change, a change deep
// under a body (or of a collider's own settings) still reaches the world. Each case has
// its own body, 10 m from the last.
TEST_F(PhysicsTest, AChangeDeepUnderAStillBodyReachesTheWorld) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& hand, SceneObject& elsewhere)> change;
        Vec3 handSeenAt;  // where a ray finds the hand afterwards (from the body's place)
        Vec3 emptyAt;     // where nothing is found any more
    };
    // The hand is 0.2 wide at (1, 2, 0). Scaled by 4 it reaches 0.4 to each side, up to x = 1.4,
    // so a ray at 1.35 hits and one at 1.45 misses. Moved while switched off, it ends 2 above the
    // arm at (0, 3, 0).
    const Case cases[] = {
        {"hand scaled", [](SceneObject& h, SceneObject&) { h.GetTransform().SetLocalScale(Vec3(4)); },
         Vec3(1.35f, 2, 0), Vec3(1.45f, 2, 0)},
        {"centre moved", [](SceneObject& h, SceneObject&) { h.GetComponent<BoxCollider>()->center = Vec3(0, 1, 0); },
         Vec3(1, 3, 0), Vec3(1, 2, 0)},
        {"hand moved under a still object, then the body moved up",
         [](SceneObject& h, SceneObject& e) {
             // The body has to be looked up before the hand changes its parent, because afterwards
             // this chain no longer leads to it.
             SceneObject& body = *h.Parent()->Parent();
             // The hand keeps its world position under the new parent. If it were still tied to
             // the old body, it would rise by 5 with it to (1, 7, 0).
             h.SetParent(&e);
             body.GetTransform().Translate(Vec3(0, 5, 0));
         },
         Vec3(1, 2, 0), Vec3(1, 7, 0)},
        {"collider switched off", [](SceneObject& h, SceneObject&) { h.GetComponent<BoxCollider>()->SetEnabled(false); },
         Vec3(1, 5, 0), Vec3(1, 2, 0)},
        {"hand switched off, moved and back on",
         [](SceneObject& h, SceneObject&) {
             h.SetActive(false);
             h.GetTransform().SetLocalPosition(Vec3(0, 2, 0));
             h.SetActive(true);
         },
         Vec3(0, 3, 0), Vec3(1, 2, 0)},
    };
    std::vector<SceneObject*> hands, elsewheres;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Vec3 at(10.0f * float(i), 0, 0);
        SceneObject& soldier = Object("Soldier", at);
        SceneObject& arm = Object("Arm", at + Vec3(0, 1, 0));
        SceneObject& hand = Box("Hand", at + Vec3(1, 2, 0), Vec3(0.2f));
        Box("Torso", at + Vec3(0, 1, 0), Vec3(0.5f)).SetParent(&soldier);
        arm.SetParent(&soldier);
        hand.SetParent(&arm);
        Body(soldier, false).isKinematic = true;
        hands.push_back(&hand);
        elsewheres.push_back(&Object("Elsewhere", at));
    }
    // These frames pass without a change, so the limbs count as unchanged by the time the changes
    // arrive.
    stage.Frames(5);
    // The changes are applied together to separate bodies, so one wait serves for all of them and
    // no body can hide a missed update by being next to another.
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].change(*hands[i], *elsewheres[i]);
    stage.Frames(2);
    const auto hitAt = [](Vec3 point) {
        RaycastHit hit;
        return Physics::Raycast(point + Vec3(0, 0, -3), Vec3(0, 0, 1), hit, 6.0f) ? hit.object->name : std::string("-");
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Vec3 at(10.0f * float(i), 0, 0);
        // A disabled collider has no place where it can be seen, so that case expects nothing at
        // either point.
        const bool enabled = hands[i]->GetComponent<BoxCollider>()->Enabled();
        EXPECT_EQ(hitAt(at + cases[i].handSeenAt), enabled ? "Hand" : "-");
        EXPECT_EQ(hitAt(at + cases[i].emptyAt), "-");
    }
}

// The parts of one body are on different layers, so the mask has to be applied to each part and
// not to the body as a whole.
TEST_F(PhysicsTest, RaysMaskedPastABodyStillHitItsPartsOnTheMaskedLayers) {
    // The body's own object is on layer 3 like the front part. A filter that looked at this layer
    // alone would lose the back part on layer 4.
    SceneObject& body = Object("Body", Vec3(0, 0, 5), 3);
    SceneObject& front = Box("Front", Vec3(0, 0, 4), Vec3(1), 3);
    SceneObject& back = Box("Back", Vec3(0, 0, 6), Vec3(1), 4);
    front.SetParent(&body);
    back.SetParent(&body);
    Body(body, false).isKinematic = true;
    Box("Wall", Vec3(0, 0, 10), Vec3(2), 5);
    stage.Frames(1);
    struct Case {
        uint32_t mask;
        const char* expected;
    };
    // The parts' near faces are at 3.5 and 5.5 and the wall's at 9, so the second and third rays
    // must pass through one and two excluded parts to reach their target.
    for (const Case c : {Case{1u << 3, "Front"}, {1u << 4, "Back"}, {1u << 5, "Wall"}}) {
        SCOPED_TRACE(c.expected);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, Physics::kInfinity, c.mask));
        EXPECT_EQ(hit.object->name, c.expected);
    }
}

TEST_F(PhysicsTest, CollidersOnChildrenFormOneBodyAroundTheirCentreOfMass) {
    SceneObject& dumbbell = Object("Dumbbell", Vec3(0, 5, 0));
    SceneObject& left = Ball("Left", Vec3(-1, 5, 0));
    SceneObject& right = Ball("Right", Vec3(1, 5, 0));
    left.SetParent(&dumbbell);
    right.SetParent(&dumbbell);
    RigidBody& body = Body(dumbbell, false);
    // The link to the body on the parent exists as soon as the body is added, before any frame has
    // run.
    EXPECT_EQ(left.GetComponent<SphereCollider>()->AttachedRigidBody(), &body);
    // Two equal balls at x = -1 and x = 1 balance at the parent's position, and the centre can be
    // read before the first step.
    ExpectNear(body.WorldCenterOfMass(), Vec3(0, 5, 0), 1e-4f);
    // Angular velocity is in degrees per second, so one second at 90 makes the quarter turn
    // checked below.
    body.SetAngularVelocity(Vec3(0, 90, 0));
    stage.RunFor(1.0);
    // A quarter turn about y: the children keep their places on the turning body.
    ExpectNear(dumbbell.GetTransform().Position(), Vec3(0, 5, 0), 1e-3f);
    // A quarter turn about y carries +x to -z, which takes the right ball from (1, 5, 0) to (0, 5,
    // -1).
    ExpectNear(right.GetTransform().Position(), Vec3(0, 5, -1), 0.02f);
    ExpectNear(body.AngularVelocity(), Vec3(0, 90, 0), 0.5f);
    RaycastHit hit;
    // The turned right ball now faces the ray, and the left one is behind it at z = 1, so the
    // nearest hit confirms that the world's shapes turned along with the transforms.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, -5), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.object, &right);
}

// The rotation of the principal axes is derived from the shapes until a caller sets it; then the
// set value has to be returned unchanged.
TEST_F(PhysicsTest, InertiaTensorRotationFollowsTheShapeUnlessSet) {
    // Three different edge lengths give three different moments, in proportion 20 : 17 : 5 about
    // x, y and z, so the principal axes are well defined. A cube would allow any axes.
    SceneObject& plain = Box("Plain", Vec3(0, 10, 0), Vec3(1, 2, 4));
    RigidBody& plainBody = Body(plain, false);
    EXPECT_LT(engine::Angle(plainBody.InertiaTensorRotation(), engine::kQuatIdentity), 0.01f);
    // A turned child box: the principal axes are its axes (in some order).
    SceneObject& holder = Object("Holder", Vec3(5, 10, 0));
    SceneObject& child = Box("Child", Vec3(5, 10, 0), Vec3(1, 2, 4));
    child.SetParent(&holder);
    child.GetTransform().SetLocalEulerAngles(Vec3(0, 30, 0));
    RigidBody& turned = Body(holder, false);
    const engine::Quat axes = turned.InertiaTensorRotation();
    for (const Vec3& axis : {engine::kVecRight, engine::kVecUp, engine::kVecForward}) {
        const Vec3 principal = axes * axis;
        // A principal axis may match any of the child's axes and may point either way, so the best
        // absolute dot product is taken; 1 means that the two are parallel.
        float best = 0;
        for (const Vec3& childAxis : {child.GetTransform().Right(), child.GetTransform().Up(), child.GetTransform().Forward()})
            best = std::max(best, std::abs(glm::dot(principal, childAxis)));
        EXPECT_NEAR(best, 1.0f, 1e-4f);
    }
    const engine::Quat set = engine::FromEuler(Vec3(0, 0, 45));
    turned.SetInertiaTensorRotation(set);
    EXPECT_LT(engine::Angle(turned.InertiaTensorRotation(), set), 0.01f);
    // Replacing the principal frame must leave the object's transform alone; a few steps give an
    // error in the body's pose time to show.
    stage.Frames(3);
    ExpectNear(holder.GetTransform().Position(), Vec3(5, 10, 0), 1e-5f);  // the body did not jump
}

// Guards against a turned principal frame swelling a body's bounds so that it shares a
// sleep island with neighbours it never touches, and keeps them from sleeping.
TEST_F(PhysicsTest, BodyAtRestSleepsBesideANeighbourThatKeepsTurning) {
    // The two flags turn the principal frame of either cube, both or neither; the outcome has to
    // be the same in the four combinations.
    struct Case {
        const char* what;
        bool turnSpinnerFrame;
        bool turnRestingFrame;
    };
    const Case cases[] = {
        {"plain frames", false, false},
        {"the spinner's frame turned", true, false},
        {"the resting body's frame turned", false, true},
        {"both frames turned", true, true},
    };
    const engine::Quat turned = engine::FromEuler(Vec3(35, 40, 50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage local;
        SceneObject& floor = local.Create("Floor");
        floor.AddComponent<BoxCollider>().size = Vec3(40, 1, 40);
        floor.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        // Debris-sized cubes 0.3 m apart: a floating one turning for ever, one at rest.
        SceneObject& spinner = local.Create("Spinner");
        // With half size 0.15 the cube floats 0.1 above the floor. Turning about y its corners
        // reach 0.21 out, while the resting cube begins at x = 0.45, so they do not touch.
        spinner.GetTransform().SetPosition(Vec3(0, 0.25f, 0));
        spinner.AddComponent<BoxCollider>().size = Vec3(0.3f);
        RigidBody& spin = spinner.AddComponent<RigidBody>();
        spin.useGravity = false;
        spin.angularDrag = 0.0f;
        SceneObject& resting = local.Create("Resting");
        resting.GetTransform().SetPosition(Vec3(0.6f, 0.15f, 0));
        resting.AddComponent<BoxCollider>().size = Vec3(0.3f);
        RigidBody& rest = resting.AddComponent<RigidBody>();
        // The frames are turned before the spin is given and before the first step, so the run
        // starts with them in place.
        if (c.turnSpinnerFrame) spin.SetInertiaTensorRotation(turned);
        if (c.turnRestingFrame) rest.SetInertiaTensorRotation(turned);
        spin.SetAngularVelocity(Vec3(0, 45, 0));
        local.RunFor(4.0);
        // The spinner has no angular drag and has to be still turning; if it had stopped, the
        // resting cube falling asleep would prove nothing.
        EXPECT_FALSE(spin.IsSleeping());
        EXPECT_TRUE(rest.IsSleeping());
        ExpectNear(resting.GetTransform().Position(), Vec3(0.6f, 0.15f, 0), 0.01f);
    }
}

namespace {

/// A flat ground mesh like a terrain chunk's: 2 m cells of two triangles, top at y = 0.
void GroundGrid(MeshCollider& mesh, int cells) {
    // Cells are 2 m wide, so half the grid's width in metres equals the number of cells: 20 cells
    // reach from -20 to 20.
    const float half = float(cells);
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) vertices.push_back(Vec3(2.0f * float(x) - half, 0, 2.0f * float(z) - half));
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // A row holds cells + 1 vertices. With 20 cells, the cell at z = 1, x = 0 has a = 21
            // and b = 22 in its own row and d = 42 and c = 43 in the next.
            const int a = z * (cells + 1) + x, b = a + 1, d = a + cells + 1, c = d + 1;
            // Wound so that the faces point up by the right-hand rule: (2,0,2) x (2,0,0) = (0,4,0)
            // for the first triangle.
            indices.insert(indices.end(), {a, c, b, a, d, c});
        }
    mesh.SetMesh(std::move(vertices), std::move(indices));
}

}  // namespace

// Guards against thin debris landing flat at speed ending under a zero-thickness ground
// mesh: an edge driven deeper than half the piece's thickness in one step flipped the
// contact and pulled the piece through.
TEST_F(PhysicsTest, ThinPlanksThrownOntoTheGroundRestOnTopAndSleep) {
    for (const float thickness : {0.05f, 0.1f, 0.2f}) {
        SCOPED_TRACE("planks " + std::to_string(thickness) + " m thick");
        test::Stage local;
        SceneObject& ground = local.Create("Ground");
        MeshCollider& mesh = ground.AddComponent<MeshCollider>();
        // Set before the mesh is given, and it marks the space under the surface as solid, which a
        // surface without thickness cannot show by its triangles.
        mesh.solidBelow = true;
        GroundGrid(mesh, 20);
        std::vector<RigidBody*> planks;
        for (int i = 0; i < 40; ++i) {
            SceneObject& plank = local.Create("Plank");
            // Eight planks to a row, 2.2 m apart, in rows 2.5 m apart and at three heights. The
            // planks are 0.9 long, so none start in contact. The integer division by 8 is meant:
            // it gives the row.
            plank.GetTransform().SetPosition(Vec3(float(i % 8) * 2.2f - 8, 1.5f + float(i % 3), float(i / 8) * 2.5f - 6));
            // The remainders spread the angles widely but repeat exactly from run to run, so a
            // failing plank can be found again.
            plank.GetTransform().SetRotation(engine::FromEuler(Vec3(float(i * 37 % 90), float(i * 53 % 180), 10)));
            plank.AddComponent<BoxCollider>().size = Vec3(0.9f, thickness, 0.25f);
            RigidBody& body = plank.AddComponent<RigidBody>();
            body.mass = 3.0f;
            // The downward speed is 6 to 9 m/s before gravity adds to it. At 9 m/s a step of 0.02
            // s covers 0.18 m, more than the whole thickness of the two thinner kinds.
            body.SetVelocity(Vec3(float(i % 5) - 2, -6.0f - float(i % 4), float(i % 7) - 3));
            body.SetAngularVelocity(Vec3(float(i % 6) * 4 - 10, float(i % 3) * 5, 12 - float(i % 5) * 6));
            planks.push_back(&body);
        }
        local.RunFor(8.0);
        int under = 0, stirring = 0;
        for (RigidBody* plank : planks) {
            // Counting first and checking afterwards makes a failure say how many of the 40 planks
            // went wrong, not just that one did.
            under += plank->Owner().GetTransform().Position().y < 0.0f ? 1 : 0;
            stirring += plank->IsSleeping() ? 0 : 1;
        }
        EXPECT_EQ(under, 0);
        EXPECT_EQ(stirring, 0);
    }
}

// Shared mesh lists are read by the world where they are: a second copy of a terrain's
// triangles held in the world was most of what the ground cost.
TEST_F(PhysicsTest, SharedMeshListsAreReadInPlaceHeldWhileUsedAndCollideAsTheirOwnWould) {
    const auto vertices = std::make_shared<const std::vector<Vec3>>(
        std::vector<Vec3>{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    // Wound the other way round from the mesh in the earlier test: by the right-hand rule these
    // triangles face up.
    const auto indices = std::make_shared<const std::vector<int>>(std::vector<int>{0, 2, 1, 0, 3, 2});
    SceneObject& ground = Object("Ground", Vec3(0));
    MeshCollider& mesh = ground.AddComponent<MeshCollider>();
    mesh.solidBelow = true;
    mesh.SetSharedMesh(vertices, indices);
    SceneObject& raised = Object("Raised", Vec3(20, 0, 0));
    // The doubled size takes the quad from 10 m to 20 m across, so the ray at (28, 8) can hit it
    // just when the scale is applied, since the unscaled quad ends at x = 25.
    raised.GetTransform().SetLocalScale(Vec3(2));
    raised.GetTransform().SetPosition(Vec3(20, 1, 0));
    raised.AddComponent<MeshCollider>().SetSharedMesh(vertices, indices);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(1, 5, 1), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Vec3(28, 5, 8), Vec3(0, -1, 0), hit)) << "scaled: the corner 10 m out";
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    // Held here, by both colliders and by the world for each; the scaled one's vertices
    // are the world's own scaled copy.
    EXPECT_EQ(vertices.use_count(), 4);
    // The index list has one holder more than the vertices: scaling changes positions but not
    // indices, so the world can read the same indices for the scaled mesh as well.
    EXPECT_EQ(indices.use_count(), 5);

    // Solid ground as a mesh of the collider's own is: a plank under the surface comes up.
    SceneObject& plank = Object("Plank", Vec3(0, -0.3f, 0));
    // With its centre at -0.3 and a thickness of 0.05, the plank starts wholly below the surface.
    plank.AddComponent<BoxCollider>().size = Vec3(0.9f, 0.05f, 0.25f);
    plank.AddComponent<RigidBody>().mass = 3.0f;
    stage.RunFor(3.0);
    EXPECT_GT(plank.GetTransform().Position().y, 0.0f);

    // The world lets the lists go with the collider; new vectors let them go at once.
    engine::Destroy(ground);
    raised.GetComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1});
    // The four holders become three because the raised collider dropped its share at once. The
    // destroyed ground's collider and the world's share for it are let go in the frames that
    // follow.
    EXPECT_EQ(vertices.use_count(), 3);
    stage.Frames(2);
    // The one holder left is the local variable in this test.
    EXPECT_EQ(vertices.use_count(), 1);
    EXPECT_EQ(indices.use_count(), 1);
    // The replacement mesh has to be in use too, not merely the old lists released.
    EXPECT_TRUE(Physics::Raycast(Vec3(20.2f, 5, 0.2f), Vec3(0, -1, 0)));
}

// A sleeping body is not stepped, so a change of gravity has to wake it or it would stay where it
// is.
TEST_F(PhysicsTest, GravityChangeReachesSleepingBodies) {
    SceneObject& crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    Floor();
    RigidBody& body = Body(crate);
    stage.RunFor(4.0);
    ASSERT_TRUE(body.IsSleeping());
    Physics::SetGravity(Vec3(0, 9.81f, 0));
    stage.RunFor(0.5);
    // Half a second of upward gravity lifts the crate by about 0.5 * 9.81 * 0.25 = 1.2 m, from 0.5
    // to about 1.7.
    EXPECT_GT(crate.GetTransform().Position().y, 1.0f);
    EXPECT_EQ(Physics::Gravity(), Vec3(0, 9.81f, 0));
}

// Guards the world made only with its first member: until then steps, queries and a
// gravity change must work, and what is added later must see that gravity.
TEST_F(PhysicsTest, AWorldWithNothingInItAnswersQueriesAndLaterBodiesFallUnderItsGravity) {
    // Set while the stage has no colliders or bodies, so the value has to be kept somewhere until
    // something needs it.
    Physics::SetGravity(Vec3(0, -20.0f, 0));
    stage.Frames(5);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_TRUE(Physics::RaycastAll(Vec3(0, 10, 0), Vec3(0, -1, 0)).empty());
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0), 100.0f).empty());
    EXPECT_EQ(Physics::Gravity(), Vec3(0, -20.0f, 0));

    RigidBody& body = Body(Ball("Ball", Vec3(0, 5, 0)));
    stage.RunFor(0.2);
    // The expected speed is -4 m/s with 0.4 to spare; under 9.81 the ball would have reached about
    // -2.
    EXPECT_NEAR(body.Velocity().y, -20.0f * 0.2f, 20.0f * 0.02f);  // within a step: not 9.81
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.object->name, "Ball");
}

// Force and Acceleration are spread over the step and so take the factor 0.02; Force and Impulse
// are divided by the mass. The four cases cover the combinations: 0.1, 0.2, 5 and 10 m/s.
TEST_F(PhysicsTest, ForceModesScaleByMassAndStep) {
    struct Case {
        ForceMode mode;
        float speed;  // after one step, for 10 units on a body of mass 2
    };
    const Case cases[] = {{ForceMode::Force, 10 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 10 * 0.02f},
                          {ForceMode::Impulse, 10 / 2.0f},
                          {ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        test::Stage local;
        SceneObject& ball = local.Create("Ball");
        ball.AddComponent<SphereCollider>();
        RigidBody& body = ball.AddComponent<RigidBody>();
        body.useGravity = false;
        body.mass = 2.0f;
        // Frames of 1/60 s do not line up with steps of 0.02 s: two frames, 0.033 s, hold one
        // step, and the third, at 0.05 s, brings the second. With other counts, the force might be
        // checked before a step has used it.
        local.Frames(2);  // one step so far
        body.AddForce(Vec3(10, 0, 0), c.mode);
        local.Frames(1);  // the next step
        EXPECT_NEAR(body.Velocity().x, c.speed, 1e-4f) << int(c.mode);
        local.Frames(3);  // a force acts for one step only
        // More steps have passed and the speed is unchanged, so the force was cleared after its
        // one step and not applied again.
        EXPECT_NEAR(body.Velocity().x, c.speed, 1e-4f) << int(c.mode);
    }
}

// Strength falls in a straight line from full at the centre to nothing at the radius, measured to
// the nearest point of the collider and not to the object's position.
TEST_F(PhysicsTest, ExplosionFallsOffWithDistanceToTheNearestSurface) {
    SceneObject& near = Ball("Near", Vec3(2, 0, 0));
    SceneObject& far = Box("Far", Vec3(0, 0, 5.5f), Vec3(1));
    // The surface is at 10.6 - 0.5 = 10.1, just beyond the radius, so the ball must feel nothing.
    SceneObject& outside = Ball("Outside", Vec3(-10.6f, 0, 0));
    SceneObject& fixed = Ball("Fixed", Vec3(0, 0, -2));
    for (SceneObject* o : {&near, &far, &outside, &fixed}) Body(*o, false);
    // Within the radius, but kinematic: the explosion has to leave it where it is.
    fixed.GetComponent<RigidBody>()->isKinematic = true;
    stage.Frames(2);
    for (SceneObject* o : {&near, &far, &outside, &fixed})
        o->GetComponent<RigidBody>()->AddExplosionForce(100, Vec3(0), 10, 0, ForceMode::Impulse);
    // Nearest surfaces at 1.5 and 5 of a radius of 10: 85% and 50% of the force.
    ExpectNear(near.GetComponent<RigidBody>()->Velocity(), Vec3(85, 0, 0), 0.5f);
    // Measured to its centre, the box would get 45; its near face at 5 gives the 50 expected here.
    // The impulse shows in the velocity at once, without a frame in between.
    ExpectNear(far.GetComponent<RigidBody>()->Velocity(), Vec3(0, 0, 50), 0.5f);
    ExpectNear(outside.GetComponent<RigidBody>()->Velocity(), Vec3(0), 1e-6f);
    ExpectNear(fixed.GetComponent<RigidBody>()->Velocity(), Vec3(0), 1e-6f);
    stage.Frames(3);
    ExpectNear(fixed.GetTransform().Position(), Vec3(0, 0, -2), 1e-6f);
}

TEST_F(PhysicsTest, ExplosionUpwardsModifierLiftsAndForceModeActsOverTheNextStep) {
    // Two balls mirrored about the centre get the same force, one with the upwards modifier and
    // one without, so the difference between them is the modifier alone.
    SceneObject& lifted = Ball("Lifted", Vec3(3, 0, 0));
    SceneObject& level = Ball("Level", Vec3(-3, 0, 0));
    RigidBody& up = Body(lifted, false);
    RigidBody& flat = Body(level, false);
    stage.Frames(2);
    up.AddExplosionForce(100, Vec3(0), 10, 3.0f);
    flat.AddExplosionForce(100, Vec3(0), 10);
    EXPECT_FLOAT_EQ(flat.Velocity().x, 0.0f);  // a force waits for the step
    stage.Frames(1);
    // 75 N on 1 kg for 0.02 s; lifted along (3, 3, 0) from the lowered centre.
    ExpectNear(flat.Velocity(), Vec3(-1.5f, 0, 0), 1e-3f);
    // The modifier of 3 lowers the centre for the direction alone. The strength still uses the
    // real centre: the surface at 2.5 of 10 gives 75%, so the speed stays 1.5 m/s, split as about
    // 1.06 along x and y.
    ExpectNear(up.Velocity(), Vec3(1.5f, 1.5f, 0) / std::sqrt(2.0f), 1e-3f);
}

// ---- Contacts --------------------------------------------------------------------------

TEST_F(PhysicsTest, BodyFallingThroughATriggerEntersOnceEachTimeItEnters) {
    // The zone reaches from y = -1 to 1 and the ball spends many steps inside, so a report per
    // step would show as extra entries in the logs.
    SceneObject& zone = Box("Zone", Vec3(0, 0, 0), Vec3(4, 2, 4));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    auto& zoneLog = zone.AddComponent<ContactLog>();
    SceneObject& ball = Ball("Ball", Vec3(0, 5, 0));
    auto& ballLog = ball.AddComponent<ContactLog>();
    RigidBody& body = Body(ball);
    stage.RunFor(2.0);  // falls through and out below
    EXPECT_LT(ball.GetTransform().Position().y, -5.0f);
    EXPECT_EQ(zoneLog.triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(ballLog.triggers, std::vector<std::string>{"Zone"});
    // A trigger raises the trigger callback and not the collision one.
    EXPECT_TRUE(zoneLog.collisions.empty());

    ball.GetTransform().SetPosition(Vec3(0, 5, 0));
    // Without this the ball would keep the speed of nearly 20 m/s from its first fall; at rest,
    // the second fall repeats the first.
    body.SetVelocity(Vec3(0));
    stage.RunFor(2.0);
    // The ball left the zone before it was put back above, so coming in again counts as a new
    // entry.
    EXPECT_EQ(zoneLog.triggers, (std::vector<std::string>{"Ball", "Ball"}));
    EXPECT_EQ(ballLog.triggers, (std::vector<std::string>{"Zone", "Zone"}));
}

// Guards the plain overlap test that answers pairs with a trigger (boxes and spheres, alone
// or in a compound) and the library's contacts that answer the others: either way a shape
// 4 mm from a trigger's face enters it, and one 5 cm away does not.
TEST_F(PhysicsTest, AShapeEntersATriggerWithinACentimetreWhateverItsShape) {
    struct Case {
        const char* what;
        std::function<SceneObject&(Vec3 at)> make;  // a kinematic body
        const char* entered;  // the object the trigger is told of
    };
    const Case cases[] = {
        {"turned box",
         [this](Vec3 at) -> SceneObject& {
             // Turned about three axes, so a corner is the nearest part to the trigger and the
             // test has to use the box's real orientation.
             SceneObject& box = Box("Turned", at, Vec3(1, 0.6f, 0.8f));
             box.GetTransform().SetEulerAngles({30, 45, 20});
             return box;
         },
         "Turned"},
        {"sphere", [this](Vec3 at) -> SceneObject& { return Ball("Sphere", at, 0.3f); }, "Sphere"},
        {"limb of a compound",
         [this](Vec3 at) -> SceneObject& {
             SceneObject& body = Object("Body", at);
             // The body's object has no collider of its own. The trigger has to be told of the
             // limb that touched it, and the other limb, 1 m further off, must not be reported.
             Box("Near", at, Vec3(0.4f)).SetParent(&body);
             Box("Far", at + Vec3(1, 0, 0), Vec3(0.4f)).SetParent(&body);
             return body;
         },
         "Near"},
        {"capsule",
         [this](Vec3 at) -> SceneObject& {
             SceneObject& capsule = Object("Capsule", at);
             capsule.AddComponent<CapsuleCollider>().height = 1.5f;
             capsule.GetTransform().SetEulerAngles({0, 0, 60});
             return capsule;
         },
         "Capsule"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Cases share one stage, 20 m apart, so the shapes of one case cannot touch the trigger of
        // another.
        const Vec3 at(0, 0, 20.0f * float(i));
        SceneObject& zone = Box("Zone", at, Vec3(1, 4, 4));
        zone.GetComponent<BoxCollider>()->isTrigger = true;
        auto& log = zone.AddComponent<ContactLog>();
        SceneObject& other = cases[i].make(at + Vec3(3, 0, 0));
        Body(other, false).isKinematic = true;
        // The body first enters the world 3 m away, so what follows is an approach and not a start
        // in contact.
        stage.Frames(1);
        // Puts the other's nearest side `gap` from the trigger's face at x = 0.5.
        const auto placeAt = [&](float gap) {
            // Takes the lowest x over the colliders of the whole object, so for the compound it is
            // the near limb that is measured.
            float nearest = 1e9f;
            for (Collider* c : other.GetComponentsInChildren<Collider>())
                nearest = std::min(nearest, c->WorldBounds().Min().x);
            // The shift is the wanted place minus the present one, so the helper works from
            // wherever the previous call left the object.
            other.GetTransform().Translate(Vec3(at.x + 0.5f + gap - nearest, 0, 0), true);
            stage.Frames(2);
        };
        placeAt(0.05f);
        EXPECT_TRUE(log.triggers.empty());
        // Moving in from 5 cm to 4 mm turns the expected result around, with nothing else changed
        // between the two checks.
        placeAt(0.004f);
        EXPECT_EQ(log.triggers, std::vector<std::string>{cases[i].entered});
    }
}

// Guards the edge-to-edge axes of the boxes' overlap test: two cubes whose closest parts
// are crossing edges, apart along a diagonal no face (and no bounding box) separates.
TEST(PhysicsContactTest, CubesWithCrossingEdgesEnterATriggerOnlyWhenTheEdgesMeet) {
    // The diagonal runs from the trigger's centre through its edge at (0.5, 0.5), the side on
    // which the cube is placed.
    const Vec3 diagonal = glm::normalize(Vec3(1, 1, 0));
    // An edge along (1, -1, 0) points back at the trigger's edge along z.
    const Vec3 along = glm::normalize(Vec3(1, -1, 0));
    // A unit vector at right angles to `along`, leaning half back towards the trigger and half
    // along z. With it the cube's edge, and not a face, points at the trigger.
    const Vec3 u = (-Vec3(1, 1, 0) + std::sqrt(2.0f) * Vec3(0, 0, 1)) * 0.5f;
    const engine::Quat turned = glm::quat_cast(glm::mat3(along, u, glm::cross(along, u)));
    for (const auto& [gap, enters] : {std::pair{0.05f, false}, {0.004f, true}}) {
        SCOPED_TRACE(gap);
        test::Stage fresh;
        SceneObject& zone = fresh.Create("Zone");
        auto& box = zone.AddComponent<BoxCollider>();
        box.isTrigger = true;
        auto& log = zone.AddComponent<ContactLog>();
        SceneObject& cube = fresh.Create("Cube");
        cube.AddComponent<BoxCollider>();
        cube.AddComponent<RigidBody>().isKinematic = true;
        // A unit cube's edge is sqrt(0.5) = 0.707 from its centre, so at 1.414 the two edges just
        // meet and `gap` is the space between them. At a gap of 0.05 the cube's bounding box still
        // reaches in to about x = 0.18, inside the trigger's 0.5.
        cube.GetTransform().SetPositionAndRotation(diagonal * (2.0f * std::sqrt(0.5f) + gap), turned);
        fresh.Frames(2);
        EXPECT_EQ(log.triggers.size(), enters ? 1u : 0u);
    }
}

TEST_F(PhysicsTest, ResidentInATriggerIsNotReportedAgainAndMovingTriggerFindsSleepingBody) {
    Floor();
    SceneObject& crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    Body(crate);
    auto& crateLog = crate.AddComponent<ContactLog>();
    stage.RunFor(4.0);  // asleep by now
    ASSERT_TRUE(crate.GetComponent<RigidBody>()->IsSleeping());
    // Created away from the crate and only once the crate is asleep, so the entry has to come from
    // the trigger's own movement.
    SceneObject& zone = Box("Zone", Vec3(10, 1, 0), Vec3(2));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    stage.Frames(3);
    zone.GetTransform().SetPosition(Vec3(0, 1, 0));
    // The trigger stays over the crate for two seconds, yet one entry is expected: staying inside
    // is not entering.
    stage.RunFor(2.0);
    EXPECT_EQ(crateLog.triggers, std::vector<std::string>{"Zone"});
}

TEST_F(PhysicsTest, CollisionReportsTheOtherSideAndVelocitiesFromBeforeTheImpact) {
    SceneObject& a = Ball("A", Vec3(-2, 0, 0));
    SceneObject& b = Ball("B", Vec3(2, 0, 0));
    auto& logA = a.AddComponent<ContactLog>();
    auto& logB = b.AddComponent<ContactLog>();
    // The balls start 4 m apart with radii of 0.5, so they close 3 m at 5 m/s and meet after about
    // 0.6 s, well within the run.
    Body(a, false).SetVelocity(Vec3(3, 0, 0));
    Body(b, false).SetVelocity(Vec3(-2, 0, 0));
    stage.RunFor(2.0);
    ASSERT_EQ(logA.collisions.size(), 1u);
    ASSERT_EQ(logB.collisions.size(), 1u);
    const Collision& toA = logA.collisions[0];
    EXPECT_EQ(toA.collider, b.GetComponent<SphereCollider>());
    EXPECT_EQ(toA.object, &b);
    EXPECT_EQ(toA.rigidBody, b.GetComponent<RigidBody>());
    // Relative velocity is the other side's minus the receiver's: -2 - 3 = -5 for A and 3 - (-2) =
    // 5 for B. Taken after the impact, it would no longer show these speeds.
    ExpectNear(toA.relativeVelocity, Vec3(-5, 0, 0), 1e-3f);
    ExpectNear(logB.collisions[0].relativeVelocity, Vec3(5, 0, 0), 1e-3f);
    ASSERT_FALSE(toA.contactPoints.empty());
    ASSERT_EQ(toA.contactPoints.size(), toA.contactNormals.size());
    // Normals point from the other object towards the receiver, so the two sides get opposite
    // signs.
    ExpectNear(toA.contactNormals[0], Vec3(-1, 0, 0), 1e-3f);
    ExpectNear(logB.collisions[0].contactNormals[0], Vec3(1, 0, 0), 1e-3f);
    EXPECT_NEAR(toA.contactPoints[0].y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, BodyLandingOnStaticFloorReportsItsImpactSpeedOnceWhileResting) {
    SceneObject& floor = Floor();
    auto& floorLog = floor.AddComponent<ContactLog>();
    SceneObject& ball = Ball("Ball", Vec3(0, 2.5f, 0));
    auto& ballLog = ball.AddComponent<ContactLog>();
    Body(ball);
    stage.RunFor(4.0);
    // The ball lies on the floor for most of the four seconds; a contact that lasts must not be
    // reported a second time.
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    ASSERT_EQ(floorLog.collisions.size(), 1u);
    // Dropped 2 m: sqrt(2 g h) = 6.26 m/s, within a step of gravity.
    const Collision& landing = ballLog.collisions[0];
    // Positive because the floor's zero velocity minus the ball's downward one points up. One step
    // of gravity is 0.2 m/s, which the tolerance allows for.
    EXPECT_NEAR(landing.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.0f), 0.25f);
    // A floor without a body is still reported through its object and collider, so receivers have
    // to expect a null body here.
    EXPECT_EQ(landing.rigidBody, nullptr);
    EXPECT_EQ(landing.object, &floor);
    ExpectNear(landing.contactNormals[0], Vec3(0, 1, 0), 1e-3f);
    EXPECT_NEAR(floorLog.collisions[0].relativeVelocity.y, -landing.relativeVelocity.y, 1e-4f);
}

TEST_F(PhysicsTest, ReceiversMayDestroyAndChangeObjectsWhileBodiesAreSimulated) {
    Floor();
    SceneObject& bomb = Ball("Bomb", Vec3(0, 2, 0));
    // Taken while the bomb is alive; the reference turns false once the object is destroyed, so it
    // can be tested safely at the end.
    const engine::Ref<SceneObject> bombRef(bomb);
    Body(bomb);
    SceneObject& crate = Box("Crate", Vec3(3, 0.5f, 0), Vec3(1));
    Body(crate);
    SceneObject& spawned = Object("Spawned", Vec3(-3, 0.5f, 0));
    // Runs inside contact delivery. It destroys the object being told, strips the body from
    // another and gives a third a collider and a body, so delivery has to cope with the world
    // changing under it.
    bomb.AddComponent<ContactLog>().onCollision = [&](ContactLog& log, const Collision&) {
        engine::Destroy(log.Owner());
        engine::Destroy(*crate.GetComponent<RigidBody>());
        spawned.AddComponent<BoxCollider>();
        Body(spawned);
    };
    // Bodies destroyed between frames mid-flight too.
    std::vector<engine::Ref<SceneObject>> flying;
    for (int i = 0; i < 5; ++i) {
        SceneObject& shot = Ball("Shot", Vec3(float(i) * 2 - 4, 6, 4));
        Body(shot).SetVelocity(Vec3(0, 0, -3));
        flying.emplace_back(shot);
    }
    // A third of a second: the shots have fallen about half a metre from 6 m and are still in the
    // air. The bomb needs about 0.55 s to land, so its hook fires after the shots are gone.
    stage.Frames(20);
    for (auto& shot : flying) engine::Destroy(*shot);
    stage.RunFor(3.0);
    EXPECT_FALSE(bombRef);
    EXPECT_EQ(crate.GetComponent<RigidBody>(), nullptr);
    // Losing the body leaves the crate's collider in place, so the crate stays where it stood.
    ExpectNear(crate.GetTransform().Position(), Vec3(3, 0.5f, 0), 0.02f);  // static now
    ExpectNear(spawned.GetTransform().Position(), Vec3(-3, 0.5f, 0), 0.02f);
    RaycastHit hit;
    // The ray passes through the spot where the bomb landed; reaching the floor shows that its
    // collider left the world with it.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.object->name, "Floor");
}

TEST_F(PhysicsTest, RemovingTheFloorWakesTheBodiesSleepingOnIt) {
    SceneObject& floor = Floor();
    SceneObject& crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    RigidBody& body = Body(crate);
    stage.RunFor(4.0);
    ASSERT_TRUE(body.IsSleeping());
    engine::Destroy(floor);
    stage.RunFor(0.5);
    // In half a second the crate can fall about 1.2 m from 0.5; crossing -0.5 shows that it woke
    // soon after its support went.
    EXPECT_LT(crate.GetTransform().Position().y, -0.5f);
}

TEST_F(PhysicsTest, ObjectsKeptAcrossLoadsMoveIntoTheNewSceneWorld) {
    SceneObject& kept = Box("Kept", Vec3(0, 0, 5), Vec3(2));
    kept.KeepAcrossLoads();
    // Behind the kept box on the same line. A list of all hits would still include it if the old
    // scene's colliders had survived the load.
    Box("Left", Vec3(0, 0, 10), Vec3(2));
    stage.Load("Empty");
    const auto hits = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, &kept);
}

TEST_F(PhysicsTest, BodiesMadeWhileASceneIsTornDownDoNotOutliveItsWorld) {
    // Destruction steps that spawn physics objects: those objects die with the old scene
    // without steps of their own, and must not be touched afterwards.
    auto spawn = [](test::Probe&) {
        // Spawned while its scene is being torn down, so this object and its body are added to a
        // world that is about to go.
        SceneObject& debris = SceneObject::Create("Debris");
        debris.AddComponent<SphereCollider>();
        debris.AddComponent<RigidBody>();
    };
    Ball("Bomb", Vec3(0)).AddComponent<test::Probe>().onDestroy = spawn;
    SceneObject& kept = Ball("Kept", Vec3(5, 0, 0));
    kept.KeepAcrossLoads();
    // The kept ball survives this load, as the last check shows, so its own hook is left for the
    // time when the stage itself is taken down.
    kept.AddComponent<test::Probe>().onDestroy = spawn;
    stage.Frames(2);
    stage.Load("Empty");
    stage.Frames(5);
    // The sphere reaches the kept ball at x = 5 and also the origin where the bomb stood, so
    // leftover debris there would raise the count.
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 10).size(), 1u);  // the kept ball
}

TEST_F(PhysicsTest, SceneFilesSetPhysicsFields) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "physics_scene";
    // Output streams do not create directories, so the scene folder has to exist before the files
    // are written into it.
    std::filesystem::create_directories(dir / "scenes");
    // The temporary stream is destroyed at the end of the statement, which closes the file, so its
    // text is on disk before the stage below reads it.
    std::ofstream(dir / "build.json") << R"({"scenes": ["Drop"]})";
    std::ofstream(dir / "scenes" / "Drop.json") << R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Pill", "position": [0, 3, 0], "rotation": [0, 0, 90],
         "components": [{"type": "CapsuleCollider", "radius": 0.25, "height": 2, "direction": 1},
                        {"type": "RigidBody", "mass": 3, "drag": 0.1, "angularDrag": 1, "isKinematic": false, "useGravity": true}]},
        {"name": "Zone", "components": [{"type": "SphereCollider", "isTrigger": true, "center": [0, 10, 0], "radius": 2}]},
        {"name": "Walker", "position": [5, 1.1, 0],
         "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "slopeLimit": 40,
                         "stepOffset": 0.2, "skinWidth": 0.01, "center": [0, 0, 0]}]}
    ]})";
    test::Stage local(test::AssetsAt(dir));
    local.Load("Drop");
    local.RunFor(4.0);
    SceneObject* pill = SceneObject::Find("Pill");
    // Stops the test when the object was not loaded, since the lines after it follow the pointer.
    ASSERT_NE(pill, nullptr);
    EXPECT_FLOAT_EQ(pill->GetComponent<RigidBody>()->mass, 3.0f);
    // The capsule runs along its own y axis and the object is turned by 90 degrees about z, so it
    // lies flat and rests at its radius, 0.25.
    EXPECT_NEAR(pill->GetTransform().Position().y, 0.25f, 0.02f);  // lying on its side
    // The zone's object has no position in the file; the sphere is found at y = 10 because its
    // centre was read as well.
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 10, 0), 0.1f).size() == 1);
    auto* walker = SceneObject::Find("Walker")->GetComponent<CharacterController>();
    EXPECT_FLOAT_EQ(walker->slopeLimit, 40.0f);
    EXPECT_FLOAT_EQ(walker->ScaledRadius(), 0.4f);
}

// ---- Character controller -------------------------------------------------------------

class ControllerTest : public PhysicsTest {
protected:
    // Takes the place of the feet: the object's position is the capsule's middle, 1 m higher for a
    // 2 m capsule, plus 0.02 so that it starts clear of the ground.
    CharacterController& Walker(Vec3 feet) {
        SceneObject& walker = Object("Walker", feet + Vec3(0, 1.0f + 0.02f, 0));
        return walker.AddComponent<CharacterController>();
    }
    /// Walks for `seconds` at `speed` along `direction`, with gravity, one Move a frame.
    void Walk(CharacterController& controller, Vec3 direction, float speed, double seconds) {
        float fall = 0.0f;
        // The end is measured on the stage's clock, which moves with the frame run inside the
        // loop; without that call the loop would not finish.
        const double end = engine::Time::UnscaledTime() + seconds;
        while (engine::Time::UnscaledTime() < end) {
            const float dt = float(stage.FrameTime());
            // While grounded, the fall speed is held at a small -1 instead of 0 so that each Move
            // presses down and finds the ground again. In the air it builds up with gravity.
            fall = controller.IsGrounded() ? -1.0f : fall - 9.81f * dt;
            controller.Move(direction * speed * dt + Vec3(0, fall * dt, 0));
            stage.Frames(1);
        }
    }
    // Undoes just the half height, so a walker standing on a floor at 0 reads 0.02 and not 0.
    Vec3 Feet(const CharacterController& c) { return c.GetTransform().Position() - Vec3(0, 1.0f, 0); }
};

TEST_F(ControllerTest, StandsGroundedOnTheFloorAndFallsWhenThereIsNone) {
    Floor();
    CharacterController& walker = Walker(Vec3(0, 0.5f, 0));
    Walk(walker, Vec3(0), 0, 1.0);
    EXPECT_TRUE(walker.IsGrounded());
    EXPECT_NEAR(Feet(walker).y, 0.02f, 0.005f);
    // Each Move still asks for 1 m/s downwards, so a velocity of zero means that it reports the
    // movement achieved and not the one requested.
    EXPECT_NEAR(walker.Velocity().y, 0.0f, 1e-3f);
    // The floor reaches 20 m from the origin, so at x = 100 there is nothing underneath.
    walker.GetTransform().SetPosition(Vec3(100, 5, 0));
    Walk(walker, Vec3(0), 0, 0.2);
    EXPECT_FALSE(walker.IsGrounded());
    EXPECT_LT(walker.Velocity().y, -1.0f);
}

TEST_F(ControllerTest, ClimbsSlopesUpToItsLimitOnly) {
    struct Case {
        float degrees;
        bool climbs;
    };
    const Case cases[] = {{20, true}, {40, true}, {60, false}};
    for (const Case& c : cases) {
        test::Stage local;
        SceneObject& floor = local.Create("Floor");
        floor.AddComponent<BoxCollider>().size = Vec3(40, 1, 40);
        floor.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        // A ramp rising along +z from z = 2, its top face through (0, 0, 2).
        const float a = c.degrees * 3.14159265f / 180;
        SceneObject& ramp = local.Create("Ramp");
        ramp.AddComponent<BoxCollider>().size = Vec3(6, 1, 20);
        ramp.GetTransform().SetEulerAngles(Vec3(-c.degrees, 0, 0));
        // Places the box by the near edge of its top face: from (0, 0, 2) go 10 up the slope and
        // 0.5 into the box. At 20 degrees that is y = 3.42 - 0.47 = 2.95 and z = 2 + 9.40 + 0.17 =
        // 11.57.
        ramp.GetTransform().SetPosition(Vec3(0, 10 * std::sin(a) - 0.5f * std::cos(a), 2 + 10 * std::cos(a) + 0.5f * std::sin(a)));
        SceneObject& object = local.Create("Walker");
        object.GetTransform().SetPosition(Vec3(0, 1.02f, 0));
        auto& walker = object.AddComponent<CharacterController>();
        float fall = 0;
        for (int frame = 0; frame < 120; ++frame) {  // 2 s at 2 m/s: 2 m onto the ramp
            const float dt = 1.0f / 60;
            fall = walker.IsGrounded() ? -1.0f : fall - 9.81f * dt;
            walker.Move(Vec3(0, 0, 2 * dt) + Vec3(0, fall * dt, 0));
            local.Frames(1);
        }
        const Vec3 feet = object.GetTransform().Position() - Vec3(0, 1, 0);
        // On a slope the round bottom touches beside its lowest point, so the feet hang above the
        // surface: at 40 degrees by 0.5 / cos(40) - 0.5 = 0.15. The height check for the climbing
        // cases adds this to the ramp's height under the feet.
        if (c.climbs) {
            EXPECT_GT(feet.z, 3.0f) << c.degrees;
            // Resting on the slope under the capsule's lowest point.
            EXPECT_NEAR(feet.y, (feet.z - 2) * std::tan(a) + 0.5f / std::cos(a) - 0.5f, 0.05f) << c.degrees;
            EXPECT_TRUE(walker.IsGrounded()) << c.degrees;
        } else {
            // On the steep ramp the walker may nudge a little way up the foot of it, but neither
            // gain height nor get past the ramp's edge.
            EXPECT_LT(feet.y, 0.4f) << c.degrees;
            EXPECT_LT(feet.z, 2.0f) << c.degrees;
        }
    }
}

TEST_F(ControllerTest, StepsUpLowLedgesOnlyAndWallsStopItWithoutPassingThrough) {
    struct Case {
        const char* what;
        float height;
        Vec3 speed;
        bool passes;
    };
    // The default step is 0.3 m, so 0.2 and 0.25 can be climbed and 0.5 cannot. At 600 m/s a frame
    // covers 10 m, far more than the 0.3 m depth of the wall, so checking just the end position
    // would let the walker through.
    const Case cases[] = {
        {"low step", 0.2f, Vec3(0, 0, 3), true},
        {"low step, slowly", 0.25f, Vec3(0, 0, 1), true},
        {"step over the offset", 0.5f, Vec3(0, 0, 3), false},
        {"wall, head on", 3.0f, Vec3(0, 0, 3), false},
        {"wall, at a run of 600 m/s", 3.0f, Vec3(0, 0, 600), false},
        {"wall, at an angle", 3.0f, Vec3(2, 0, 2), false},
    };
    for (const Case& c : cases) {
        test::Stage local;
        SceneObject& floor = local.Create("Floor");
        floor.AddComponent<BoxCollider>().size = Vec3(40, 1, 40);
        floor.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        SceneObject& block = local.Create("Block");
        block.AddComponent<BoxCollider>().size = Vec3(40, c.height, 0.3f);
        block.GetTransform().SetPosition(Vec3(0, c.height / 2, 2.15f));  // its near face at z = 2
        SceneObject& object = local.Create("Walker");
        object.GetTransform().SetPosition(Vec3(0, 1.02f, 0));
        auto& walker = object.AddComponent<CharacterController>();
        float fall = 0;
        // Three seconds, because the slow case at 1 m/s needs that long to get past the block's
        // far side at z = 2.3.
        for (int frame = 0; frame < 180; ++frame) {
            const float dt = 1.0f / 60;
            fall = walker.IsGrounded() ? -1.0f : fall - 9.81f * dt;
            walker.Move(c.speed * dt + Vec3(0, fall * dt, 0));
            local.Frames(1);
        }
        const Vec3 p = object.GetTransform().Position();
        if (c.passes) {
            EXPECT_GT(p.z, 2.3f) << c.what;
        } else {
            // The capsule's radius is 0.5, so its centre has to stop at z = 1.5 in front of the
            // face at 2, and within 0.1 of it, so that stopping far too early fails as well.
            EXPECT_LE(p.z, 2.0f - 0.5f + 1e-3f) << c.what;
            EXPECT_GT(p.z, 2.0f - 0.5f - 0.1f) << c.what;
            // The height must not change: a walker that crept up the face would pass the z checks
            // but not this one.
            EXPECT_NEAR(p.y, 1.02f, 0.01f) << c.what;
            EXPECT_TRUE(walker.IsGrounded()) << c.what;
        }
        if (c.speed.x > 0) {
            // Unhindered it would cover 2 m/s * 3 s = 6 m sideways; more than 2 m shows that the
            // wall took away the forward part of the movement and left the rest.
            EXPECT_GT(p.x, 2.0f) << c.what;  // slides along the wall
        }
    }
}

// Guards against the raised capsule of a step-up jamming on a ceiling the capsule itself fits under.
TEST_F(ControllerTest, WalksUnderACeilingLowerThanItsHeightPlusTheStep) {
    Floor();
    Box("Ceiling", Vec3(0, 2.1f + 0.5f, 6), Vec3(10, 1, 8));  // underside 2.1 m up, from z = 2
    CharacterController& walker = Walker(Vec3(0, 0, 0));    // 2 m tall, steps 0.3 m
    Walk(walker, Vec3(0, 0, 1), 3.0f, 2.0);
    // Standing, the capsule's top is at 2.02, under the 2.1 of the ceiling; lifted by a full step
    // it would need 2.32. Passing z = 4.5 means it walked on well beneath the ceiling, which
    // starts at z = 2.
    EXPECT_GT(Feet(walker).z, 4.5f);
    EXPECT_NEAR(Feet(walker).y, 0.02f, 0.01f);
}

TEST_F(ControllerTest, IgnoresItsOwnCollidersAndDynamicBodiesBumpIntoIt) {
    Floor();
    CharacterController& walker = Walker(Vec3(0));
    // The added capsule surrounds the controller's own shape. If the controller collided with it,
    // the walker could not move freely or find the ground.
    walker.Owner().AddComponent<CapsuleCollider>();  // so raycasts see the player
    SceneObject& ball = Ball("Ball", Vec3(0, 1, 3));
    Body(ball, false).SetVelocity(Vec3(0, 0, -4));
    // The speed is zero, so the walker stands still, but it keeps calling Move each frame while
    // the ball comes in.
    Walk(walker, Vec3(1, 0, 0), 0.0f, 1.0);
    EXPECT_TRUE(walker.IsGrounded());
    EXPECT_GT(ball.GetComponent<RigidBody>()->Velocity().z, -1.0f);  // stopped or bounced
    // The ball has 2 m of free way at 4 m/s and would be at z = -1 after the second if nothing
    // stopped it. Two radii of 0.5 hold the centres 1 m apart, less a small overlap.
    EXPECT_GT(ball.GetTransform().Position().z, 0.9f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(-5, 1, 0), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.object, &walker.Owner());
}

}  // namespace
