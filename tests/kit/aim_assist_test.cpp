/*
 * Checks that the gamepad look slows over an enemy and that touch play fires by itself, using
 * input events and a single target ahead of the player. Each test builds an AimStage, sends stick,
 * touch or mouse events, runs frames so they are taken in, and then reads the camera's yaw or the
 * Fire action. Input state is static and outlives a stage, so AimStage clears it on the way in and
 * out.
 */
#include <gtest/gtest.h>

#include "kit/input/kit_input.h"
#include "kit/settings/kit_settings.h"
#include "player_rig.h"

namespace {

using engine::GamepadAxis;
using engine::Input;
using kit::InputAction;
using kit::KitInput;

// A player looking down +z at a target 6 m ahead: an enemy soldier's body or a crate.
struct AimStage : test::Stage {
    test::PlayerRig player;
    AimStage(bool enemy) : test::Stage(test::KitStage()) {
        KitInput::Reset();
        test::StaticBox(*this, "Ground", {0, -0.5f, 0}, {100, 1, 100});
        // The box spans 0.6 to 2.6 m in height and its front is at z 5.5, so a level look from eye
        // height meets it without any aiming.
        engine::SceneObject& target = test::StaticBox(*this, "Target", {0, 1.6f, 6}, {1, 2, 1});
        // The NPC health is all that separates an enemy from a crate; the shape and place are the
        // same.
        if (enemy) target.AddComponent<kit::Health>().character = kit::CharacterKind::NPC;
        player = test::MakePlayer(*this, {0, 0, 0});
        Frames(5);
    }
    // The touch tests never lift their finger, so the reset here keeps it from reaching the next
    // test.
    ~AimStage() {
        Input::Reset();
        KitInput::Reset();
    }
    /// Yaw turned by one frame of the right stick pushed fully right.
    float StickTurn() {
        // The second frame, with the stick centred, leaves the input at rest for the next
        // measurement.
        const float before = player.camera->Yaw();
        Input::GamepadAxisEvent(GamepadAxis::RightX, 1.0f);
        Frames(1);
        Input::GamepadAxisEvent(GamepadAxis::RightX, 0.0f);
        Frames(1);
        return player.camera->Yaw() - before;
    }
};

TEST(AimAssist, LookSlowsOnlyOverALiveEnemy) {
    // One frame at 60 per second. Over an enemy with the assist on, 0.4 of this is expected.
    const float free = kit::KitInput::kStickDegreesPerSecond / 60.0f;
    struct Case {
        const char* name;
        bool enemy;
        bool assist;
        float turn;
    };
    for (const Case& c : {Case{"over a crate", false, true, free}, Case{"over an enemy", true, true, free * 0.4f},
                          Case{"assist off", true, false, free}}) {
        SCOPED_TRACE(c.name);
        AimStage stage(c.enemy);
        kit::KitSettings::SetAimAssist(kit::InputDevice::Gamepad, c.assist);
        EXPECT_NEAR(stage.StickTurn(), c.turn, 1e-3f);
    }
}

TEST(AutoFire, FiresOnlyWhileTheCrosshairRestsOnAnEnemy) {
    struct Case {
        const char* name;
        bool enemy;
        kit::InputDevice device;
        bool fires;
    };
    for (const Case& c : {Case{"touch over an enemy", true, kit::InputDevice::Touch, true},
                          Case{"touch over a crate", false, kit::InputDevice::Touch, false},
                          Case{"mouse over an enemy", true, kit::InputDevice::KeyboardMouse, false}}) {
        SCOPED_TRACE(c.name);
        AimStage stage(c.enemy);
        if (c.device == kit::InputDevice::Touch) {
            // A look drag on the right half makes touch the last device.
            Input::TouchEvent(7, {1000, 200}, engine::TouchPhase::Began);
            stage.Frames(2);
        } else {
            // Enough motion to make the mouse the last device, yet too little to turn the view off
            // the target.
            Input::MouseMotionEvent({0.01f, 0});
            stage.Frames(1);
        }
        ASSERT_EQ(KitInput::LastDevice(), c.device);
        stage.Frames(1);
        EXPECT_EQ(KitInput::GetAction(InputAction::Fire), c.fires);
    }
}

TEST(AutoFire, StopsWhenTheEnemyDies) {
    AimStage stage(true);
    Input::TouchEvent(7, {1000, 200}, engine::TouchPhase::Began);
    stage.Frames(2);
    ASSERT_TRUE(KitInput::GetAction(InputAction::Fire));
    kit::DamageInfo kill;
    kill.damage = 1000.0f;
    // The finger stays down and the body stays under the crosshair, so only the death can stop the
    // fire.
    engine::SceneObject::Find("Target")->GetComponent<kit::Health>()->TakeDamage(kill);
    stage.Frames(1);
    EXPECT_FALSE(KitInput::GetAction(InputAction::Fire));
}

}  // namespace
