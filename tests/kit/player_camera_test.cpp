/*
 * Moves the mouse over a player rig and checks how the view turns, where the pitch stops, how zoom
 * slows it and what the aim ray hits. Mouse motion becomes degrees through a fixed factor per
 * pixel, then scaled by sensitivity, inversion and zoom. Yaw shows in the body's direction, while
 * pitch belongs to the camera. The fixture settles the player on the ground for a few frames and
 * clears the static input when it ends.
 */
#include <gtest/gtest.h>

#include "kit/input/kit_input.h"
#include "kit/settings/kit_settings.h"
#include "player_rig.h"

namespace {

using engine::Input;
using engine::Vec2;
using engine::Vec3;

struct CameraStage : test::Stage {
    test::PlayerRig player;
    CameraStage() : test::Stage(test::KitStage()) {
        kit::KitInput::Reset();
        test::StaticBox(*this, "Ground", {0, -0.5f, 0}, {100, 1, 100});
        player = test::MakePlayer(*this, {0, 0, 0});
        Frames(5);
    }
    ~CameraStage() {
        Input::Reset();
        kit::KitInput::Reset();
    }
    void MouseMove(Vec2 delta) {
        // Motion is only queued here; the frame that follows turns it into yaw and pitch.
        Input::MouseMotionEvent(delta);
        Frames(1);
    }
};

TEST(PlayerCamera, LookTurnsBySensitivityAndInvert) {
    struct Case {
        float sensitivity;
        bool invert;
        Vec2 mouse;  // pixels, y down
        float yaw, pitch;
    };
    const float k = kit::KitInput::kMouseDegreesPerPixel;
    // In the second row -50 pixels at a sensitivity of 2 turn as far as -100 pixels would at 1.
    // Inverting flips the sign of the pitch and nothing else.
    const Case cases[] = {
        {1.0f, false, {100, 0}, 100 * k, 0},
        {2.0f, false, {-50, 0}, -100 * k, 0},
        {1.0f, false, {0, -100}, 0, -100 * k},  // mouse up looks up: negative pitch
        {1.0f, true, {0, -100}, 0, 100 * k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity * 10 + c.invert);
        CameraStage stage;
        kit::KitSettings::SetLookSensitivity(c.sensitivity);
        kit::KitSettings::SetInvertLook(c.invert);
        stage.MouseMove(c.mouse);
        EXPECT_NEAR(stage.player.camera->Yaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(stage.player.camera->Pitch(), c.pitch, 1e-3f);
        // The body turns; the camera pitches.
        EXPECT_NEAR(engine::Vec3(stage.player.body->GetTransform().Forward()).x, std::sin(glm::radians(c.yaw)), 1e-3f);
    }
}

TEST(PlayerCamera, PitchStopsShortOfStraightUpAndDown) {
    CameraStage stage;
    stage.MouseMove({0, -5000});
    EXPECT_FLOAT_EQ(stage.player.camera->Pitch(), -85.0f);
    // Twice the first movement, so that it overshoots the lower limit even when starting from the
    // upper one.
    stage.MouseMove({0, 10000});
    EXPECT_FLOAT_EQ(stage.player.camera->Pitch(), 85.0f);
    // At 85 degrees down the forward Y is about -0.996, just above the -0.999 tested here, so the
    // view never points straight down.
    EXPECT_GT(stage.player.camera->GetTransform().Forward().y, -1.0f + 1e-3f);
}

TEST(PlayerCamera, LookSlowsWhileZoomed) {
    CameraStage stage;
    stage.player.camera->SetMainFieldOfView(30.0f);
    stage.MouseMove({100, 0});
    // At a main field of view of 30 the same 100 pixels turn the view half as far.
    EXPECT_NEAR(stage.player.camera->Yaw(), 100 * kit::KitInput::kMouseDegreesPerPixel * 0.5f, 1e-3f);
}

TEST(PlayerCamera, FieldsOfViewAreTheirOwn) {
    CameraStage stage;
    EXPECT_FLOAT_EQ(stage.player.camera->NativeWeaponFieldOfView(), 50.0f);
    stage.player.camera->SetMainFieldOfView(40.0f);
    stage.player.camera->SetWeaponFieldOfView(35.0f);
    EXPECT_FLOAT_EQ(stage.player.camera->mainCamera->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(stage.player.weaponCamera->fieldOfView, 35.0f);
}

TEST(PlayerCamera, AimRayReportsTheNearestColliderOnItsMask) {
    CameraStage stage;
    // The boxes sit at 1.6, in line with the camera's level view. This one is 1 deep and centred
    // at 5, so its front face is 4.5 away.
    engine::SceneObject& near = test::StaticBox(stage, "Near", {0, 1.6f, 5}, {1, 1, 1});
    near.layer = 4;
    test::StaticBox(stage, "Far", {0, 1.6f, 10}, {1, 1, 1});
    stage.Frames(1);
    const kit::AimHit& all = stage.player.camera->GetAimHit(true);
    ASSERT_TRUE(all.hit);
    EXPECT_EQ(all.object.Get(), &near);
    EXPECT_NEAR(all.distance, 4.5f, 0.01f);

    // Sets every bit but that of layer 4, so the ray passes through the near box and reaches the
    // far one.
    stage.player.camera->aimMask.bits = ~(1u << 4);
    const kit::AimHit& masked = stage.player.camera->GetAimHit(true);
    ASSERT_TRUE(masked.hit);
    EXPECT_EQ(masked.object->name, "Far");

    // Only layer 7 is left, and neither box is on it, so the ray reports no hit.
    stage.player.camera->aimMask.bits = 1u << 7;
    EXPECT_FALSE(stage.player.camera->GetAimHit(true).hit);
}

TEST(PlayerCamera, PauseFreesTheMouseUntilTheNextClick) {
    CameraStage stage;
    Input::KeyEvent(engine::Key::Escape, true);
    stage.Frames(1);
    // Escape is released before the mouse moves, so the pause has to outlast the key press.
    Input::KeyEvent(engine::Key::Escape, false);
    stage.MouseMove({100, 0});
    EXPECT_FLOAT_EQ(stage.player.camera->Yaw(), 0.0f);
    Input::MouseButtonEvent(engine::MouseButton::Left, true);
    stage.Frames(1);
    stage.MouseMove({100, 0});
    // The yaw matches the second 100 pixels alone: movement during the pause is dropped, not saved
    // up for later.
    EXPECT_NEAR(stage.player.camera->Yaw(), 100 * kit::KitInput::kMouseDegreesPerPixel, 1e-3f);
}

}  // namespace
