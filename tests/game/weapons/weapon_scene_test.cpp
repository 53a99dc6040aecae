// The guns in GameScene-1 as a player meets them: firing at the practice dummy until it
// dies, the magazine emptying into an automatic reload from the backpack with the HUD
// following, changing guns, and a close shot at a thin wall.

#include <gtest/gtest.h>

#include "engine/core/input_feed.h"
#include "game/core/game_manager.h"
#include "game/weapons/firearms.h"
#include "game/weapons/hit_effect.h"
#include "gun_bench.h"
#include "kit/player_rig.h"

namespace {

// Borrowed pointers into the loaded scene, filled by EnterGameScene; nothing here is owned, so the
// stage that loaded the scene must outlive every use.
struct InScene {
    kit::WeaponsManager* manager = nullptr;
    kit::PlayerCamera* camera = nullptr;
    engine::SceneObject* player = nullptr;
    kit::WeaponHud* hud = nullptr;

    // Looks the weapon up on each call, so after a gun change it gives the new one. The result is
    // null when the current weapon is not a Firearms.
    game::Firearms* Gun() const { return dynamic_cast<game::Firearms*>(manager->CurrentWeapon()); }
    std::string Readout(const char* name) const {
        engine::SceneObject* ammo = engine::SceneObject::Find("Ammo");
        engine::SceneObject* child = ammo ? ammo->FindChild(name) : nullptr;
        engine::Text* text = child ? child->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
};

// GameScene-1 with the player at (x, 0, z) looking along +Z, `pitch` degrees down.
InScene EnterGameScene(test::Stage& stage, engine::Vec3 feet, float pitch) {
    // Callers set initGun before this call; once the scene is up the manager is found on slot
    // initGun - 1, so 2 gives slot 1 and 3 gives slot 2.
    stage.Load("GameScene-1");
    stage.Frames(2);
    InScene scene;
    scene.manager = kit::WeaponsManager::Current();
    scene.camera = kit::PlayerCamera::Instance();
    scene.player = &kit::PlayerCharacter::Instance()->Owner();
    scene.hud = kit::WeaponHud::Current();
    scene.player->GetTransform().SetPosition(feet);
    scene.camera->SetLook(0.0f, pitch);
    // The player was moved through its transform, so physics has to be told before anything casts
    // a ray or sweeps from the new place.
    engine::Physics::SyncTransforms();
    stage.Frames(30);  // the gun drawn
    return scene;
}

// The button stays down until the opposite event is sent, so each hold needs its own release.
void HoldFire(bool held) { engine::InputFeed::MouseButtonEvent(engine::MouseButton::Left, held); }

TEST(WeaponSceneTest, FiringAtTheDummyKillsItThenEmptiesAndReloadsFromTheBackpack) {
    test::Stage stage(test::KitStage());
    game::GameManager::Instance().initGun = 2;  // the rifle
    // Dummy-1 stands at (-5, 0, 15); its torso's centre is 1.1 m up, the eyes 1.6 m.
    InScene scene = EnterGameScene(stage, {-5.0f, 0.0f, 10.0f}, 5.7f);
    // From z 10 to 15 the sight line must drop 1.6 - 1.1 = 0.5 m over 5 m, and atan(0.1) is about
    // 5.7 degrees, the pitch passed in.
    ASSERT_NE(scene.manager, nullptr);
    ASSERT_EQ(scene.manager->CurrentSlot(), 1);
    game::Firearms* rifle = scene.Gun();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(scene.Readout("Magazine"), "30");
    EXPECT_EQ(scene.Readout("Reserve"), "120");
    engine::SceneObject* dummy = engine::SceneObject::Find("Dummy-1");
    ASSERT_NE(dummy, nullptr);
    kit::Health* health = dummy->GetComponent<kit::Health>();

    HoldFire(true);
    bool sawEmpty = false;
    // Ends once the magazine has been seen empty and no reload is running, or after 600 frames.
    // The reload must already be under way on the frame that first reads 0, or the loop would stop
    // there with nothing loaded.
    for (int frame = 0; frame < 600 && !(sawEmpty && !rifle->isReloading()); ++frame) {
        stage.Frames(1);
        sawEmpty = sawEmpty || rifle->currentSlot().currentAmmo == 0;
        // Letting go as soon as the reload starts keeps the fresh magazine from being fired into
        // before the count of 30 is checked.
        if (rifle->isReloading()) HoldFire(false);
    }
    HoldFire(false);
    EXPECT_FALSE(health->IsAlive()) << "health left: " << health->CurrentHealth();
    EXPECT_TRUE(sawEmpty);
    EXPECT_EQ(rifle->currentSlot().currentAmmo, 30);
    // One full magazine came out of the backpack: 120 - 30 = 90.
    EXPECT_EQ(kit::AmmoBackpack::CurrentAmount(0), 90);
    EXPECT_EQ(scene.Readout("Magazine"), "30");
    EXPECT_EQ(scene.Readout("Reserve"), "90");
}

// Also guards against a put-away turn to a negative angle never arriving.
TEST(WeaponSceneTest, StartsOnTheChosenGunAndChangesGunsThroughTheSway) {
    test::Stage stage(test::KitStage());
    game::GameManager::Instance().initGun = 3;
    InScene scene = EnterGameScene(stage, {0.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(scene.manager->CurrentSlot(), 2);
    EXPECT_EQ(game::GameManager::Instance().selectedGun, 3);
    EXPECT_EQ(scene.Readout("Magazine"), "6");
    // Slot 2 is the last one, so the next weapon wraps round to slot 0. selectedGun follows the
    // change as 1, while initGun keeps the 3 chosen at the start.
    scene.manager->NextWeapon();
    // The change is only begun by the call; the put-away and the draw take time, and the slot is
    // read after the two seconds below.
    EXPECT_TRUE(scene.manager->IsBusy());
    stage.RunFor(2.0);
    EXPECT_FALSE(scene.manager->IsBusy());
    EXPECT_EQ(scene.manager->CurrentSlot(), 0);
    EXPECT_EQ(game::GameManager::Instance().selectedGun, 1);
    EXPECT_EQ(game::GameManager::Instance().initGun, 3);
    EXPECT_EQ(scene.Readout("Magazine"), "12");
    EXPECT_FALSE(engine::SceneObject::Find("3")) << "the put-away gun is inactive";
}

// With 0 in reserve the gun cannot reload and the manager moves on to slot 2; with 10 it reloads
// and stays on slot 1.
TEST(WeaponSceneTest, AnEmptiedGunIsChangedOnlyWhenItsReserveIsEmptyToo) {
    for (int reserve : {0, 10}) {
        SCOPED_TRACE(reserve);
        test::Stage stage(test::KitStage());
        game::GameManager::Instance().initGun = 2;
        // Pitch counts downwards, so -30 looks up into the air.
        InScene scene = EnterGameScene(stage, {0.0f, 0.0f, 0.0f}, -30.0f);
        kit::AmmoBackpack::SetAmount(scene.Gun()->currentSlot().ammoIndex, reserve);
        // With a single round left, one shot empties the magazine. The reserve is set first
        // because the choice between reloading and changing guns follows that shot.
        scene.Gun()->currentSlot().currentAmmo = 1;
        scene.manager->Fire();
        stage.RunFor(1.5);
        EXPECT_EQ(scene.manager->CurrentSlot(), reserve == 0 ? 2 : 1);
    }
}

// The wall is 0.02 m thick and spans z 0.79 to 0.81, so a bullet that tested only its position
// after each step could jump across it and reach the box, whose front is at z 2.5.
TEST(WeaponSceneTest, ACloseShotAtAThinWallHitsTheWallNotWhatIsBehind) {
    test::Stage stage(test::KitStage());
    test::GunBench bench = test::MakeGun(stage);
    auto loaded = stage.GetEngine().Templates().Load("templates/weapons/RifleBullet.json");
    ASSERT_TRUE(loaded.Ok());
    bench.gun->currentSlot().projectileObject = engine::TemplateRef(loaded.Value());
    engine::SceneObject& wall = test::StaticBox(stage, "ThinWall", {0.0f, 0.0f, 0.8f}, {3.0f, 3.0f, 0.02f});
    engine::SceneObject& behind = test::StaticBox(stage, "Behind", {0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 1.0f});
    auto& health = behind.AddComponent<kit::Health>();
    stage.Frames(1);
    bench.gun->StartShooting();
    stage.Frames(3);
    // Full health on the box shows nothing got through; the single mark hanging under the wall
    // shows where the shot ended.
    EXPECT_EQ(health.CurrentHealth(), health.MaxHealth());
    const auto marks = engine::SceneObject::FindAll<game::HitEffect>();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(marks[0]->Owner().IsDescendantOf(wall));
    // The bullet has to be gone after its hit, not left lying in the scene.
    EXPECT_EQ(bench.Projectiles(), 0);
}

}  // namespace

namespace {

TEST(WeaponSceneTest, NoShotsFromADeadPlayerOrAFrozenGame) {
    for (bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "frozen");
        test::Stage stage(test::KitStage());
        game::GameManager::Instance().initGun = 2;
        InScene scene = EnterGameScene(stage, {0.0f, 0.0f, 0.0f}, 0.0f);
        if (dead) {
            kit::DamageInfo lethal;
            lethal.damage = 1000.0f;
            kit::PlayerCharacter::Instance()->TakeDamage(lethal);
        } else {
            // The time scale is global, so it is put back to 1 after the frames below; otherwise
            // the tests that follow would stand still too.
            engine::Time::SetTimeScale(0.0f);
        }
        HoldFire(true);
        // The trigger is held over 20 updates, not one, so a shot that came late would show as
        // well.
        stage.Frames(20);
        HoldFire(false);
        engine::Time::SetTimeScale(1.0f);
        // Counting rounds covers both cases: any shot would leave fewer than the 30 the rifle
        // starts with.
        EXPECT_EQ(scene.Gun()->currentSlot().currentAmmo, 30);
    }
}

}  // namespace
