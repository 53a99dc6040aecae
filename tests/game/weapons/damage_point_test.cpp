// Damage points: scaling and forwarding to the body's health, and a point without one.

#include <gtest/gtest.h>

#include "game/weapons/damage_point.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

// Points into a body made by MakeBody and owns nothing, so it is valid only as long as the stage.
// The health pointer stays null for a body built without one, while point is filled in both cases.
struct Body {
    kit::Health* health = nullptr;
    game::DamagePoint* point = nullptr;
};

// A body with its health on the root and a damage point two levels below.
Body MakeBody(test::Stage& stage, float modifier, bool withHealth) {
    Body body;
    engine::SceneObject& root = stage.Create("Body");
    if (withHealth) body.health = &root.AddComponent<kit::Health>();
    engine::SceneObject& chest = stage.Create("Chest", &root);
    // The plate has no health of its own and neither does the chest, so the point has to search
    // past its direct parent to find the one on the root.
    engine::SceneObject& plate = stage.Create("Plate", &chest);
    body.point = &plate.AddComponent<game::DamagePoint>();
    body.point->damageModifier = modifier;
    stage.Frames(1);  // binds the health before the first frame
    return body;
}

TEST(DamagePointTest, ScalesTheCallersRecordAndForwardsIt) {
    struct Case {
        float modifier, damage, expected;
    };
    // The factor multiplies the damage: 2.5 x 40 = 100. A factor of 1 leaves 30 unchanged, and a
    // factor of 0 turns 50 into a hit of 0.
    for (const Case& c : {Case{2.5f, 40.0f, 100.0f}, Case{1.0f, 30.0f, 30.0f}, Case{0.0f, 50.0f, 0.0f}}) {
        SCOPED_TRACE(c.modifier);
        test::Stage stage;
        Body body = MakeBody(stage, c.modifier, true);
        // The limit is raised before healing so that the added health fits under it. With up to
        // 1000 points a hit of 100 does not kill, which the IsAlive check below depends on.
        body.health->maxHealth = 1000.0f;
        body.health->IncrementHealth(1000.0f);
        const float before = body.health->CurrentHealth();
        kit::DamageInfo record;
        record.damage = c.damage;
        body.point->TakeDamage(record);
        // TakeDamage writes the scaled value back into the caller's record, so a caller who passes
        // the same record on would scale it twice.
        EXPECT_FLOAT_EQ(record.damage, c.expected);
        EXPECT_FLOAT_EQ(before - body.health->CurrentHealth(), c.expected);
        ASSERT_TRUE(body.point->LastDamage().has_value()) << "a zero-damage hit still reaches the health";
        EXPECT_FLOAT_EQ(body.point->LastDamage()->damage, c.expected);
        EXPECT_TRUE(body.point->IsAlive());
    }
}

TEST(DamagePointTest, AnswersForItsHealth) {
    test::Stage stage;
    Body body = MakeBody(stage, 1.0f, true);
    // Changed after MakeBody has run the binding frame. The answers below have to agree with the
    // health as it stands at the call.
    body.health->character = kit::CharacterKind::NPC;
    EXPECT_TRUE(body.point->IsNPC());
    EXPECT_FALSE(body.point->IsPlayer());
    kit::DamageInfo lethal;
    lethal.damage = 500.0f;
    body.point->TakeDamage(lethal);
    EXPECT_FALSE(body.point->IsAlive());
}

TEST(DamagePointTest, WithoutHealthItIgnoresHitsAndReportsEveryCall) {
    test::Stage stage;
    Body body = MakeBody(stage, 2.0f, false);
    kit::DamageInfo record;
    record.damage = 40.0f;
    body.point->TakeDamage(record);
    // With a factor of 2 a scaled record would read 80. It still reads 40, so the missing health
    // is noticed before the record is touched.
    EXPECT_FLOAT_EQ(record.damage, 40.0f);
    EXPECT_FALSE(body.point->IsAlive());
    EXPECT_FALSE(body.point->IsPlayer());
    EXPECT_FALSE(body.point->IsNPC());
    EXPECT_FALSE(body.point->LastDamage().has_value());
    // One line for each of the five calls above: TakeDamage, IsAlive, IsPlayer, IsNPC and
    // LastDamage. Adding a call to this test changes the number.
    EXPECT_EQ(stage.Log().Count("Health componenet is not setup. Error in: Plate"), 5);
}

}  // namespace
