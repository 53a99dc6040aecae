// The kit's weapon world: the ammo backpack, projectile flight and impact, one-shot
// audio and the object cache.

#include <gtest/gtest.h>

#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

// Only the first supply exists, at index 0, with a capacity of 50. The tests reach it through
// static calls, so the object just has to be in the stage.
kit::AmmoBackpack& Backpack(test::Stage& stage) {
    engine::SceneObject& object = stage.Create("Backpack");
    auto& backpack = object.AddComponent<kit::AmmoBackpack>();
    backpack.supplies = {{"rounds", 20, 50}};
    return backpack;
}

// Asks before a backpack exists as well as after, since the static calls have to answer in both
// states.
TEST(AmmoBackpackTest, AmountsStayWithinTheirCapacity) {
    test::Stage stage;
    EXPECT_TRUE(kit::AmmoBackpack::IsEmpty(0)) << "no backpack: every reserve is empty";
    Backpack(stage);
    struct Case {
        int set, expected;
    };
    // Covers both ends of the range: 30 is kept, 80 is cut to the capacity of 50, and -5 is raised
    // to 0, the one case that also has to read as empty.
    for (const Case& c : {Case{30, 30}, Case{80, 50}, Case{-5, 0}}) {
        SCOPED_TRACE(c.set);
        kit::AmmoBackpack::SetAmount(0, c.set);
        EXPECT_EQ(kit::AmmoBackpack::CurrentAmount(0), c.expected);
        EXPECT_EQ(kit::AmmoBackpack::IsEmpty(0), c.expected == 0);
    }
    // An index with no supply reads as empty without complaint, while writing to it leaves a line
    // in the log that names the index and the object.
    EXPECT_TRUE(kit::AmmoBackpack::IsEmpty(4));
    kit::AmmoBackpack::SetAmount(4, 10);
    EXPECT_TRUE(stage.Log().Contains("AmmoBackpack: no ammunition index 4 in Backpack"));
}

// `object` turns false once the shot is destroyed, which is how the tests see that it was spent.
// `projectile` is a plain pointer and must not be used after that.
struct Shot {
    kit::Projectile* projectile;
    engine::Ref<engine::SceneObject> object;
};

// The default mask has every layer bit set. Callers may still change the projectile through the
// returned pointer, as long as they do so before running frames.
Shot Fire(test::Stage& stage, engine::Vec3 from, float speed, uint32_t mask = ~0u) {
    engine::SceneObject& object = stage.Create("Shot");
    object.GetTransform().SetPosition(from);
    auto& projectile = object.AddComponent<kit::Projectile>();
    projectile.speed = speed;
    projectile.damage = 30.0f;
    projectile.hitMask.bits = mask;
    return {&projectile, &object};
}

// The box is centred on the z axis, so its near face lies at z - depth / 2: the crate below, at 3
// with depth 1, begins at 2.5.
engine::SceneObject& Target(test::Stage& stage, const char* name, float z, float depth, int layer = 0) {
    engine::SceneObject& target = stage.Create(name);
    target.layer = layer;
    target.GetTransform().SetPosition({0.0f, 0.0f, z});
    target.AddComponent<engine::BoxCollider>().size = {2.0f, 2.0f, depth};
    return target;
}

