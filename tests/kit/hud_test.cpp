/*
 * Builds a HUD with its widgets beside a player and an NPC, then checks that the readout, the
 * damage flash and marker, and the crosshair follow the game state and the settings. Hits go to
 * the player through its class-wide instance, and the HUD is read a frame later, once it has had a
 * chance to react. The last test destroys the player and then the HUD, to show that the static
 * references empty and that the HUD keeps running without a player.
 */
#include <gtest/gtest.h>

#include "kit/hud/hud.h"
#include "kit/input/kit_input.h"
#include "kit/settings/kit_settings.h"
#include "player_rig.h"

namespace {

using kit::Hud;

// The player and a HUD with every widget, as the game scenes have them.
struct HudStage : test::Stage {
    test::PlayerRig player;
    Hud* hud = nullptr;
    engine::SceneObject* soldier = nullptr;

    HudStage() : test::Stage(test::KitStage()) {
        kit::KitInput::Reset();
        test::StaticBox(*this, "Ground", {0, -0.5f, 0}, {100, 1, 100});
        player = test::MakePlayer(*this, {0, 0, 0});
        soldier = &Create("Soldier");
        soldier->GetTransform().SetPosition({10, 0, 0});  // to the player's right
        soldier->AddComponent<kit::Health>().character = kit::CharacterKind::NPC;

        engine::SceneObject& canvas = Create("HUD");
        canvas.AddComponent<engine::Canvas>();
        hud = &canvas.AddComponent<Hud>();
        hud->healthText = &Widget(canvas, "Health").AddComponent<engine::Text>();
        hud->crosshairPoint = &Widget(canvas, "Point");
        // The lookup finds the RectTransform that Widget has just added; it would find none on a
        // bare object.
        hud->crosshairUp = Widget(canvas, "Up").GetComponent<engine::RectTransform>();
        hud->crosshairDown = Widget(canvas, "Down").GetComponent<engine::RectTransform>();
        hud->crosshairLeft = Widget(canvas, "Left").GetComponent<engine::RectTransform>();
        hud->crosshairRight = Widget(canvas, "Right").GetComponent<engine::RectTransform>();
        hud->damageFlash = &Widget(canvas, "Flash").AddComponent<engine::Image>();
        hud->damageMarker = &Widget(canvas, "Marker");
        // The first test reads the health text straight after construction, so the HUD has to have
        // updated by then.
        Frames(2);
    }
    engine::SceneObject& Widget(engine::SceneObject& canvas, const char* name) {
        engine::SceneObject& widget = Create(name, &canvas);
        widget.AddComponent<engine::RectTransform>();
        return widget;
    }
    void Hit(float damage, engine::SceneObject* owner, engine::Vec3 direction = engine::Vec3{0.0f}) {
        kit::DamageInfo hit;
        hit.damage = damage;
        hit.owner = owner;
        hit.hitDirection = direction;
        // Needs a live player, since the instance pointer is null once the player is destroyed.
        kit::PlayerCharacter::Instance()->TakeDamage(hit);
        Frames(1);
    }
    // The upper line stands in for the whole cross; the other three are not looked at.
    bool LineShown() const { return hud->crosshairUp->Owner().ActiveSelf(); }
};

TEST(Hud, HealthReadoutFollowsThePlayersHealth) {
    HudStage stage;
    EXPECT_EQ(stage.hud->healthText->text, "100");
    kit::KitSettings::SetDifficultyLevel(kit::DifficultyLevel::Normal);
    stage.Hit(37.5f, nullptr);
    // 100 - 37.5 leaves 62.5, which is shown as 63 rather than cut to 62.
    EXPECT_EQ(stage.hud->healthText->text, "63");
}

TEST(Hud, DamageIndicationFollowsTheSetting) {
    struct Case {
        kit::DamageIndication setting;
        bool fromSoldier;
        bool flash, marker;
    };
    // OnlyCharacters still flashes for a hit without an owner but shows no marker, while ForAll
    // marks that hit too. OFF suppresses both, even when a character did the damage.
    const Case cases[] = {
        {kit::DamageIndication::OFF, true, false, false},
        {kit::DamageIndication::OnlyCharacters, true, true, true},
        {kit::DamageIndication::OnlyCharacters, false, true, false},
        {kit::DamageIndication::ForAll, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting) * 10 + c.fromSoldier);
        HudStage stage;
        kit::KitSettings::SetDamageIndication(c.setting);
        // A blast from the right: no character behind it.
        stage.Hit(5.0f, c.fromSoldier ? stage.soldier : nullptr, {-1, 0, 0});
        EXPECT_EQ(stage.hud->damageFlash->color.a > 0.0f, c.flash);
        EXPECT_EQ(stage.hud->damageMarker->ActiveSelf(), c.marker);
        if (c.marker) {  // turned clockwise, towards the right
            // The blow travels towards -x, so its source lies on the right. A quarter turn
            // clockwise is -90 degrees, which reads as 270 here.
            EXPECT_NEAR(engine::ToEuler(stage.hud->damageMarker->GetTransform().LocalRotation()).z, 270.0f, 1.0f);
        }
        // Both effects must be completely over within two seconds: the flash alpha is compared
        // with zero and the marker must be inactive.
        stage.RunFor(2.0);
        EXPECT_FLOAT_EQ(stage.hud->damageFlash->color.a, 0.0f);
        EXPECT_FALSE(stage.hud->damageMarker->ActiveSelf());
    }
}

