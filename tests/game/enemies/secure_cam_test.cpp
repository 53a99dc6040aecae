// The camera turret: idle and tracking by distance, firing only when pointed at the
// player, destruction once, and coming back with its health.

#include <gtest/gtest.h>

#include "game/enemies/secure_cam.h"
#include "game/weapons/respawner.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

// Counts trigger pulls.
class TriggerCounter : public engine::Behaviour, public kit::IWeapon {
public:
    int pulls = 0;
    void StartShooting() override { ++pulls; }
    void ResetShooting() override {}
};
ENGINE_REGISTER(TriggerCounter, engine::Behaviour) {}

// Plain pointers to objects owned by the stage, so a Turret must not be used after its stage is
// gone.
struct Turret {
    engine::SceneObject* root;
    engine::Transform* head;
    game::SecureCam* cam;
    kit::Health* health;
    kit::Explosion* explosion;
    TriggerCounter* gun;
    engine::Animation* anim;
};

Turret MakeTurret(test::Stage& stage) {
    Turret turret{};
    turret.root = &stage.Create("Turret");
    turret.health = &turret.root->AddComponent<kit::Health>();
    // The death event finds its target by component and method name. Renaming SecureCam or
    // ExplodeCam would still compile here but cut this link.
    turret.health->onDeath.push_back({engine::Ref<engine::SceneObject>(turret.root), "SecureCam", "ExplodeCam", {}});
    turret.explosion = &turret.root->AddComponent<kit::Explosion>();
    // A zero radius keeps the blast away from the player, who stands three units off in the
    // explosion test.
    turret.explosion->radius = 0.0f;
    auto& respawner = turret.root->AddComponent<game::Respawner>();
    // Equal bounds make the random wait a fixed two seconds, which the timed checks rely on.
    respawner.minRespawnTime = respawner.maxRespawnTime = 2.0f;
    turret.anim = &turret.root->AddComponent<engine::Animation>();
    engine::SceneObject& head = stage.Create("Head", turret.root);
    // The players are placed at height 2 as well, so their x or z offset is their distance from
    // the head.
    head.GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    head.AddComponent<engine::BoxCollider>().size = engine::Vec3(0.4f);
    turret.head = &head.GetTransform();
    turret.gun = &stage.Create("Gun", &head).AddComponent<TriggerCounter>();
    // Added last, when the health, the explosion, the head and the gun already exist.
    turret.cam = &turret.root->AddComponent<game::SecureCam>();
    return turret;
}

engine::SceneObject& MakePlayer(test::Stage& stage, engine::Vec3 at) {
    engine::SceneObject& player = stage.Create("Player");
    player.GetTransform().SetPosition(at);
    player.AddComponent<kit::Health>();
    player.AddComponent<kit::PlayerCharacter>();
    return player;
}

TEST(SecureCamTest, TracksWithinTenUnitsAndGoesBackToIdleAtTen) {
    test::Stage stage;
    Turret turret = MakeTurret(stage);
    engine::SceneObject& player = MakePlayer(stage, {9.9f, 2.0f, 0.0f});
    stage.Frames(1);
    EXPECT_FALSE(turret.anim->Enabled()) << "tracking at 9.9";
    EXPECT_TRUE(turret.cam->alive);
    // Ten itself is out of range. One frame is enough to switch the idle animation back on and to
    // return the head to its resting pitch of 32 degrees.
    player.GetTransform().SetPosition({10.0f, 2.0f, 0.0f});
    stage.Frames(1);
    EXPECT_TRUE(turret.anim->Enabled());
    const engine::Vec3 euler = turret.head->LocalEulerAngles();
    EXPECT_NEAR(euler.x, 32.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 0.0f, 1e-3f);
}

