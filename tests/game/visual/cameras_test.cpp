// Camera behaviours: the follow camera and its view changes, the obstruction test that
// shortens and lengthens the follow distance, the spinning turntable and the shake.

#include <gtest/gtest.h>

#include "game/visual/main_camera.h"
#include "game/visual/smooth_follow_camera.h"
#include "game/visual/touch_rotation.h"
#include "game/visual/veiw_tester.h"
#include "platform/tween.h"
#include "stage.h"

namespace game {
namespace {

class CamerasTest : public ::testing::Test {
protected:
    // Adds a box centred on `position`, so the face towards a camera at the origin lies half the
    // depth nearer: a box at z = 5 with depth 1 is hit at 4.5. The collider is always there, while
    // `drawn` decides on the renderer, letting a test make something that can be hit but not seen.
    engine::SceneObject& Box(const char* name, engine::Vec3 position, engine::Vec3 size, bool drawn,
                             const char* tag = "Untagged") {
        engine::SceneObject& box = stage.Create(name);
        box.tag = tag;
        box.GetTransform().SetPosition(position);
        box.AddComponent<engine::BoxCollider>().size = size;
        if (drawn) box.AddComponent<engine::MeshRenderer>();
        return box;
    }
    test::Stage stage;
};

TEST_F(CamerasTest, TheFollowCameraSettlesBehindAndAboveItsTargetLookingAtIt) {
    engine::SceneObject& player = stage.Create("Player");
    player.GetTransform().SetPosition({4.0f, 1.0f, 4.0f});
    player.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // facing +X
    engine::SceneObject& camera = stage.Create("Camera");
    auto& follow = camera.AddComponent<SmoothFollowCamera>();
    follow.distance = 6.0f;
    follow.height = 2.0f;
    follow.heightOffset = 1.0f;

    stage.RunFor(1.0);
    EXPECT_EQ(camera.GetTransform().Position(), engine::Vec3(0.0f)) << "no target: it stays";
    follow.target = player.GetTransform();
    // The camera eases towards its place, so it gets ten seconds to come within the tolerance.
    stage.RunFor(10.0);
    const engine::Vec3 at = camera.GetTransform().Position();
    // Facing +X, six units behind is x = 4 - 6 = -2, and two units above is y = 1 + 2 = 3.
    EXPECT_NEAR(at.x, -2.0f, 0.01f);
    EXPECT_NEAR(at.y, 3.0f, 0.01f);
    EXPECT_NEAR(at.z, 4.0f, 0.01f);
    // The camera looks at the target raised by heightOffset, y = 1 + 1 = 2, not at its origin. A
    // dot product above 0.9999 allows less than one degree of error.
    const engine::Vec3 toLook = glm::normalize(engine::Vec3(4.0f, 2.0f, 4.0f) - at);
    EXPECT_GT(glm::dot(camera.GetTransform().Forward(), toLook), 0.9999f);
}

TEST_F(CamerasTest, AViewChangeTurnsTheTargetAQuarterAtMostOnceASecond) {
    engine::SceneObject& player = stage.Create("Player");
    player.GetTransform().SetLocalEulerAngles({10.0f, 30.0f, 5.0f});
    auto& follow = stage.Create("Camera").AddComponent<SmoothFollowCamera>();
    follow.target = player.GetTransform();
    struct Step {
        double after;  // seconds since the previous step
        float yaw;     // the target's yaw after asking
    };
    // From a yaw of 30 the first request is granted at once. The second comes 0.5 s later and is
    // refused. The third comes 1.1 s after the granted one but only 0.6 s after the refused one,
    // so it also shows that a refused request does not restart the wait.
    const Step steps[] = {{0.0, 120.0f}, {0.5, 120.0f}, {0.6, 210.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        stage.RunFor(step.after);
        follow.ChangeCameraView();
        const engine::Vec3 euler = player.GetTransform().LocalEulerAngles();
        // Compared as a difference of angles, since the same heading may be read back as 210 or
        // -150. Pitch and roll began at 10 and 5 and must be levelled to 0 by the change of view.
        EXPECT_NEAR(engine::DeltaAngle(euler.y, step.yaw), 0.0f, 1e-3f);
        EXPECT_NEAR(engine::DeltaAngle(euler.x, 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(engine::DeltaAngle(euler.z, 0.0f), 0.0f, 1e-3f);
    }
}

TEST_F(CamerasTest, WhatBlocksTheViewPullsTheFollowDistanceIn) {
    struct Case {
        const char* what;
        const char* name;
        bool drawn;
        bool blocks;
    };
    // The terrain and the fence are both undrawn and differ just in their names, so it is the name
    // that lets undrawn terrain block the view.
    const Case cases[] = {
        {"a drawn wall", "Wall", true, true},
        {"terrain, drawn or not", "Terrain-North", false, true},
        {"an undrawn collider", "Fence", false, false},
        {"the sky: nothing hit", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& camera = stage.Create("Camera");
        auto& follow = camera.AddComponent<SmoothFollowCamera>();
        follow.distance = 6.5f;
        auto& tester = camera.AddComponent<VeiwTester>();
        engine::SceneObject* blocker = c.name ? &Box(c.name, {0.0f, 0.0f, 5.0f}, {20.0f, 20.0f, 1.0f}, c.drawn) : nullptr;
        stage.RunFor(2.0);
        if (c.blocks) {
            EXPECT_NEAR(follow.distance, 2.0f, 0.05f);
            EXPECT_NEAR(tester.interruptedPoint.z, 4.5f, 1e-3f);
        } else {
            // Compared exactly: when nothing blocks, the distance must not drift at all, not even
            // by an easing step towards the same value.
            EXPECT_EQ(follow.distance, 6.5f);
        }
        engine::Destroy(camera);
        if (blocker) engine::Destroy(*blocker);
        // Runs a frame after the destroys so that the next case does not start with this camera
        // and blocker still in the scene.
        stage.Frames(1);
    }
}

TEST_F(CamerasTest, TheDistanceStaysShortUntilThePlayerIsSeenAwayFromWhereTheBlockWas) {
    engine::SceneObject& camera = stage.Create("Camera");
    auto& follow = camera.AddComponent<SmoothFollowCamera>();
    auto& tester = camera.AddComponent<VeiwTester>();
    engine::SceneObject& wall = Box("Wall", {0.0f, 0.0f, 3.0f}, {20.0f, 20.0f, 1.0f}, true);
    stage.RunFor(2.0);
    EXPECT_NEAR(follow.distance, 2.0f, 0.05f);
    EXPECT_NEAR(tester.interruptedPoint.z, 2.5f, 1e-3f);
    engine::Destroy(wall);
    // Behind the wall's place and tagged "Player", so it is what the view meets once the wall is
    // gone.
    Box("Player", {0.0f, 0.0f, 12.0f}, {20.0f, 20.0f, 1.0f}, true, "Player");

    stage.RunFor(2.0);
    // The camera is at the origin and the blocked spot at z = 2.5, so they are 2.5 apart. Seeing
    // the player is not enough to lengthen the distance while the camera is this close.
    EXPECT_NEAR(follow.distance, 2.0f, 0.05f) << "still within 4.5 of the blocked spot";
    // Moves the camera 7.5 from the blocked spot, beyond the 4.5 limit. The follow camera has no
    // target here, so it does not pull the camera away from where the test puts it.
    camera.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
    stage.RunFor(2.0);
    EXPECT_NEAR(follow.distance, 6.5f, 0.05f);
    EXPECT_EQ(tester.FollowBehavoiur.Get(), &follow);
    EXPECT_EQ(stage.Log().Count("Player **** Player"), 1) << "one line per object seen, not per frame";
}

TEST_F(CamerasTest, AnObstructionTestWithoutAFollowCameraDoesNothing) {
    engine::SceneObject& camera = stage.Create("Camera");
    auto& tester = camera.AddComponent<VeiwTester>();
    Box("Wall", {0.0f, 0.0f, 5.0f}, {20.0f, 20.0f, 1.0f}, true);
    stage.RunFor(1.0);
    // With a follow camera this wall would have recorded a point at z = 4.5. The untouched zero
    // shows that the test gives up before recording anything.
    EXPECT_EQ(tester.interruptedPoint, engine::Vec3(0.0f));
}

TEST_F(CamerasTest, ATurntableSpinsByItselfAndADragReplacesTheSpin) {
    struct Case {
        const char* what;
        std::function<void(int frame)> input;  // fed before each of 60 frames
        float yaw;                             // after them
    };
    const Case cases[] = {
        {"no input: 10 degrees a second", [](int) {}, 10.0f},
        {"a touch moving right 10 pixels a frame", [](int frame) {
             // The finger moves 10 pixels a frame, starting at x = 110. The first frame is sent as
             // Began and the other 59 as Moved, so the expected yaw is -(1/60) * 10 * 10 * 59,
             // about -98.3 degrees.
             engine::Input::TouchEvent(0, {100.0f + 10.0f * static_cast<float>(frame + 1), 50.0f},
                                       frame == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved);
         }, -(1.0f / 60.0f) * 10.0f * 10.0f * 59.0f},  // the touch's first frame has no movement: no spin either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& table = stage.Create("Turntable");
        table.AddComponent<TouchRotation>();
        stage.Frames(1);  // start step
        // The start frame may already have turned the table a little, so its rotation is reset to
        // identity and the 60 frames are measured from a yaw of 0.
        table.GetTransform().SetRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        for (int frame = 0; frame < 60; ++frame) {
            c.input(frame);
            stage.Frames(1);
        }
        // DeltaAngle brings the reading into a signed range, so a table read as 261.7 degrees
        // compares equal to the expected -98.3.
        EXPECT_NEAR(engine::DeltaAngle(0.0f, table.GetTransform().EulerAngles().y), c.yaw, 0.2f);
        // Input is static and shared by the cases, so the finger is lifted here; a touch left down
        // would carry into the next case.
        engine::Input::TouchEvent(0, {0.0f, 0.0f}, engine::TouchPhase::Ended);
        engine::Destroy(table);
        stage.Frames(2);
    }
}

TEST_F(CamerasTest, AShakeTurnsTheMainCameraForHalfASecondAndPutsItBack) {
    auto& shaker = stage.Create("Effects").AddComponent<MainCamera>();
    shaker.ShakeCamera();
    EXPECT_TRUE(stage.Log().Contains("ShakeCamera: no main camera to shake"));

    engine::SceneObject& camera = stage.Create("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<engine::Camera>();
    // A rest rotation other than identity, so that putting the camera back is told apart from
    // merely resetting it to zero.
    const engine::Quat rest = engine::FromEuler({0.0f, 45.0f, 0.0f});
    camera.GetTransform().SetLocalRotation(rest);
    shaker.ShakeCamera();
    float largest = 0.0f;
    // Watches 20 frames, a third of a second, while the shake is still running. It keeps the
    // largest angle because a single frame could happen to pass close to the rest rotation.
    for (int frame = 0; frame < 20; ++frame) {
        stage.Frames(1);
        largest = std::max(largest, engine::Angle(camera.GetTransform().LocalRotation(), rest));
    }
    EXPECT_GT(largest, 0.1f);
    EXPECT_LE(largest, 6.0f);
    // Brings the total to about 0.83 s, past the end of the half-second shake.
    stage.RunFor(0.5);
    EXPECT_LT(engine::Angle(camera.GetTransform().LocalRotation(), rest), 1e-3f);
}

}  // namespace
}  // namespace game
