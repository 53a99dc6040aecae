// A camera turret in GameScene-1 as the player meets it: shot until it explodes, gone
// for its respawn time, then back with full health and tracking again.

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_manager.h"
#include "game/enemies/secure_cam.h"
#include "kit/player_rig.h"

namespace {

// Turns the player's view to `target` from where the eyes are.
void LookAt(kit::PlayerCamera& camera, engine::Vec3 target) {
    const engine::Vec3 to = target - camera.GetTransform().Position();
    const float yaw = glm::degrees(std::atan2(to.x, to.z));
    const float pitch = -glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
    camera.SetLook(yaw, pitch);
}

TEST(TurretSceneTest, ShotUntilItExplodesItRespawnsWithFullHealthAndTracksAgain) {
    test::Stage stage(test::KitStage());
    game::GameManager::Instance().initGun = 2;  // the rifle
    stage.Load("GameScene-1");
    stage.Frames(2);
    engine::SceneObject* turret = engine::SceneObject::Find("SecureCam-1");
    ASSERT_NE(turret, nullptr);
    auto* cam = turret->GetComponent<game::SecureCam>();
    auto* health = turret->GetComponent<kit::Health>();
    auto* anim = turret->GetComponent<engine::Animation>();
    ASSERT_TRUE(cam && health && anim && cam->body);
    kit::PlayerCamera* camera = kit::PlayerCamera::Instance();
    engine::SceneObject& player = kit::PlayerCharacter::Instance()->Owner();
    auto* playerHealth = player.GetComponent<kit::Health>();
    playerHealth->maxHealth = 1e6f;  // the turret shoots back; this test is about the turret
    playerHealth->IncrementHealth(1e6f);
    const engine::Vec3 base = turret->GetTransform().Position();
    player.GetTransform().SetPosition(base + engine::Vec3(0.0f, 0.0f, -7.0f));
    engine::Physics::SyncTransforms();
    stage.Frames(30);
    EXPECT_FALSE(anim->Enabled()) << "tracking the player 7 units away";

    auto* manager = kit::WeaponsManager::Current();
    ASSERT_NE(manager, nullptr);
    for (int frame = 0; frame < 900 && cam->alive; ++frame) {
        LookAt(*camera, cam->body->Position());
        manager->Fire();
        stage.Frames(1);
    }
    ASSERT_FALSE(cam->alive) << "shot down";
    EXPECT_FALSE(health->IsAlive());
    stage.RunFor(cam->explodeDelay + 2.5);  // the delay, then the smoke burst plays out
    EXPECT_FALSE(turret->ActiveSelf()) << "hidden after its explosion";

    stage.RunFor(14.0);
    EXPECT_FALSE(turret->ActiveSelf()) << "not before its shortest time";
    stage.RunFor(6.5);
    ASSERT_TRUE(turret->ActiveSelf());
    EXPECT_TRUE(cam->alive);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), health->MaxHealth());
    stage.Frames(10);
    EXPECT_FALSE(anim->Enabled()) << "tracks again";
    const engine::Vec3 toPlayer = camera->GetTransform().Position() - cam->body->Position();
    const float before = engine::Angle(toPlayer, cam->body->Forward());
    stage.RunFor(1.0);
    EXPECT_LT(engine::Angle(camera->GetTransform().Position() - cam->body->Position(), cam->body->Forward()),
              std::max(before - 1.0f, 15.0f));
}

}  // namespace
