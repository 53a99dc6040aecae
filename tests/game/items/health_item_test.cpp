// The item a soldier leaves: heals the player who walks into it, then goes (or, with a
// Respawner, hides and comes back to heal again); others pass.

#include <gtest/gtest.h>

#include "game/items/health_item.h"
#include "game/weapons/respawner.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

// Five units from the item, which stays at the origin. The trigger's radius is 0.6, so a body here
// doesn't touch it.
constexpr engine::Vec3 kAway{0.0f, 0.0f, -5.0f};
constexpr engine::Vec3 kOnTheItem{0.0f, 0.0f, 0.0f};

TEST(HealthItemTest, HealsThePlayerOnTouchAndGoesOrRespawnsButIgnoresOthers) {
    struct Case {
        const char* what;
        bool player;
        bool respawner;
    };
    const Case cases[] = {
        {"the player, an item without a Respawner", true, false},
        {"the player, an item with a Respawner", true, true},
        {"another body", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        engine::SceneObject& body = stage.Create(c.player ? "Player" : "Crate");
        body.GetTransform().SetPosition(kAway);
        body.AddComponent<engine::CapsuleCollider>();
        // Kinematic, so the body stays where SetPosition puts it instead of falling or being
        // pushed.
        body.AddComponent<engine::RigidBody>().isKinematic = true;
        kit::Health& health = body.AddComponent<kit::Health>();
        if (c.player) body.AddComponent<kit::PlayerCharacter>();
        engine::SceneObject& item = stage.Create("AppleFood");
        // Tells whether the item still exists without going through `item`, which must not be used
        // once the object is destroyed.
        engine::Ref<engine::SceneObject> alive(&item);
        auto& volume = item.AddComponent<engine::SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 0.6f;
        item.AddComponent<game::HealthItem>().amount = 25.0f;
        if (c.respawner) {
            auto& respawner = item.AddComponent<game::Respawner>();
            // Equal bounds leave no spread in the respawn time: it is 1 second, which the 1.1
            // second run below just covers.
            respawner.minRespawnTime = respawner.maxRespawnTime = 1.0f;
        }
        stage.Frames(2);
        kit::DamageInfo hit;
        hit.damage = 60.0f;
        health.TakeDamage(hit);
        body.GetTransform().SetPosition(kOnTheItem);
        stage.Frames(3);
        // Health starts at 100, so the hit leaves 40. The player gains 25 and reads 65, while the
        // crate stays at 40.
        EXPECT_FLOAT_EQ(health.CurrentHealth(), c.player ? 65.0f : 40.0f);
        EXPECT_EQ(!alive, c.player && !c.respawner) << "destroyed";
        // Without a Respawner the player's touch has destroyed the item, so the checks on `item`
        // below must not be reached.
        if (!c.respawner) continue;
        EXPECT_FALSE(item.ActiveSelf()) << "hidden at once";
        // Stepping away first makes the second heal come from a fresh touch: the returning item
        // must be seen active before the body reaches it, then 65 + 25 gives 90.
        body.GetTransform().SetPosition(kAway);
        stage.RunFor(1.1);
        ASSERT_TRUE(item.ActiveSelf()) << "back after its respawn time";
        body.GetTransform().SetPosition(kOnTheItem);
        stage.Frames(3);
        EXPECT_FLOAT_EQ(health.CurrentHealth(), 90.0f) << "heals again once back";
        EXPECT_FALSE(item.ActiveSelf());
    }
}

}  // namespace
