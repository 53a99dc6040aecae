// The kit explosion: damage falling off with distance, going off once until a respawn,
// the respawn request once its effects have played, and a health's own request.

#include <gtest/gtest.h>

#include <vector>

#include "kit/damage/health.h"
#include "kit/weapons/explosion.h"
#include "kit/world/respawn_requests.h"
#include "stage.h"

namespace {

// The hook is a plain function pointer and can carry no state, so requests are collected in a
// global that each test clears first.
std::vector<engine::SceneObject*> g_requests;
void NoteRequest(engine::SceneObject& body, float /*delay*/) { g_requests.push_back(&body); }

// The collider gives the blast something to find, and the health records what it lost.
kit::Health& Bystander(test::Stage& stage, engine::Vec3 at) {
    engine::SceneObject& person = stage.Create("Bystander");
    person.GetTransform().SetPosition(at);
    person.AddComponent<engine::BoxCollider>().size = engine::Vec3(0.2f);
    return person.AddComponent<kit::Health>();
}

TEST(ExplosionTest, HurtsByDistanceOnceAndAsksForARespawnWhenDone) {
    g_requests.clear();
    kit::RespawnRequests::Install(&NoteRequest);
    test::Stage stage;
    engine::SceneObject& tank = stage.Create("Tank");
    auto& explosion = tank.AddComponent<kit::Explosion>();  // radius 5, damage 100
    engine::SceneObject& flash = stage.Create("Flash", &tank);
    auto& light = flash.AddComponent<engine::Light>();
    struct Case {
        float distance, expectedLoss;
    };
    // The loss is linear, 100 x (1 - distance / 5): 80 at 1 m and 50 at 2.5 m, while 6 m is
    // outside the radius. Distance counts to the centre; the near face, 0.1 m closer, would give
    // 82.
    const std::vector<Case> cases{{1.0f, 80.0f}, {2.5f, 50.0f}, {6.0f, 0.0f}};
    std::vector<kit::Health*> healths;
    for (const Case& c : cases) healths.push_back(&Bystander(stage, {c.distance, 0.0f, 0.0f}));
    stage.Frames(1);
    EXPECT_FALSE(light.Enabled()) << "the flash waits for the blast";
    // The first call sets the delay and the second may not shorten it, hence no blast yet at the
    // check below.
    explosion.StartExplosion(0.5f);
    explosion.StartExplosion(0.0f);  // already due: ignored
    EXPECT_FALSE(explosion.HasExploded());
    // Just past the 0.5 s delay, but soon enough that the flash is still lit and the respawn
    // request still held back.
    stage.RunFor(0.55);
    ASSERT_TRUE(explosion.HasExploded());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].distance);
        EXPECT_NEAR(100.0f - healths[i]->CurrentHealth(), cases[i].expectedLoss, 1e-3f);
    }
    EXPECT_TRUE(g_requests.empty()) << "the flash still shows";
    // A repeated blast must not hurt anyone again: the nearest bystander stays at a loss of 80.
    explosion.Explode();  // done: ignored
    EXPECT_NEAR(100.0f - healths[0]->CurrentHealth(), 80.0f, 1e-3f);
    stage.RunFor(0.3);
    EXPECT_FALSE(light.Enabled());
    ASSERT_EQ(g_requests.size(), 1u);
    // The request names the tank that carries the explosion, not the child with the light.
    EXPECT_EQ(g_requests[0], &tank);
    kit::RespawnRequests::Install(nullptr);
}

// A health asks on death only if respawnOnDeath is set. When an explosion sits on the same object
// the health stays silent, because the explosion sends its own request once its effects are over.
TEST(ExplosionTest, AHealthAsksForARespawnOnlyWhenSetAndWithoutAnExplosion) {
    struct Case {
        const char* name;
        bool respawnOnDeath, withExplosion;
        size_t requests;
    };
    for (const Case& c : {Case{"set", true, false, 1}, Case{"not set", false, false, 0},
                          Case{"explosion asks instead", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        g_requests.clear();
        kit::RespawnRequests::Install(&NoteRequest);
        test::Stage stage;
        engine::SceneObject& target = stage.Create("Target");
        auto& health = target.AddComponent<kit::Health>();
        health.respawnOnDeath = c.respawnOnDeath;
        if (c.withExplosion) target.AddComponent<kit::Explosion>();
        stage.Frames(1);
        kit::DamageInfo lethal;
        lethal.damage = 1000.0f;
        health.TakeDamage(lethal);
        // No frame runs after TakeDamage, so the health's request must come from within that call.
        EXPECT_EQ(g_requests.size(), c.requests);
        kit::RespawnRequests::Install(nullptr);
    }
}

}  // namespace
