// The weapon sway: ironsight aiming with the cameras' fields of view, the crosshair and
// the border, the spread override, idle drift, reloading while aimed, running, and a
// full reset.

#include <gtest/gtest.h>

#include "engine/core/input_feed.h"
#include "game/weapons/firearms.h"
#include "game/weapons/first_person_weapon_sway.h"
#include "gun_bench.h"
#include "kit/player_rig.h"

namespace {

using game::FirstPersonWeaponSway;

// Handles to what MakeAimRig built. The stage owns the objects; pivot is the transform the sway
// moves, so the tests measure drift and reset on it.
struct AimRig {
    test::PlayerRig player;
    game::Firearms* gun = nullptr;
    FirstPersonWeaponSway* sway = nullptr;
    engine::Transform* pivot = nullptr;
    engine::AudioSource* audio = nullptr;
    kit::Hud* hud = nullptr;
};

// The player on a floor, a gun under the camera: weapon object, pivot, model with sway.
AimRig MakeAimRig(test::Stage& stage, bool useSway = true) {
    AimRig rig;
    test::StaticBox(stage, "Floor", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    rig.player = test::MakePlayer(stage, {0.0f, 0.0f, 0.0f});
    rig.hud = &stage.Create("HUD").AddComponent<kit::Hud>();
    engine::SceneObject& weapon = stage.Create("Weapon", &rig.player.camera->Owner());
    // The weapon is assembled while inactive, so the gun and the sway wake only at SetActive(true)
    // below, when the muzzle, sound, zoom position and backpack are in place.
    weapon.SetActive(false);
    engine::SceneObject& pivot = stage.Create("Pivot", &weapon);
    pivot.GetTransform().SetLocalPosition({0.2f, -0.2f, 0.4f});
    engine::SceneObject& model = stage.Create("Model", &pivot);
    engine::SceneObject& muzzle = stage.Create("Muzzle", &model);
    rig.audio = &weapon.AddComponent<engine::AudioSource>();
    rig.gun = &weapon.AddComponent<game::Firearms>();
    rig.gun->muzzle = &muzzle;
    rig.gun->reloadSFX = test::Clip("reload", 0.3f);
    // A part-filled magazine gives a reload something to do: it goes from 5 to 32.
    rig.gun->currentSlot().currentAmmo = 5;
    rig.sway = &model.AddComponent<FirstPersonWeaponSway>();
    rig.sway->zoomPos = {-0.2f, 0.14f, -0.1f};
    rig.sway->useSway = useSway;
    engine::SceneObject& pack = stage.Create("Backpack");
    pack.AddComponent<kit::AmmoBackpack>().supplies = {{"rounds", 100, 300}};
    weapon.SetActive(true);
    rig.pivot = &pivot.GetTransform();
    stage.Frames(2);
    return rig;
}

// In hold mode the release ends the aim; in Click mode a press followed by a release leaves it on.
void HoldZoom(bool held) { engine::InputFeed::MouseButtonEvent(engine::MouseButton::Right, held); }

// The condition is tested before each frame, so no frame runs if it already holds. Reaching the
// limit is silent, and callers must check the state they waited for themselves.
void RunUntil(test::Stage& stage, const std::function<bool()>& done, double limit = 5.0) {
    for (double t = 0.0; t < limit && !done(); t += stage.FrameTime()) stage.Frames(1);
}

TEST(WeaponSwayTest, AimingNarrowsBothCamerasAndReturnsExactly) {
    // The crosshair must vanish during the zoom under both settings, and come back afterwards only
    // if the setting wants it.
    for (bool showCrosshair : {true, false}) {
        SCOPED_TRACE(showCrosshair);
        test::Stage stage(test::KitStage());
        kit::KitSettings::SetShowCrosshair(showCrosshair);
        AimRig rig = MakeAimRig(stage);
        HoldZoom(true);
        // The press is noticed in this frame. Without it ironsightZooming would still be false and
        // the wait below would return at once. The same holds for the frame after the release.
        stage.Frames(1);
        EXPECT_TRUE(FirstPersonWeaponSway::ironsightZooming);
        EXPECT_EQ(rig.hud->GetCrosshairView(), kit::CrosshairView::None);
        RunUntil(stage, [] { return !FirstPersonWeaponSway::ironsightZooming; });
        // The two static flags say different things: ironsightZooming means a change is in
        // progress, ironsightZoomed tells which end it reached.
        EXPECT_TRUE(FirstPersonWeaponSway::ironsightZoomed);
        EXPECT_FLOAT_EQ(rig.player.camera->MainFieldOfView(), 40.0f);
        EXPECT_FLOAT_EQ(rig.player.camera->WeaponFieldOfView(), 30.0f);
        // The border shrinks from 25 to 25 / 2.75, about 9.09.
        EXPECT_NEAR(rig.sway->borderSize, 25.0f / 2.75f, 1e-4f);
        EXPECT_EQ(rig.gun->dispersion, 0.0f) << "the spread override holds after every frame";
        HoldZoom(false);
        stage.Frames(1);
        RunUntil(stage, [] { return !FirstPersonWeaponSway::ironsightZooming; });
        EXPECT_FALSE(FirstPersonWeaponSway::ironsightZoomed);
        // Compared exactly, unlike the narrowed values above: the way back has to land on 60 and
        // 50 themselves, so that repeated aiming cannot add up small errors.
        EXPECT_EQ(rig.player.camera->MainFieldOfView(), 60.0f);
        EXPECT_EQ(rig.player.camera->WeaponFieldOfView(), 50.0f);
        EXPECT_FLOAT_EQ(rig.sway->borderSize, 25.0f);
        EXPECT_EQ(rig.hud->GetCrosshairView(), showCrosshair ? kit::CrosshairView::All : kit::CrosshairView::None);
    }
}

TEST(WeaponSwayTest, ClickModeIgnoresPressesWhileAZoomRuns) {
    test::Stage stage(test::KitStage());
    AimRig rig = MakeAimRig(stage);
    rig.sway->ironsightingMode = game::IronsightingMode::Click;
    // Each press is down for one frame and up for one, so the third falls on the fifth frame,
    // while the zoom started by the first still runs.
    for (int press = 0; press < 3; ++press) {
        HoldZoom(true);
        stage.Frames(1);
        HoldZoom(false);
        stage.Frames(1);
    }
    RunUntil(stage, [] { return !FirstPersonWeaponSway::ironsightZooming; });
    EXPECT_TRUE(FirstPersonWeaponSway::ironsightZoomed) << "the later presses fell inside the zoom-in";
}

TEST(WeaponSwayTest, IdleDriftStaysSmallAndStopsWithoutSway) {
    for (bool useSway : {true, false}) {
        SCOPED_TRACE(useSway);
        test::Stage stage(test::KitStage());
        AimRig rig = MakeAimRig(stage, useSway);
        float largest = 0.0f;
        for (int frame = 0; frame < 180; ++frame) {
            stage.Frames(1);
            // The largest offset of any frame is kept, since a drift built from sines passes near
            // zero and a single sample could miss it.
            largest = std::max(largest, glm::length(rig.pivot->LocalPosition() - rig.sway->nativePosition));
        }
        if (useSway) {
            EXPECT_GT(largest, 0.0f);
            // Each term reaches 0.0025; on two axes at right angles that makes at most 0.0025 x
            // 1.414, about 0.00354, just under the bound.
            EXPECT_LE(largest, 0.0036f);  // two sine terms of at most 1/400 each
        } else {
            // Exactly zero: with the sway off the pivot must not leave its native position at all.
            EXPECT_EQ(largest, 0.0f);
        }
    }
}

TEST(WeaponSwayTest, ReloadWhileAimedWaitsForTheUnzoom) {
    test::Stage stage(test::KitStage());
    AimRig rig = MakeAimRig(stage);
    rig.sway->ironsightingMode = game::IronsightingMode::Click;
    HoldZoom(true);
    stage.Frames(1);
    HoldZoom(false);
    // Both flags are needed here, as the reload must begin from a finished aim and not from a zoom
    // still on its way in.
    RunUntil(stage, [] { return FirstPersonWeaponSway::ironsightZoomed && !FirstPersonWeaponSway::ironsightZooming; });
    rig.gun->StartReloading();
    // No frame runs between the call and this check, so StartReloading itself must set the unzoom
    // going.
    EXPECT_TRUE(FirstPersonWeaponSway::ironsightZooming) << "the reload asked to leave the aim";
    // Checks the sound count before every frame of the unzoom, so a sound that came too early is
    // caught on the frame it happens.
    while (FirstPersonWeaponSway::ironsightZooming) {
        EXPECT_EQ(rig.audio->OneShotCount(), 0) << "no reload sound before the unzoom ends";
        stage.Frames(1);
    }
    // The waiting reload picks up in the frame after the unzoom, and its sound is the sign that it
    // started.
    stage.Frames(1);
    EXPECT_EQ(rig.audio->OneShotCount(), 1);
    // 0.4 s outlasts the 0.3 s reload clip, so the magazine is full by the check.
    stage.RunFor(0.4);
    EXPECT_EQ(rig.gun->currentSlot().currentAmmo, 32);
}

TEST(WeaponSwayTest, RunningAndAimingExcludeEachOther) {
    test::Stage stage(test::KitStage());
    MakeAimRig(stage);
    engine::InputFeed::KeyEvent(engine::Key::W, true);
    engine::InputFeed::KeyEvent(engine::Key::LeftShift, true);
    stage.Frames(10);
    ASSERT_TRUE(kit::FirstPersonController::IsRunning());
    // The right button stays down for the rest of the test. Running holds the aim back at first,
    // and letting go of Shift allows that same hold to start it.
    HoldZoom(true);
    stage.Frames(5);
    EXPECT_FALSE(FirstPersonWeaponSway::ironsightZooming || FirstPersonWeaponSway::ironsightZoomed);
    engine::InputFeed::KeyEvent(engine::Key::LeftShift, false);
    stage.Frames(2);
    RunUntil(stage, [] { return FirstPersonWeaponSway::ironsightZoomed; });
    // W is still held as well, so aiming is the one thing left to keep the player from running.
    engine::InputFeed::KeyEvent(engine::Key::LeftShift, true);
    stage.Frames(5);
    EXPECT_FALSE(kit::FirstPersonController::IsRunning()) << "no running while aimed";
}

TEST(WeaponSwayTest, FullResetDuringAZoomLeavesTheFieldsOfView) {
    test::Stage stage(test::KitStage());
    AimRig rig = MakeAimRig(stage);
    HoldZoom(true);
    stage.Frames(4);
    const float narrowed = rig.player.camera->MainFieldOfView();
    // These two asserts prove the reset lands in the middle of a zoom, with the field of view
    // strictly between 40 and 60; at either end the last check would say little.
    ASSERT_LT(narrowed, 60.0f);
    ASSERT_GT(narrowed, 40.0f);
    // Takes effect at once, with no frame needed: the flags are cleared and the pivot is back in
    // place, but the camera keeps the view it had reached.
    FirstPersonWeaponSway::FullReset();
    EXPECT_FALSE(FirstPersonWeaponSway::ironsightZooming || FirstPersonWeaponSway::ironsightZoomed);
    EXPECT_EQ(rig.pivot->LocalPosition(), rig.sway->nativePosition);
    EXPECT_EQ(rig.player.camera->MainFieldOfView(), narrowed);
}

}  // namespace