TEST(SecureCamTest, FiresOnlyOncePointedAtThePlayer) {
    test::Stage stage;
    Turret turret = MakeTurret(stage);
    engine::SceneObject& player = MakePlayer(stage, {0.0f, 2.0f, -5.0f});  // behind the head
    stage.Frames(1);
    EXPECT_EQ(turret.gun->pulls, 0) << "a half turn away";
    stage.RunFor(3.0);
    EXPECT_GT(turret.gun->pulls, 0) << "the head has come round";
    // Circling faster than the head turns: always a quarter turn ahead of the head.
    turret.gun->pulls = 0;
    for (int frame = 0; frame < 120; ++frame) {
        // Up crossed with forward points to the head's right, so the player stands a quarter turn
        // away, level with the head. Normalizing keeps the offset at 5 units when the head is
        // pitched, well inside the tracking range, so only the angle can hold back the shots.
        const engine::Vec3 ahead = glm::normalize(glm::cross(engine::kVecUp, turret.head->Forward()));
        player.GetTransform().SetPosition(turret.head->Position() + 5.0f * ahead);
        stage.Frames(1);
    }
    EXPECT_EQ(turret.gun->pulls, 0);
}

TEST(SecureCamTest, ExplodesOnceAndComesBackWithItsHealth) {
    test::Stage stage;
    Turret turret = MakeTurret(stage);
    MakePlayer(stage, {3.0f, 2.0f, 0.0f});
    stage.Frames(1);
    EXPECT_EQ(turret.cam->startHealth, 100);
    kit::DamageInfo lethal;
    lethal.damage = 500.0f;
    // The death event runs inside TakeDamage, so alive is already false on the next line without a
    // frame.
    turret.health->TakeDamage(lethal);
    EXPECT_FALSE(turret.cam->alive);
    turret.cam->ExplodeCam();  // a second call changes nothing
    const int pulls = turret.gun->pulls;
    stage.RunFor(2.9);
    EXPECT_FALSE(turret.explosion->HasExploded()) << "waits explodeDelay";
    EXPECT_EQ(turret.gun->pulls, pulls) << "a destroyed camera does not track";
    // Now 3.3 s after the death: the delay has ended between 2.9 s and here, and the respawner has
    // hidden the turret.
    stage.RunFor(0.4);
    EXPECT_TRUE(turret.explosion->HasExploded());
    EXPECT_FALSE(turret.root->ActiveSelf()) << "hidden by the respawn";
    // At 5.5 s the two-second respawn wait is over, even if it only began at 3.3 s.
    stage.RunFor(2.2);
    ASSERT_TRUE(turret.root->ActiveSelf());
    EXPECT_TRUE(turret.cam->alive);
    EXPECT_FLOAT_EQ(turret.health->CurrentHealth(), 100.0f);
    EXPECT_FALSE(turret.explosion->HasExploded());
    stage.RunFor(1.0);
    EXPECT_GT(turret.gun->pulls, pulls) << "tracks again";
}

TEST(SecureCamTest, OnRespawnRaisesAnExhaustedHealthByTheRecordedValue) {
    test::Stage stage;
    Turret turret = MakeTurret(stage);
    // A maximum well above the start value tells the outcomes apart: a refill to the maximum would
    // give 300, adding the recorded 80 to an empty health gives 80.
    turret.health->maxHealth = 300.0f;
    turret.health->startHealth = 80.0f;
    stage.Frames(1);
    turret.health->OnRespawn();  // back to 80 as its own start
    turret.cam->OnRespawn();
    EXPECT_EQ(turret.cam->startHealth, 80);
    kit::DamageInfo lethal;
    lethal.damage = 500.0f;
    turret.health->TakeDamage(lethal);
    // Only the camera's OnRespawn is called this time, so the 80 comes from its recorded value and
    // not from the health component's own reset.
    turret.cam->OnRespawn();
    EXPECT_FLOAT_EQ(turret.health->CurrentHealth(), 80.0f);
    EXPECT_EQ(turret.cam->startHealth, 80);
}

}  // namespace
