// The firearm: cartridges, clicks, reloads, projectiles per shot, aim and spread, NPC
// fire, projectile types and missing templates.

#include <gtest/gtest.h>

#include "game/weapons/firearms.h"
#include "gun_bench.h"

namespace {

using test::GunBench;
using test::GunOptions;
using test::MakeGun;

TEST(FirearmsTest, TriggerPullOutcomes) {
    // One pull of the trigger and what must hold right after it, without a frame in between.
    // Options not named in a case keep the defaults of GunOptions.
    struct Case {
        const char* name;
        GunOptions options;
        bool reloadingFirst;
        int projectiles;
        int magazineAfter;
        int oneShots;  // shot sounds and clicks
        bool reloading;
    };
    const Case cases[] = {
        {"a loaded gun fires and spends one", {.magazine = 5}, false, 1, 4, 1, false},
        {"infinite ammo spends nothing, even at 0", {.magazine = 0, .reserve = 0, .infiniteAmmo = true}, false, 1, 0, 1,
         false},
        {"empty with a reserve reloads instead of firing", {.magazine = 0, .reserve = 50}, false, 0, 0, 0, true},
        {"empty without a reserve clicks", {.magazine = 0, .reserve = 0}, false, 0, 0, 1, false},
        {"during a reload nothing happens, no click", {.magazine = 3, .reserve = 50}, true, 0, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        GunBench bench = MakeGun(stage, c.options);
        // The magazine still holds 3, so only the running reload can be what keeps the gun from
        // firing.
        if (c.reloadingFirst) bench.gun->StartReloading();
        bench.gun->StartShooting();
        EXPECT_EQ(bench.Projectiles(), c.projectiles);
        EXPECT_EQ(bench.gun->currentSlot().currentAmmo, c.magazineAfter);
        // The count covers sounds that are still playing, not all that were ever started. Here it
        // is read straight after the pull, so a shot or a click shows as 1.
        EXPECT_EQ(bench.audio->OneShotCount(), c.oneShots);
        EXPECT_EQ(bench.gun->isReloading(), c.reloading);
        if (c.projectiles > 0) {
            // The display is compared only after a shot. The other outcomes do not have to refresh
            // it.
            EXPECT_EQ(bench.hud->MagazineShown(), std::to_string(c.magazineAfter));
        }
    }
}

TEST(FirearmsTest, InfiniteAmmoNeverCountsAsEmpty) {
    test::Stage stage;
    GunBench bench = MakeGun(stage, {.magazine = 0, .reserve = 0, .infiniteAmmo = true});
    // Both magazine and reserve are 0, so these answers can come only from the infinite setting.
    EXPECT_FALSE(bench.gun->isEmpty());
    EXPECT_TRUE(bench.gun->CheckAmmo());
}

TEST(FirearmsTest, ReloadTransfersFromTheBackpack) {
    struct Case {
        const char* name;
        int magazine, reserve;
        bool starts;
        int magazineAfter, reserveAfter;
    };
    // The magazine holds 32. From 5 it takes 27, which leaves 100 - 27 = 73 in the backpack. With
    // only 10 in reserve it ends at 5 + 10 = 15 and the backpack at 0.
    const Case cases[] = {
        {"a full top-up", 5, 100, true, 32, 73},
        {"a reserve smaller than the gap is taken whole", 5, 10, true, 15, 0},
        {"a full magazine starts nothing", 32, 100, false, 32, 100},
        {"an empty reserve starts nothing", 5, 0, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        GunBench bench = MakeGun(stage, {.magazine = c.magazine, .reserve = c.reserve});
        bench.gun->StartReloading();
        // Read before any time passes, so it tells whether the reload began. The same question
        // after the wait tells that it has also ended.
        EXPECT_EQ(bench.gun->isReloading(), c.starts);
        stage.RunFor(0.3);  // no sway, no reload sound: 0.15 s
        EXPECT_FALSE(bench.gun->isReloading());
        EXPECT_EQ(bench.gun->currentSlot().currentAmmo, c.magazineAfter);
        // The reserve is kept in the backpack and read through a static call, not through the gun.
        // It has to drop by exactly what the magazine gained.
        EXPECT_EQ(kit::AmmoBackpack::CurrentAmount(0), c.reserveAfter);
        if (c.starts) {
            EXPECT_EQ(bench.hud->ReserveShown(), std::to_string(c.reserveAfter));
        }
    }
}

TEST(FirearmsTest, ReloadLastsAsLongAsItsSound) {
    test::Stage stage;
    GunBench bench = MakeGun(stage, {.magazine = 0, .reserve = 100});
    // The clip stretches the reload from 0.15 to 0.5 s. At 0.45 s the magazine is still empty and
    // at 0.55 s it is full, so the cartridges arrive at the end and not bit by bit.
    bench.gun->reloadSFX = test::Clip("reload", 0.5f);
    bench.gun->StartReloading();
    stage.RunFor(0.45);
    EXPECT_EQ(bench.gun->currentSlot().currentAmmo, 0);
    stage.RunFor(0.1);
    EXPECT_EQ(bench.gun->currentSlot().currentAmmo, 32);
}

TEST(FirearmsTest, LastCartridgeStartsAnAutomaticReloadOnlyWithAReserve) {
    for (int reserve : {10, 0}) {
        SCOPED_TRACE(reserve);
        test::Stage stage;
        GunBench bench = MakeGun(stage, {.magazine = 1, .reserve = reserve});
        bench.gun->StartShooting();
        EXPECT_EQ(bench.Projectiles(), 1);
        // The reload starts within the same call that fires the last cartridge, with no second
        // pull. Without a reserve there is nothing to load and the gun stays idle.
        EXPECT_EQ(bench.gun->isReloading(), reserve > 0);
        if (reserve == 0) {
            // Gives the shot sound time to end, so that the single sound counted below is the
            // click, and lets the pause between shots run out.
            stage.RunFor(0.3);
            bench.gun->StartShooting();
            EXPECT_EQ(bench.audio->OneShotCount(), 1) << "the click, after the shot sound ended";
        }
    }
}

TEST(FirearmsTest, HeldTriggerOnAnEmptyGunClicksEveryThreeQuarterSeconds) {
    test::Stage stage;
    GunBench bench = MakeGun(stage, {.magazine = 0, .reserve = 0});
    int clicks = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const int before = bench.audio->OneShotCount();
        bench.gun->StartShooting();
        // A click that has ended drops out of the count, so the total cannot simply be read at the
        // end. Comparing just before and after the call catches the frame in which a click begins.
        clicks += bench.audio->OneShotCount() > before ? 1 : 0;
        stage.Frames(1);
    }
    EXPECT_EQ(clicks, 3);  // at 0, 0.75 and 1.5 s
}

TEST(FirearmsTest, ProjectilesPerShot) {
    // A setting of 0 still fires one projectile, while 1 and 8 are taken as they are.
    for (auto [perShot, expected] : {std::pair{0, 1}, {1, 1}, {8, 8}}) {
        SCOPED_TRACE(perShot);
        test::Stage stage;
        GunBench bench = MakeGun(stage, {.dispersion = 50.0f, .projectilesPerShot = perShot});
        bench.gun->StartShooting();
        const auto shots = engine::SceneObject::FindAll<kit::Projectile>();
        // Stops the test when the number is wrong, since the checks below index into the list.
        ASSERT_EQ(static_cast<int>(shots.size()), expected);
        const engine::Vec3 native = bench.muzzle->GetTransform().Forward();
        EXPECT_GT(engine::Angle(shots[0]->GetTransform().Forward(), native), 0.01f) << "the first is deviated";
        // Only the first projectile gets the spread. The loop starts at 1 and so relies on FindAll
        // giving the projectiles in the order they were fired.
        for (size_t i = 1; i < shots.size(); ++i)
            EXPECT_LT(engine::Angle(shots[i]->GetTransform().Forward(), native), 0.01f) << "the rest leave natively";
    }
}

TEST(FirearmsTest, PlayerShotsAimAtThePointUnderTheCrosshair) {
    for (float dispersion : {0.0f, 50.0f}) {
        SCOPED_TRACE(dispersion);
        test::Stage stage;
        engine::SceneObject& view = stage.Create("View");
        // The gun finds the view by this tag. The camera stays at the origin looking along z, so
        // the middle of the screen falls on the wall straight ahead.
        view.tag = "MainCamera";
        view.AddComponent<engine::Camera>();
        engine::SceneObject& wall = stage.Create("Wall");
        wall.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
        wall.AddComponent<engine::BoxCollider>().size = {20.0f, 20.0f, 0.2f};
        GunBench bench = MakeGun(stage, {.dispersion = dispersion});
        // Moves the gun off the line of sight. The direction to the aimed point then differs from
        // the muzzle's own, and a shot that just went straight ahead would fail the 0.01 limit.
        bench.owner->GetTransform().SetPosition({0.3f, -0.3f, 0.0f});
        bench.gun->StartShooting();
        const auto shots = engine::SceneObject::FindAll<kit::Projectile>();
        ASSERT_EQ(shots.size(), 1u);
        // The wall is centred at z = 10 and 0.2 thick, so its near face lies at 9.9. The direction
        // is taken from where the projectile really starts.
        const engine::Vec3 aimed = glm::normalize(engine::Vec3(0.0f, 0.0f, 9.9f) - shots[0]->GetTransform().Position());
        const float off = engine::Angle(shots[0]->GetTransform().Forward(), aimed);
        if (dispersion == 0.0f) {
            EXPECT_LT(off, 0.01f);
        } else {
            // The two deviations combine to at most sqrt(2² + 2.4²) = 3.12 degrees, just under the
            // limit.
            EXPECT_LE(off, 3.2f);  // within ±2° and ±2.4°
        }
    }
}

TEST(FirearmsTest, NpcFireKeepsNoBookkeepingAndIsPacedByTheFireRate) {
    test::Stage stage;
    // Both magazine and reserve are 0, so a player's gun would only click. Shots here show that
    // ammunition is not consulted for an NPC.
    GunBench bench = MakeGun(stage, {.owner = kit::CharacterKind::NPC, .magazine = 0, .reserve = 0});
    std::vector<double> shotTimes;
    for (int frame = 0; frame < 90; ++frame) {
        const int before = bench.Projectiles();
        bench.gun->StartShooting();
        if (bench.Projectiles() > before) shotTimes.push_back(engine::Time::GameTime());
        stage.Frames(1);
    }
    // Guards the loop below, which would pass without checking anything if there were fewer than
    // two shots.
    ASSERT_GE(shotTimes.size(), 5u);
    // The trigger is pulled in each frame, so the spacing comes from the gun alone. The small
    // tolerance absorbs rounding in the summed game time.
    for (size_t i = 1; i < shotTimes.size(); ++i) EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.24 - 1e-6);
    EXPECT_EQ(bench.gun->currentSlot().currentAmmo, 0);
    EXPECT_EQ(bench.hud->MagazineShown(), "");
}

TEST(FirearmsTest, ProjectileTypesCycleAndKeepTheirMagazines) {
    test::Stage stage;
    GunBench single = MakeGun(stage);
    // With a single slot there is nothing to switch to, and the call says so by returning false.
    EXPECT_FALSE(single.gun->SwitchProjectileType());

    test::Stage other;
    GunBench bench = MakeGun(other, {.magazine = 10, .slots = 3});
    bench.gun->StartShooting();
    std::vector<int> order{bench.gun->projectileIndex};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bench.gun->SwitchProjectileType());
        order.push_back(bench.gun->projectileIndex);
    }
    // Three switches over three slots go 0, 1, 2 and back to 0, so the index wraps instead of
    // running past the end.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    // The shot was fired from slot 0, which drops from 10 to 9. Slot 1 keeps its 10, and going
    // round the cycle has not refilled the first.
    EXPECT_EQ(bench.gun->projectiles[0].currentAmmo, 9);
    EXPECT_EQ(bench.gun->projectiles[1].currentAmmo, 10);
}