TEST(Hud, CrosshairShowsItsViewSpreadsAndHidesBySetting) {
    HudStage stage;
    stage.hud->SetCrosshairSpread(0.5f);
    stage.Frames(1);
    // At a spread of 0.5 a line sits 8 + 0.5 * 40 = 28 from the centre; the left one has the same
    // distance with a negative sign.
    EXPECT_FLOAT_EQ(stage.hud->crosshairUp->anchoredPosition.y, 8.0f + 0.5f * 40.0f);
    EXPECT_FLOAT_EQ(stage.hud->crosshairLeft->anchoredPosition.x, -(8.0f + 0.5f * 40.0f));

    stage.hud->SetCrosshairView(kit::CrosshairView::PointOnly);
    stage.Frames(1);
    EXPECT_TRUE(stage.hud->crosshairPoint->ActiveSelf());
    EXPECT_FALSE(stage.LineShown());

    stage.hud->SetCrosshairView(kit::CrosshairView::CrossOnly);
    stage.Frames(1);
    EXPECT_FALSE(stage.hud->crosshairPoint->ActiveSelf());
    EXPECT_TRUE(stage.LineShown());

    // The view is still CrossOnly here, so this shows that the setting overrules the chosen view.
    kit::KitSettings::SetShowCrosshair(false);
    stage.Frames(1);
    EXPECT_FALSE(stage.LineShown());
    EXPECT_FALSE(stage.hud->CrosshairShown());
}

TEST(Hud, PlayerDestroyedLeavesEveryClassWideReferenceEmpty) {
    HudStage stage;
    // W stays down until after the checks, so IsMoving can turn false only because the controller
    // is gone, not because the key was released.
    engine::Input::KeyEvent(engine::Key::W, true);
    stage.Frames(10);
    ASSERT_TRUE(kit::FirstPersonController::IsMoving());
    engine::Destroy(*stage.player.body);
    stage.Frames(1);
    EXPECT_EQ(kit::PlayerCharacter::Instance(), nullptr);
    EXPECT_EQ(kit::PlayerCamera::Instance(), nullptr);
    EXPECT_EQ(kit::FirstPersonController::Instance(), nullptr);
    EXPECT_FALSE(kit::FirstPersonController::IsMoving());
    engine::Input::Reset();
    stage.Frames(2);  // the HUD goes on without a player
    // The readout keeps its last value when there is no player to read from.
    EXPECT_EQ(stage.hud->healthText->text, "100");
    engine::Destroy(stage.hud->Owner());
    stage.Frames(1);
    EXPECT_EQ(Hud::Instance(), nullptr);
}

}  // namespace
