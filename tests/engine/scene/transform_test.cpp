// Transforms: the axis and angle conventions, hierarchy and space conversions.

#include <gtest/gtest.h>

#include <functional>

#include "stage.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(TransformTest, EulerAnglesFollowTheAxisConventions) {
    test::Stage stage;
    engine::Transform& t = stage.Create("Object").GetTransform();
    const float s = std::sin(glm::radians(32.0f)), c = std::cos(glm::radians(32.0f));
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    const Case cases[] = {
        {{32, 0, 0}, {0, -s, c}},   // positive x pitches the forward axis down
        {{0, 90, 0}, {1, 0, 0}},    // positive y turns it right seen from above
        {{0, 0, 45}, {0, 0, 1}},    // z rolls about forward
        {{-90, 0, 0}, {0, 1, 0}},
    };
    for (const Case& test : cases) {
        t.SetEulerAngles(test.euler);
        ExpectNear(t.Forward(), test.forward);
    }
    t.SetEulerAngles({10, 20, 30});
    ExpectNear(t.EulerAngles(), {10, 20, 30});
    t.SetEulerAngles({0, 0, 90});
    ExpectNear(t.Right(), {0, 1, 0});
    ExpectNear(t.Up(), {-1, 0, 0});
}

TEST(TransformTest, HierarchyComposesPlacementAndConvertsBetweenSpaces) {
    test::Stage stage;
    SceneObject& parent = stage.Create("Parent");
    SceneObject& child = stage.Create("Child", &parent);
    engine::Transform& p = parent.GetTransform();
    engine::Transform& c = child.GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale(Vec3(2.0f));
    c.SetLocalPosition({0, 0, 1});

    ExpectNear(c.Position(), {12, 0, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
    ExpectNear(c.LossyScale(), Vec3(2.0f));
    ExpectNear(p.InverseTransformPoint(p.TransformPoint({1, 2, 3})), {1, 2, 3});
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});

    c.SetPosition({10, 5, 0});
    ExpectNear(c.LocalPosition(), {0, 2.5f, 0});

    // Moving to the root keeps the world placement unless told otherwise.
    child.SetParent(nullptr);
    ExpectNear(c.Position(), {10, 5, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
    ExpectNear(c.LocalScale(), Vec3(2.0f));
    child.SetParent(&parent, false);
    ExpectNear(c.LocalPosition(), {10, 5, 0});
}

TEST(TransformTest, LookAtRotateAndTranslate) {
    test::Stage stage;
    engine::Transform& t = stage.Create("Object").GetTransform();
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), {0, 0, -1});
    t.SetRotation(engine::kQuatIdentity);
    t.Rotate({0, 90, 0});
    t.Translate({0, 0, 2});  // along its own forward, now +x
    ExpectNear(t.Position(), {2, 0, 0});
    t.RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(t.Position(), {0, 0, -2});
}

// Guards against world values read from a cache that a change above did not refresh.
TEST(TransformTest, WorldValuesFollowEveryChangeAboveThem) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& root, SceneObject& middle, SceneObject& other)> change;
        Vec3 position;  // of the leaf afterwards
    };
    const Case cases[] = {
        {"root moved",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.GetTransform().SetLocalPosition({5, 0, 0});
         },
         {5, 1, 1}},
        {"middle turned",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.GetTransform().SetLocalEulerAngles({0, 90, 0});
         },
         {1, 1, 0}},
        {"root scaled",
         [](SceneObject& r, SceneObject&, SceneObject&) { r.GetTransform().SetLocalScale(Vec3(2)); },
         {0, 2, 2}},
        {"middle moved under another parent",
         [](SceneObject&, SceneObject& m, SceneObject& o) { m.SetParent(&o, false); },
         {0, 1, 11}},
        {"middle rotated in place",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.GetTransform().Rotate({0, 0, 90});
         },
         {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        SceneObject& root = stage.Create("Root");
        SceneObject& middle = stage.Create("Middle", &root);
        middle.GetTransform().SetLocalPosition({0, 1, 0});
        SceneObject& leaf = stage.Create("Leaf", &middle);
        leaf.GetTransform().SetLocalPosition({0, 0, 1});
        SceneObject& other = stage.Create("Other");
        other.GetTransform().SetLocalPosition({0, 0, 10});
        ExpectNear(leaf.GetTransform().Position(), {0, 1, 1});  // read once: cached now
        c.change(root, middle, other);
        ExpectNear(leaf.GetTransform().Position(), c.position);
        ExpectNear(Vec3(leaf.GetTransform().LocalToWorld()[3]), c.position);
    }
}

