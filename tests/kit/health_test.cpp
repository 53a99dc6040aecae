/*
 * Drives the health component through hits, healing, death and respawn, and checks the resulting
 * health, the alive state and the number of death events. The stage fixture puts a health
 * component and a counting behaviour on one body and joins them through the death event, so a test
 * hits the body and then reads the counter. Difficulty is a static setting, which the fixture puts
 * back to Normal for each new stage.
 */
#include <gtest/gtest.h>

#include "kit/damage/health.h"
#include "kit/settings/kit_settings.h"
#include "stage.h"

namespace {

using kit::DamageInfo;
using kit::Health;

struct Counter : engine::Behaviour {
    int calls = 0;
    void Count() { ++calls; }
};
ENGINE_REGISTER(Counter, engine::Behaviour) { r.Operation("Count", &Counter::Count); }

struct HealthStage : test::Stage {
    // Members initialise in declaration order, so the body must stay above the two components
    // added to it.
    engine::SceneObject& body = Create("Body");
    Counter& deaths = body.AddComponent<Counter>();
    Health& health = [this]() -> Health& {
        auto& h = body.AddComponent<Health>();
        return h;
    }();

    HealthStage() {
        kit::KitSettings::SetDifficultyLevel(kit::DifficultyLevel::Normal);
        // The handler is found by its component and operation names, so both strings must match
        // the registration above.
        health.onDeath.push_back({engine::Ref<engine::SceneObject>(body), "Counter", "Count", {}});
    }
    void Hit(float amount) {
        DamageInfo hit;
        hit.damage = amount;
        health.TakeDamage(hit);
    }
};

TEST(Health, DamageLowersHealthAndDeathFiresOnce) {
    HealthStage stage;
    stage.Hit(30.0f);
    EXPECT_FLOAT_EQ(stage.health.CurrentHealth(), 70.0f);
    EXPECT_TRUE(stage.health.IsAlive());
    stage.Hit(80.0f);
    // 70 - 80 would give -10; health stops at zero instead.
    EXPECT_FLOAT_EQ(stage.health.CurrentHealth(), 0.0f);
    EXPECT_FALSE(stage.health.IsAlive());
    stage.Hit(10.0f);  // damage after death is ignored
    EXPECT_EQ(stage.deaths.calls, 1);
    // The record keeps the full 80 of the killing hit, not the 70 it took away, and the ignored 10
    // does not replace it.
    EXPECT_FLOAT_EQ(stage.health.LastDamage()->damage, 80.0f);
}

TEST(Health, HealStopsAtTheMaximumAndRevivesOnlyAboveZero) {
    HealthStage stage;
    stage.Hit(50.0f);
    stage.health.IncrementHealth(500.0f);
    EXPECT_FLOAT_EQ(stage.health.CurrentHealth(), 100.0f);
    stage.Hit(100.0f);
    // Healing by a negative amount leaves a dead body at zero, so it stays dead.
    stage.health.IncrementHealth(-5.0f);
    EXPECT_FALSE(stage.health.IsAlive());
    stage.health.IncrementHealth(25.0f);
    EXPECT_TRUE(stage.health.IsAlive());
    stage.Hit(25.0f);  // a revived body can die again
    EXPECT_EQ(stage.deaths.calls, 2);
}

TEST(Health, RespawnRestoresFullHealth) {
    HealthStage stage;
    stage.Hit(100.0f);
    stage.body.Send("OnRespawn");
    EXPECT_TRUE(stage.health.IsAlive());
    EXPECT_FLOAT_EQ(stage.health.CurrentHealth(), 100.0f);
}

TEST(Health, HitsScaleByArmorAndDifficulty) {
    struct Case {
        kit::CharacterKind character;
        kit::ArmorType armor;
        kit::DifficultyLevel level;
        float expected;
    };
    // Each row takes a hit of 10. For an unarmoured player it becomes 5 on Easy and 30 on Extreme,
    // an NPC on Extreme takes 5, and Heavy armour on a body of no kind lets 5.5 through.
    const Case cases[] = {
        {kit::CharacterKind::Player, kit::ArmorType::None, kit::DifficultyLevel::Easy, 5.0f},
        {kit::CharacterKind::Player, kit::ArmorType::None, kit::DifficultyLevel::Extreme, 30.0f},
        {kit::CharacterKind::NPC, kit::ArmorType::None, kit::DifficultyLevel::Extreme, 5.0f},
        {kit::CharacterKind::None, kit::ArmorType::Heavy, kit::DifficultyLevel::Extreme, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character) * 100 + static_cast<int>(c.level));
        HealthStage stage;
        stage.health.character = c.character;
        stage.health.armorType = c.armor;
        // Must follow the stage, whose constructor sets the difficulty to Normal.
        kit::KitSettings::SetDifficultyLevel(c.level);
        stage.Hit(10.0f);
        EXPECT_NEAR(100.0f - stage.health.CurrentHealth(), c.expected, 1e-4f);
    }
}

TEST(Health, NonFiniteDamageIsIgnored) {
    HealthStage stage;
    stage.Hit(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(stage.health.CurrentHealth(), 100.0f);
}

}  // namespace
