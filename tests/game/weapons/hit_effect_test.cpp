// Hit effects: where a mark lands, which surface look it takes, the decal frame, how
// long it lives and how it goes.

#include <gtest/gtest.h>

#include <set>

#include "engine/scene/hierarchy_order.h"
#include "game/weapons/hit_effect.h"
#include "gun_bench.h"

namespace {

// Spawns hit effects on a box wall and checks the marks they leave. Tests build an effect template
// in code, pass it with a hand-written raycast hit to SpawnHitEffect, and then find the marks by
// searching the live scene. The last argument of that call is true for a hit that may show a decal
// and false for a hit on a character. Time moves only when a test runs the stage, so the lifetime
// checks depend on the order and the sum of those runs.
engine::TextureRef MakeTexture(const char* name) {
    return engine::TextureRef(std::make_shared<const engine::Texture>(1, 1, std::vector<uint8_t>{255, 0, 0, 255}, name));
}

// Only the start lifetime is set, because the tests use the burst as a part of known length.
engine::TemplateRef ParticleTemplate(float startLifetime) {
    auto root = std::make_unique<engine::SceneObject>("Burst");
    root->AddComponent<engine::ParticleSystem>().startLifetime = startLifetime;
    return engine::TemplateRef(std::make_shared<engine::Template>(std::move(root)));
}

// The index counts only for entries in `surfaces`: a generic look keeps index 0 and is still taken
// by a wall of surface 7.
game::HitEffect::SurfaceData Look(engine::TextureRef texture, int index = 0, engine::AudioClipRef sound = {},
                                  engine::TemplateRef particle = {}) {
    game::HitEffect::SurfaceData look;
    look.index = index;
    look.hitTexture = std::move(texture);
    look.hitSound = std::move(sound);
    look.hitParticle = std::move(particle);
    return look;
}

// Tests fill this by position, so the order of the fields matters: `{look, {}, 4, 1}` means no
// surface entries and a sheet of four columns and one row.
struct EffectOptions {
    game::HitEffect::SurfaceData generic;
    std::vector<game::HitEffect::SurfaceData> surfaces;
    int framesX = 2, framesY = 2;
};

// Takes its options by value so that the looks can be moved into the component while the caller's
// copy stays usable. A test that spawns several marks of one kind builds the template once and
// reuses it.
engine::TemplateRef EffectTemplate(EffectOptions options = {}) {
    auto root = std::make_unique<engine::SceneObject>("Mark");
    root->AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshRef(engine::BuiltinMesh("Quad")));
    root->AddComponent<engine::MeshRenderer>();
    auto& effect = root->AddComponent<game::HitEffect>();
    effect.framesX = options.framesX;
    effect.framesY = options.framesY;
    effect.generic = std::move(options.generic);
    effect.surfaces = std::move(options.surfaces);
    return engine::TemplateRef(std::make_shared<engine::Template>(std::move(root)));
}

struct Wall {
    engine::SceneObject* object;
    engine::RaycastHit hit;
};

// No ray is cast; the hit is written to fit the box. The box is 0.2 thick and centred at z = 5, so
// its near face lies at 5 - 0.1 = 4.9 and faces -z. The hit points into the stage's objects and
// must not outlive them.
Wall MakeWall(test::Stage& stage, int surface) {
    engine::SceneObject& wall = stage.Create("Wall");
    wall.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    auto& collider = wall.AddComponent<engine::BoxCollider>();
    collider.size = {4.0f, 4.0f, 0.2f};
    wall.AddComponent<kit::SurfaceType>().surfaceIndex = surface;
    engine::RaycastHit hit;
    hit.point = {0.5f, 0.5f, 4.9f};
    hit.normal = {0.0f, 0.0f, -1.0f};
    hit.collider = &collider;
    hit.object = &wall;
    return {&wall, hit};
}

// Searches the scene anew on each call. Call it again after running frames, since marks may have
// been destroyed in between.
std::vector<game::HitEffect*> Effects() { return engine::SceneObject::FindAll<game::HitEffect>(); }