// At 2000 units a second one frame covers about 33 units, beyond both the wall at 5 and the box at
// 12, so looking only at where a step ends would miss both. Even the slow case moves 0.33 a frame,
// far more than the wall's 0.01.
TEST(ProjectileTest, StopsAtTheFirstColliderOnItsMaskWhateverItsSpeed) {
    struct Case {
        const char* name;
        float speed;
        int wallLayer;
        bool wallHit;
    };
    const Case cases[] = {
        {"slow", 20.0f, 0, true},
        {"faster than the wall is thick each frame", 2000.0f, 0, true},
        {"a wall off the mask is passed", 2000.0f, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        engine::SceneObject& wall = Target(stage, "Wall", 5.0f, 0.01f, c.wallLayer);
        auto& wallHealth = wall.AddComponent<kit::Health>();
        engine::SceneObject& back = Target(stage, "Back", 12.0f, 1.0f);
        auto& backHealth = back.AddComponent<kit::Health>();
        engine::SceneObject& shooter = stage.Create("Shooter");
        // Mask 1 holds layer 0 alone, so a wall on layer 3 lets the shot through to the back box,
        // which stays on layer 0.
        Shot shot = Fire(stage, {0.0f, 0.0f, 0.0f}, c.speed, 1u);
        shot.projectile->shooter = &shooter;
        stage.RunFor(1.0);
        EXPECT_FALSE(shot.object) << "spent";
        EXPECT_EQ(wallHealth.CurrentHealth() < 100.0f, c.wallHit);
        EXPECT_EQ(backHealth.CurrentHealth() < 100.0f, !c.wallHit);
        // Exactly one of the two boxes was hurt, and its damage record must name the shooter and
        // point along the flight, +z.
        const kit::Health& hit = c.wallHit ? wallHealth : backHealth;
        ASSERT_TRUE(hit.LastDamage().has_value());
        EXPECT_EQ(hit.LastDamage()->owner.Get(), &shooter);
        EXPECT_NEAR(hit.LastDamage()->hitDirection.z, 1.0f, 1e-5f);
    }
}

// The stage holds no collider, so only the lifetime can end this shot: it is there after 0.45 s
// and gone by 0.55 s.
TEST(ProjectileTest, AnUnspentShotGoesAfterItsLifetime) {
    test::Stage stage;
    Shot shot = Fire(stage, {0.0f, 0.0f, 0.0f}, 10.0f);
    shot.projectile->lifetime = 0.5f;
    stage.RunFor(0.45);
    EXPECT_TRUE(shot.object);
    stage.RunFor(0.1);
    EXPECT_FALSE(shot.object);
}

// The crate's face lies exactly where a step ends: also guards against the next ray
// starting on the face and passing through.
TEST(ProjectileTest, PushesTheBodyItHits) {
    test::Stage stage;
    engine::SceneObject& crate = Target(stage, "Crate", 3.0f, 1.0f);
    auto& body = crate.AddComponent<engine::RigidBody>();
    // Without gravity the crate stays in the line of fire.
    body.useGravity = false;
    stage.Frames(1);
    // A step is 50 / 60 = 0.833 units, so the third one ends at 2.5, on the crate's near face.
    Shot shot = Fire(stage, {0.0f, 0.0f, 0.0f}, 50.0f);
    shot.projectile->impactForce = 5.0f;
    stage.RunFor(0.2);
    EXPECT_FALSE(shot.object);
    EXPECT_GT(body.Velocity().z, 0.5f);
}

// Adding half the depth to the centre puts the near face exactly at `distance`: 1.2 is inside the
// reach of 1.5, 2.5 is not. A hit takes 35 from 100 and leaves 65.
TEST(MeleeStrikeTest, HurtsOnlyWithinReach) {
    for (auto [distance, hits] : {std::pair{1.2f, true}, {2.5f, false}}) {
        SCOPED_TRACE(distance);
        test::Stage stage;
        engine::SceneObject& target = Target(stage, "Target", distance + 0.5f, 1.0f);
        auto& health = target.AddComponent<kit::Health>();
        stage.Frames(1);
        kit::MeleeStrikeDef strike;
        strike.reach = 1.5f;
        strike.damage = 35.0f;
        EXPECT_EQ(kit::MeleeStrike::Strike(strike), hits);
        EXPECT_EQ(health.CurrentHealth(), hits ? 65.0f : 100.0f);
        if (hits) {
            EXPECT_EQ(health.LastDamage()->type, kit::DamageType::Melee);
        }
    }
}

TEST(OneShotAudioTest, TheSoundObjectLivesForTheClipOrTheLifetime) {
    struct Case {
        const char* name;
        float clipSeconds;  // 0: no clip
        float lifetime;
        // Times in seconds since the sound began; a negative `alive` skips the check that the
        // object still exists.
        double alive, gone;
    };
    const Case cases[] = {
        {"the clip's length", 0.5f, 0.0f, 0.45, 0.55},
        {"a lifetime given", 0.5f, 0.2f, 0.15, 0.25},
        {"no clip, no lifetime", 0.0f, 0.0f, -1.0, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        engine::AudioClipRef clip;
        if (c.clipSeconds > 0.0f)
            clip = engine::AudioClip::FromSamples("c", 8000, 1, std::vector<int16_t>(size_t(c.clipSeconds * 8000), 0));
        engine::Transform& voice = kit::OneShotAudio::Play(clip, {1.0f, 2.0f, 3.0f}, c.lifetime);
        EXPECT_EQ(voice.Position(), engine::Vec3(1.0f, 2.0f, 3.0f));
        // The reference `voice` dies with its object, so a Ref is taken now to watch for the end.
        engine::Ref<engine::SceneObject> object = &voice.Owner();
        if (c.alive > 0.0) {
            stage.RunFor(c.alive);
            EXPECT_TRUE(object);
        }
        // Runs only the rest of the time, for example 0.55 - 0.45 = 0.1 s. With `alive` at -1, max
        // makes it 0 and the whole of `gone` is run.
        stage.RunFor(c.gone - std::max(c.alive, 0.0));
        EXPECT_FALSE(object);
    }
}

TEST(ObjectCacheTest, KeepsObjectsUnderOneHolderWhereverTheyWere) {
    test::Stage stage;
    engine::SceneObject& maker = stage.Create("Maker");
    maker.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    engine::SceneObject& debris = stage.Create("Debris", &maker);
    debris.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    engine::SceneObject& other = stage.Create("Other");
    // Moving to the holder must keep the world position: the maker's 5 plus the local 1 stays 6.
    EXPECT_EQ(&kit::ObjectCache::Add(debris.GetTransform()), &debris.GetTransform());
    kit::ObjectCache::Add(other.GetTransform());
    ASSERT_NE(debris.Parent(), nullptr);
    EXPECT_EQ(debris.Parent()->name, "LevelCache");
    EXPECT_EQ(other.Parent(), debris.Parent());
    EXPECT_EQ(debris.GetTransform().Position(), engine::Vec3(6.0f, 0.0f, 0.0f));
    // Destroying the maker would take its children along, so debris still parented to it would
    // vanish here.
    engine::Destroy(maker);
    stage.Frames(1);
    EXPECT_NE(engine::SceneObject::Find("Debris"), nullptr) << "outlives its maker";
}

}  // namespace
