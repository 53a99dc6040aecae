/*
 * Drives the player with key events and judges the controller by where the feet and the camera end
 * up. Each test builds a ControllerStage, adds any obstacles, and calls Player(), which makes the
 * rig and lets it settle; Hold and Press then wrap frames round a key, since a key change counts
 * only once a frame has run. The controller's state is read through static calls such as IsRunning
 * and IsGrounded, and the input is static too, so the stage resets it at both ends.
 */
#include <gtest/gtest.h>

#include "kit/input/kit_input.h"
#include "player_rig.h"

namespace {

using engine::Input;
using engine::Key;
using engine::Vec3;

// The ground box is 1 m thick with its centre at -0.5, so its top is at y 0 and a standing
// player's feet read 0.
struct ControllerStage : test::Stage {
    ControllerStage() : test::Stage(test::KitStage()) {
        kit::KitInput::Reset();
        test::StaticBox(*this, "Ground", {0, -0.5f, 0}, {100, 1, 100});
    }
    ~ControllerStage() {
        Input::Reset();
        kit::KitInput::Reset();
    }
    test::PlayerRig Player(Vec3 feet = {0, 0, 0}) {
        test::PlayerRig rig = test::MakePlayer(*this, feet);
        Frames(20);  // start, settle on the ground
        return rig;
    }
    // The extra frame lets the release be taken in, so the key is no longer acting when the caller
    // measures.
    void Hold(Key key, double seconds) {
        Input::KeyEvent(key, true);
        RunFor(seconds);
        Input::KeyEvent(key, false);
        Frames(1);
    }
    // One frame down and one up, for keys that act on the press, such as the crouch toggle.
    void Press(Key key) {
        Input::KeyEvent(key, true);
        Frames(1);
        Input::KeyEvent(key, false);
        Frames(1);
    }
};

TEST(FirstPersonController, WalksRunsAndCreepsAtItsSpeeds) {
    struct Case {
        const char* name;
        bool run, crouch;
        float speed;
    };
    // The crouched case holds Shift as well: crouching wins, so the speed is 2 and IsRunning stays
    // false.
    for (const Case& c : {Case{"walk", false, false, 4.0f}, Case{"run", true, false, 7.0f},
                          Case{"crouched", true, true, 2.0f}}) {
        SCOPED_TRACE(c.name);
        ControllerStage stage;
        test::PlayerRig player = stage.Player();
        if (c.crouch) stage.Press(Key::C);
        if (c.run) Input::KeyEvent(Key::LeftShift, true);
        Input::KeyEvent(Key::W, true);
        // Half a second brings the player up to speed; the distance over the following full second
        // then equals the speed in metres per second.
        stage.RunFor(0.5);
        const float from = player.Feet().z;
        stage.RunFor(1.0);
        EXPECT_NEAR(player.Feet().z - from, c.speed, c.speed * 0.05f);
        EXPECT_EQ(kit::FirstPersonController::IsRunning(), c.run && !c.crouch);
        EXPECT_TRUE(kit::FirstPersonController::IsMoving());
        EXPECT_TRUE(kit::FirstPersonController::IsGrounded());
    }
}

TEST(FirstPersonController, SpeedFactorAndBlockedRunSlowThePlayer) {
    ControllerStage stage;
    test::PlayerRig player = stage.Player();
    kit::FirstPersonController::SetSpeedFactor(0.5f);
    kit::FirstPersonController::SetRunBlocked(true);
    Input::KeyEvent(Key::LeftShift, true);
    Input::KeyEvent(Key::W, true);
    stage.RunFor(0.5);
    const float from = player.Feet().z;
    stage.RunFor(1.0);
    // Half the walking speed of 4. If the run block failed, half of 7 would give 3.5 instead.
    EXPECT_NEAR(player.Feet().z - from, 2.0f, 0.1f);
    EXPECT_FALSE(kit::FirstPersonController::IsRunning());
}

TEST(FirstPersonController, StopsAtAWallClimbsAStepButNotAHighLedge) {
    struct Case {
        const char* name;
        float height;
        bool climbs;
    };
    for (const Case& c : {Case{"wall", 3.0f, false}, Case{"step", 0.3f, true}, Case{"ledge", 0.8f, false}}) {
        SCOPED_TRACE(c.name);
        ControllerStage stage;
        // The box is 20 m deep around z 12, so its face is at z 2, and its top lies exactly at the
        // height of the case.
        test::StaticBox(stage, "Obstacle", {0, c.height * 0.5f, 12.0f}, {10, c.height, 20});
        test::PlayerRig player = stage.Player();
        stage.Hold(Key::W, 2.0);
        if (c.climbs) {
            EXPECT_GT(player.Feet().z, 2.5f);
            EXPECT_NEAR(player.Feet().y, c.height, 0.05f);
        } else {
            // The body stops its 0.4 m radius short of the face, at about z 1.6.
            EXPECT_NEAR(player.Feet().z, 2.0f - 0.4f, 0.1f);
            EXPECT_NEAR(player.Feet().y, 0.0f, 0.05f);
        }
    }
}

TEST(FirstPersonController, SlidesOffASlopeTooSteepButStandsOnAGentleOne) {
    // One slope on each side of the steepest the player can stand on.
    for (float degrees : {25.0f, 65.0f}) {
        SCOPED_TRACE(degrees);
        ControllerStage stage;
        // A slab turned about x: its top rises towards +z.
        test::StaticBox(stage, "Slope", {0, 0, 0}, {10, 0.5f, 20}, {-degrees, 0, 0});
        // The slab's middle plane at z 3 is 1.40 m up for 25 degrees and 6.43 m for 65. Its top is
        // 0.25 / cos higher, 0.28 or 0.59 m, so 0.6 m more puts the feet just above it in both
        // cases.
        const float rise = std::tan(glm::radians(degrees)) * 3.0f;
        test::PlayerRig player = stage.Player({0, rise + 0.6f, 3.0f});
        const float settled = player.Feet().y;
        stage.RunFor(1.5);
        if (degrees < 45.0f) {
            EXPECT_NEAR(player.Feet().y, settled, 0.05f);
        } else {
            EXPECT_LT(player.Feet().y, settled - 1.0f);
        }
    }
}

TEST(FirstPersonController, JumpsAndLands) {
    ControllerStage stage;
    test::PlayerRig player = stage.Player();
    Input::KeyEvent(Key::Space, true);
    stage.Frames(1);
    Input::KeyEvent(Key::Space, false);
    float peak = 0.0f;
    bool leftGround = false;
    // A jump at 5 m/s lasts 2 x 5 / 9.81, about 1.02 s, so 90 frames at 60 per second cover the
    // landing too.
    for (int i = 0; i < 90; ++i) {
        stage.Frames(1);
        peak = std::max(peak, player.Feet().y);
        leftGround |= !kit::FirstPersonController::IsGrounded();
    }
    EXPECT_TRUE(leftGround);
    // The height reached is v squared over 2g: 25 / 19.62, about 1.27 m.
    EXPECT_NEAR(peak, 5.0f * 5.0f / (2.0f * 9.81f), 0.15f);
    EXPECT_NEAR(player.Feet().y, 0.0f, 0.02f);
    EXPECT_TRUE(kit::FirstPersonController::IsGrounded());
}

TEST(FirstPersonController, CrouchLowersTheViewAndWaitsForRoomToStand) {
    ControllerStage stage;
    // A ceiling 1.4 m up, starting 2 m ahead.
    test::StaticBox(stage, "Ceiling", {0, 1.9f, 6.0f}, {10, 1, 8});
    test::PlayerRig player = stage.Player();
    const float standing = player.camera->GetTransform().Position().y;
    stage.Press(Key::C);
    stage.RunFor(0.5);
    EXPECT_TRUE(kit::FirstPersonController::IsCrouched());
    EXPECT_LT(player.camera->GetTransform().Position().y, standing - 0.5f);

    // At the crouched 2 m/s this is about 5 m, well inside the ceiling's span from z 2 to 10.
    stage.Hold(Key::W, 2.5);  // under the ceiling
    ASSERT_GT(player.Feet().z, 3.0f);
    // This press asks to stand up, but with 1.4 m of room the player stays down. The wish is kept,
    // and it is carried out after backing out below without another press.
    stage.Press(Key::C);
    stage.RunFor(0.5);
    EXPECT_TRUE(kit::FirstPersonController::IsCrouched());

    stage.Hold(Key::S, 3.0);  // back out: it stands by itself
    stage.RunFor(0.5);
    EXPECT_FALSE(kit::FirstPersonController::IsCrouched());
    EXPECT_NEAR(player.camera->GetTransform().Position().y, standing, 0.05f);
}

TEST(FirstPersonController, StartStepCallsThePlacementHook) {
    ControllerStage stage;
    // Installed before Player(), because the controller's start step runs in that call's first
    // frames. The hook moves the body and writes the reference rotation through its last
    // parameter.
    kit::FirstPersonController::SetPlacementHook([](engine::Transform& body, engine::Transform*, engine::Quat& ref) {
        body.SetPosition({5, 0, -3});
        ref = engine::FromEuler({0, 90, 0});
        return true;
    });
    test::PlayerRig player = stage.Player();
    // The hook is static and would place the player of every later test as well.
    kit::FirstPersonController::SetPlacementHook(nullptr);
    EXPECT_NEAR(player.Feet().x, 5.0f, 1e-3f);
    EXPECT_NEAR(player.Feet().z, -3.0f, 1e-3f);
    EXPECT_NEAR(engine::ToEuler(player.controller->referenceRotation).y, 90.0f, 1e-3f);
}

TEST(FirstPersonController, DeathFreezesTheControls) {
    ControllerStage stage;
    test::PlayerRig player = stage.Player();
    kit::DamageInfo hit;
    hit.damage = 1000.0f;
    kit::PlayerCharacter::Instance()->TakeDamage(hit);
    EXPECT_FALSE(kit::PlayerCharacter::Instance()->IsAlive());
    stage.Hold(Key::W, 1.0);
    EXPECT_NEAR(player.Feet().z, 0.0f, 1e-3f);
    // The respawn message gives the controls back; a second of walking then covers about 4 m,
    // where the dead player had not moved.
    player.body->Send("OnRespawn");
    stage.Hold(Key::W, 1.0);
    EXPECT_GT(player.Feet().z, 3.0f);
}

TEST(FirstPersonController, ShotsFindTheBodyWhereItWalkedAndCrouched) {
    ControllerStage stage;
    test::PlayerRig player = stage.Player();
    stage.Hold(Key::D, 1.0);
    stage.Press(Key::C);
    stage.RunFor(0.5);
    // Taken after both the walk and the crouch, so the rays test the collider where the player is
    // now. One left behind at the start would be over 3 m to the side and the first ray would
    // miss.
    const Vec3 feet = player.Feet();
    ASSERT_GT(feet.x, 3.0f);
    engine::RaycastHit hit;
    // At chest height of the crouched body, from 10 m in front of it.
    ASSERT_TRUE(engine::Physics::Raycast(feet + Vec3{0, 0.6f, 10}, {0, 0, -1}, hit, 20.0f));
    EXPECT_EQ(hit.object, player.body);
    // Where a standing head would be, the shot passes over.
    EXPECT_FALSE(engine::Physics::Raycast(feet + Vec3{0, 1.5f, 10}, {0, 0, -1}, hit, 20.0f));
}

}  // namespace