// Also guards against a spun mark on a non-uniformly scaled wall being skewed.
TEST(HitEffectTest, LandsOnTheHitFacingOutAndSticksToItUnskewed) {
    for (engine::Vec3 wallScale : {engine::Vec3(1.0f), engine::Vec3(8.0f, 3.0f, 0.3f)}) {
        SCOPED_TRACE(wallScale.x);
        test::Stage stage;
        Wall wall = MakeWall(stage, 0);
        wall.object->GetTransform().SetLocalScale(wallScale);
        game::HitEffect::SpawnHitEffect(EffectTemplate({Look(MakeTexture("g")), {}}), wall.hit, true);
        ASSERT_EQ(Effects().size(), 1u);
        const engine::Transform& mark = Effects()[0]->GetTransform();
        // The mark floats 0.0003 off the surface along the normal. The tolerance of 0.00001 is
        // finer than that gap, so a mark lying exactly on the surface would fail.
        EXPECT_NEAR(glm::distance(mark.Position(), wall.hit.point + wall.hit.normal * 0.0003f), 0.0f, 1e-5f);
        EXPECT_NEAR(engine::Angle(mark.Forward(), wall.hit.normal), 0.0f, 0.05f);
        EXPECT_TRUE(mark.Owner().IsDescendantOf(*wall.object));
        // The first two columns of the world matrix are the mark's right and up axes with the
        // scale of all its parents in them. Unit lengths rule out stretching, and a dot product of
        // 0 rules out skew.
        const engine::Mat4 world = mark.LocalToWorld();
        const engine::Vec3 right(world[0]), up(world[1]);
        EXPECT_NEAR(glm::length(right), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(up), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(right, up), 0.0f, 1e-4f);
        const engine::Vec3 before = mark.Position();
        wall.object->GetTransform().SetPosition(wall.object->GetTransform().Position() + engine::Vec3(1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(mark.Position().x, before.x + 1.0f, 1e-4f) << "moves with the wall";
    }
}

TEST(HitEffectTest, HitsThatLeaveNothing) {
    test::Stage stage;
    Wall wall = MakeWall(stage, 0);
    engine::RaycastHit noCollider = wall.hit;
    noCollider.collider = nullptr;
    game::HitEffect::SpawnHitEffect(EffectTemplate(), noCollider, true);
    // The hit still points at this collider, so making it a trigger changes what the second spawn
    // sees.
    wall.object->GetComponent<engine::BoxCollider>()->isTrigger = true;
    game::HitEffect::SpawnHitEffect(EffectTemplate(), wall.hit, true);
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(stage.Log().Lines().empty());
    // The collider is solid again, which leaves the empty template as the only reason for no mark.
    // Unlike the two cases above, this one must log an error.
    wall.object->GetComponent<engine::BoxCollider>()->isTrigger = false;
    game::HitEffect::SpawnHitEffect(engine::TemplateRef{}, wall.hit, true);
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(stage.Log().Count("ERROR: Decal Object is not setup!"), 1);
}

TEST(HitEffectTest, SurfaceLookIsTheFirstMatchingEntryElseGeneric) {
    const engine::TextureRef generic = MakeTexture("generic"), first = MakeTexture("first"), second = MakeTexture("second");
    // Surface 1 matches both entries and must take the earlier one; surface 7 matches neither and
    // falls back to the generic look.
    for (auto [surface, expected] : {std::pair{1, first}, {7, generic}}) {
        SCOPED_TRACE(surface);
        test::Stage stage;
        Wall wall = MakeWall(stage, surface);
        EffectOptions options{Look(generic), {Look(first, 1), Look(second, 1)}};
        game::HitEffect::SpawnHitEffect(EffectTemplate(options), wall.hit, true);
        ASSERT_EQ(Effects().size(), 1u);
        // The textures hold the same single pixel, so they are told apart by pointer.
        EXPECT_EQ(Effects()[0]->GetComponent<engine::MeshRenderer>()->Material().mainTexture.Get(), expected.Get());
    }
}

TEST(HitEffectTest, DecalFramesStayInsideTheSheet) {
    struct Case {
        int framesX, framesY;
        std::set<std::pair<int, int>> cells;  // (column, row) every pick may land on
    };
    // One sheet is a single row and the other a single column, so a pick that mixed up the two
    // directions would land outside the allowed cells.
    const Case cases[] = {{4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, {1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesX);
        test::Stage stage;
        Wall wall = MakeWall(stage, 0);
        const engine::TemplateRef source =
            EffectTemplate({Look(MakeTexture("g")), {}, c.framesX, c.framesY});
        std::set<std::pair<int, int>> seen;
        // Every cell must turn up at least once. With even picks among four cells, 40 marks miss
        // one about 4 times in 100,000.
        for (int i = 0; i < 40; ++i) game::HitEffect::SpawnHitEffect(source, wall.hit, true);
        for (game::HitEffect* effect : Effects()) {
            const auto& uvs = effect->GetComponent<engine::MeshFilter>()->SharedMesh()->Data().uvs;
            ASSERT_EQ(uvs.size(), 4u);
            // Both bounds start at the opposite end of the 0 to 1 range, so the first corner
            // replaces them.
            engine::Vec2 low{1.0f}, high{0.0f};
            for (const engine::Vec2& uv : uvs) {
                low = glm::min(low, uv);
                high = glm::max(high, uv);
            }
            EXPECT_NEAR(high.x - low.x, 1.0f / static_cast<float>(c.framesX), 1e-5f);
            EXPECT_NEAR(high.y - low.y, 1.0f / static_cast<float>(c.framesY), 1e-5f);
            // Turns the lower corner back into a cell: on the 4 by 1 sheet, low.x = 0.75 gives
            // 0.75 * 4 = column 3. Rounding matters, because a plain cast would turn 2.9999 into
            // 2.
            seen.insert({static_cast<int>(std::lround(low.x * static_cast<float>(c.framesX))),
                         static_cast<int>(std::lround(low.y * static_cast<float>(c.framesY)))});
        }
        EXPECT_EQ(seen, c.cells);
    }
}

TEST(HitEffectTest, CharacterHitLivesAsLongAsItsLongestPartWithoutDecalOrFade) {
    test::Stage stage;
    Wall wall = MakeWall(stage, 0);
    EffectOptions options{Look(MakeTexture("g"), 0, test::Clip("thud", 0.8f), ParticleTemplate(1.2f)), {}};
    game::HitEffect::SpawnHitEffect(EffectTemplate(options), wall.hit, false);
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->GetComponent<engine::MeshRenderer>()->Material().color.a, 0.0f) << "no decal shown";
    // At 1.1 s the 0.8 s sound is over and only the 1.2 s burst keeps the mark alive; at 1.25 s
    // both are over.
    stage.RunFor(1.1);
    EXPECT_EQ(Effects().size(), 1u);
    stage.RunFor(0.15);
    EXPECT_TRUE(Effects().empty());
}

// Guards against a mark being made at the scene's root and moved onto the hit object:
// each move made every ordered list of the engine sort again, once per hit.
TEST(HitEffectTest, AMarkWithItsSoundAndBurstIsMadeOnTheHitObjectNotMovedThere) {
    test::Stage stage;
    Wall wall = MakeWall(stage, 0);
    wall.object->GetTransform().SetLocalScale({8.0f, 3.0f, 0.3f});  // marks go under an anchor
    EffectOptions options{Look(MakeTexture("g"), 0, test::Clip("thud", 0.8f), ParticleTemplate(1.2f)), {}};
    const engine::TemplateRef effect = EffectTemplate(options);
    game::HitEffect::SpawnHitEffect(effect, wall.hit, true);  // the first one makes the anchor
    stage.Frames(1);
    // Read after the first spawn, so that making the anchor does not count. Any move of the second
    // mark or of its children would show as a changed epoch.
    const uint64_t epoch = engine::HierarchyOrderEpoch();
    game::HitEffect::SpawnHitEffect(effect, wall.hit, true);
    EXPECT_EQ(engine::HierarchyOrderEpoch(), epoch);
    ASSERT_EQ(Effects().size(), 2u);
    const engine::SceneObject& mark = Effects()[1]->Owner();
    EXPECT_TRUE(mark.IsDescendantOf(*wall.object));
    // One child is for the sound and one for the burst. Both must sit at the mark's own position
    // in spite of the wall's uneven scale.
    ASSERT_EQ(mark.ChildCount(), 2);
    for (int i = 0; i < mark.ChildCount(); ++i) {
        SCOPED_TRACE(mark.Child(i)->name);
        EXPECT_NEAR(glm::distance(mark.Child(i)->GetTransform().Position(), mark.GetTransform().Position()), 0.0f, 1e-4f);
    }
}

TEST(HitEffectTest, DecalStaysFullyVisibleForItsLifetimeThenFades) {
    test::Stage stage;
    Wall wall = MakeWall(stage, 0);
    game::HitEffect::SpawnHitEffect(EffectTemplate({Look(MakeTexture("g")), {}}), wall.hit, true);
    // A Ref turns false when its object is destroyed, so it can still be tested after the mark is
    // gone.
    engine::Ref<engine::MeshRenderer> renderer = Effects()[0]->GetComponent<engine::MeshRenderer>();
    stage.RunFor(3.7);
    EXPECT_EQ(renderer->Material().color.a, 1.0f);
    // The checks fall at 3.7 s (fully visible), 4.2 s (partly faded) and 5.2 s (destroyed).
    stage.RunFor(0.5);
    ASSERT_TRUE(renderer);
    EXPECT_LT(renderer->Material().color.a, 1.0f);
    EXPECT_GT(renderer->Material().color.a, 0.0f);
    stage.RunFor(1.0);
    EXPECT_FALSE(renderer) << "gone once faded";
}

TEST(HitEffectTest, DeactivatingWhatItSticksToDestroysItAtOnce) {
    test::Stage stage;
    Wall wall = MakeWall(stage, 0);
    game::HitEffect::SpawnHitEffect(EffectTemplate({Look(MakeTexture("g")), {}}), wall.hit, true);
    engine::Ref<game::HitEffect> effect = Effects()[0];
    // Only the wall is switched off, and the mark has seconds of its lifetime left, so its removal
    // within one frame comes from the wall.
    wall.object->SetActive(false);
    stage.Frames(1);
    EXPECT_FALSE(effect);
}

}  // namespace
