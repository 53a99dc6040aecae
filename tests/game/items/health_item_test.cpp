// The item a soldier leaves: heals the player who walks into it, then goes; others pass.

#include <gtest/gtest.h>

#include "game/items/health_item.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

TEST(HealthItemTest, HealsThePlayerOnTouchAndGoesButIgnoresOthers) {
    for (bool player : {true, false}) {
        SCOPED_TRACE(player);
        test::Stage stage;
        engine::SceneObject& body = stage.Create(player ? "Player" : "Crate");
        body.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
        body.AddComponent<engine::CapsuleCollider>();
        body.AddComponent<engine::RigidBody>().isKinematic = true;
        kit::Health& health = body.AddComponent<kit::Health>();
        if (player) body.AddComponent<kit::PlayerCharacter>();
        engine::SceneObject& item = stage.Create("AppleFood");
        auto& volume = item.AddComponent<engine::SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 0.6f;
        item.AddComponent<game::HealthItem>().amount = 25.0f;
        stage.Frames(2);
        kit::DamageInfo hit;
        hit.damage = 50.0f;
        health.TakeDamage(hit);
        body.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
        stage.Frames(3);
        EXPECT_FLOAT_EQ(health.CurrentHealth(), player ? 75.0f : 50.0f);
        EXPECT_EQ(engine::SceneObject::Find("AppleFood") == nullptr, player);
    }
}

}  // namespace
