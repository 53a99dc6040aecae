// Debris: push strength by mass, which pieces are thrown, the clean-up timing.

#include <gtest/gtest.h>

#include "game/weapons/debris.h"
#include "platform/engine.h"
#include "stage.h"

namespace {

// Hangs a piece on the root, with its position given as an offset from it. Gravity is off so that
// any speed comes from the debris push, and the small boxes keep pieces on opposite sides from
// touching.
engine::RigidBody& AddPiece(test::Stage& stage, engine::SceneObject& root, engine::Vec3 at, bool kinematic,
                            int colliders) {
    engine::SceneObject& piece = stage.Create("Piece", &root);
    piece.GetTransform().SetLocalPosition(at);
    auto& body = piece.AddComponent<engine::RigidBody>();
    body.isKinematic = kinematic;
    body.useGravity = false;
    for (int i = 0; i < colliders; ++i) piece.AddComponent<engine::BoxCollider>().size = engine::Vec3(0.2f);
    return body;
}

TEST(DebrisTest, PushStrengthFallsWithMassAboveOneKilogram) {
    game::Debris debris;  // force 2
    struct Case {
        float mass, expected;
    };
    // Above 1 kg the full strength of 3.5 is divided by the mass: 3.5 / 10 = 0.35. Below that it
    // stays at 3.5, where plain division would give 7 for half a kilogram.
    for (const Case& c : {Case{0.5f, 3.5f}, Case{1.0f, 3.5f}, Case{10.0f, 0.35f}}) {
        SCOPED_TRACE(c.mass);
        EXPECT_FLOAT_EQ(debris.PushStrength(c.mass), c.expected);
    }
}

TEST(DebrisTest, ThrowsDynamicPiecesAndLeavesKinematicOnes) {
    test::Stage stage;
    engine::SceneObject& root = stage.Create("Pieces");
    // The pieces sit on opposite sides of the root, so a push away from it gives this one a
    // positive x speed.
    engine::RigidBody& dynamic = AddPiece(stage, root, {1.0f, 0.0f, 0.0f}, false, 1);
    engine::RigidBody& kinematic = AddPiece(stage, root, {-1.0f, 0.0f, 0.0f}, true, 1);
    stage.Frames(1);
    // Added last, because setting up looks for the pieces below the object and later ones would be
    // missed.
    root.AddComponent<game::Debris>();  // set up as its object becomes enabled
    stage.Frames(1);
    EXPECT_GT(dynamic.Velocity().x, 0.0f) << "pushed away from the root";
    EXPECT_FLOAT_EQ(glm::length(kinematic.Velocity()), 0.0f);
    // The drag is still at its starting value, so a kinematic piece is left out of the whole
    // treatment, not just the push.
    EXPECT_FLOAT_EQ(kinematic.angularDrag, 0.05f);
    // Setting up also moves the object below one named LevelCache. The empty string stands in when
    // there is no parent, so a failure is reported instead of following a null pointer.
    EXPECT_EQ(root.Parent() ? root.Parent()->name : "", "LevelCache");
}

TEST(DebrisTest, CollidersTurnOffAfterTheLifetimeAndTheObjectGoesLater) {
    test::Stage stage;
    engine::SceneObject& root = stage.Create("Pieces");
    AddPiece(stage, root, {0.5f, 0.0f, 0.0f}, false, 1);
    // Fetched while the object exists. The pointer dies with it, which is why the test makes sure
    // of alive before reading the collider again.
    auto* collider = root.GetComponentInChildren<engine::BoxCollider>();
    engine::Ref<engine::SceneObject> alive(&root);
    root.AddComponent<game::Debris>();  // lifetime 7
    stage.RunFor(6.9);
    EXPECT_TRUE(collider->Enabled());
    // This brings the time to 7.1 s, just past the lifetime of 7. The colliders are off by then,
    // but the object remains until some time between 7.7 and 7.85 s.
    stage.RunFor(0.2);
    ASSERT_TRUE(alive);
    EXPECT_FALSE(collider->Enabled());
    stage.RunFor(0.6);
    EXPECT_TRUE(alive) << "still there at 7.7 s";
    stage.RunFor(0.15);
    EXPECT_FALSE(alive) << "gone at 7.85 s";
}

}  // namespace