// Guards the change stamps readers skip unchanged objects by: a change deep in a tree must
// show on every ancestor and on the path of every descendant, and nowhere else.
TEST(TransformTest, ChangeStampsShowAChangeAboveAndBelowItButNotBesideIt) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& root, SceneObject& arm, SceneObject& hand, SceneObject& other)> change;
        bool rootSubtree, legSubtree, otherSubtree;  // changed since the stamp
        bool handPath, legPath;
    };
    const Case cases[] = {
        {"nothing", [](SceneObject&, SceneObject&, SceneObject&, SceneObject&) {}, false, false, false, false, false},
        {"hand turned",
         [](SceneObject&, SceneObject&, SceneObject& h, SceneObject&) { h.GetTransform().SetLocalEulerAngles({0, 30, 0}); },
         true, false, false, true, false},
        {"arm scaled",
         [](SceneObject&, SceneObject& a, SceneObject&, SceneObject&) { a.GetTransform().SetLocalScale(Vec3(2)); },
         true, false, false, true, false},
        {"root moved",
         [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.GetTransform().SetPosition({1, 0, 0}); },
         true, false, false, true, true},
        {"hand moved under the other tree",
         [](SceneObject&, SceneObject&, SceneObject& h, SceneObject& o) { h.SetParent(&o, false); },
         true, false, true, true, false},
        {"hand moved to the scene root",
         [](SceneObject&, SceneObject&, SceneObject& h, SceneObject&) { h.SetParent(nullptr, false); },
         true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        SceneObject& root = stage.Create("Root");
        SceneObject& arm = stage.Create("Arm", &root);
        SceneObject& hand = stage.Create("Hand", &arm);
        SceneObject& leg = stage.Create("Leg", &root);
        SceneObject& other = stage.Create("Other");
        hand.GetTransform().SetLocalPosition({0, 0, 1});  // stamped before the reader looks
        const uint64_t stamp = engine::Transform::TakeChangeStamp();
        leg.GetTransform().Position();  // reads are no changes
        c.change(root, arm, hand, other);
        EXPECT_EQ(root.GetTransform().SubtreeChangedSince(stamp), c.rootSubtree);
        EXPECT_EQ(leg.GetTransform().SubtreeChangedSince(stamp), c.legSubtree);
        EXPECT_EQ(other.GetTransform().SubtreeChangedSince(stamp), c.otherSubtree);
        EXPECT_EQ(hand.GetTransform().PathChangedSince(stamp), c.handPath);
        EXPECT_EQ(leg.GetTransform().PathChangedSince(stamp), c.legPath);
        // Below the root, a move of the root itself does not count.
        EXPECT_EQ(leg.GetTransform().PathChangedSince(stamp, &root.GetTransform()), false);
    }
}

// Guards against a second change in the same round stopping short of ancestors it gained
// by being moved: a changed object put under an unchanged tree stamps that tree too.
TEST(TransformTest, AChangedObjectMovedUnderAnotherTreeStampsItsNewAncestors) {
    test::Stage stage;
    SceneObject& first = stage.Create("First");
    SceneObject& second = stage.Create("Second");
    SceneObject& middle = stage.Create("Middle", &second);
    SceneObject& moved = stage.Create("Moved", &first);
    const uint64_t stamp = engine::Transform::TakeChangeStamp();
    moved.GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_FALSE(second.GetTransform().SubtreeChangedSince(stamp));
    moved.SetParent(&middle, false);
    moved.GetTransform().SetLocalPosition({2, 0, 0});
    EXPECT_TRUE(middle.GetTransform().SubtreeChangedSince(stamp));
    EXPECT_TRUE(second.GetTransform().SubtreeChangedSince(stamp));
    EXPECT_EQ(moved.GetTransform().Position(), Vec3(2, 0, 0));
}

}  // namespace