TEST(FirearmsTest, MissingProjectileTemplateIsReportedAtEveryShot) {
    test::Stage stage;
    GunBench bench = MakeGun(stage, {.magazine = 2, .withProjectile = false});
    bench.gun->StartShooting();
    // Lets the pause between shots run out. Without it the second pull would come too early and
    // leave only one report.
    stage.RunFor(0.3);
    bench.gun->StartShooting();
    EXPECT_EQ(stage.Log().Count("ERROR: Projectile is not setup! Error in: Gun"), 2);
    EXPECT_EQ(bench.gun->currentSlot().currentAmmo, 0) << "the cartridge is still spent";
    EXPECT_EQ(bench.Projectiles(), 0);
}

// Guards against scene data that empties the slot list indexing past its end.
TEST(FirearmsTest, GunWithoutSlotsGetsOneAndReportsIt) {
    test::Stage stage;
    engine::SceneObject& owner = stage.Create("Owner");
    // The gun is put together by hand while its owner is inactive, so the list can be emptied
    // before enabling looks at it.
    owner.SetActive(false);
    owner.AddComponent<kit::Health>().character = kit::CharacterKind::Player;
    engine::SceneObject& muzzle = stage.Create("Muzzle", &owner);
    auto& gun = owner.AddComponent<game::Firearms>();
    gun.muzzle = &muzzle;
    gun.projectiles.clear();
    owner.SetActive(true);
    EXPECT_EQ(gun.projectiles.size(), 1u);
    EXPECT_TRUE(stage.Log().Contains("Firearms: no projectile slot. Error in: Owner"));
    // The slot that was added has no projectile template, so the pull ends in a report, not in a
    // shot.
    gun.StartShooting();
    EXPECT_TRUE(stage.Log().Contains("ERROR: Projectile is not setup! Error in: Owner"));
}

TEST(FirearmsTest, ShellsLeaveOncePerShotAtTheOuter) {
    test::Stage stage;
    GunBench bench = MakeGun(stage, {.projectilesPerShot = 4});
    // Replaces the slot's template with one that carries a shell. Without a shell there would be
    // nothing to eject, and the missing outer would not come up.
    bench.gun->currentSlot().projectileObject = test::ProjectileTemplate(10.0f, test::ShellTemplate());
    bench.gun->StartShooting();
    EXPECT_EQ(engine::SceneObject::FindAll<kit::Shell>().size(), 0u);
    EXPECT_TRUE(stage.Log().Contains("ERROR: Shell outer is not setup! Error in: Gun"));
    engine::SceneObject& outer = stage.Create("Outer", bench.gunObject);
    // The outer is set between two shots on the same gun, so the next shot already has to use it.
    bench.gun->shellOuter = &outer;
    stage.RunFor(0.3);
    bench.gun->StartShooting();
    // Four projectiles leave with this shot but only one shell does: it is ejected per shot,
    // outside the loop over projectiles.
    EXPECT_EQ(engine::SceneObject::FindAll<kit::Shell>().size(), 1u);
}

}  // namespace
