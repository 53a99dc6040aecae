// Blasts and the props they break: hit points through "Damage", breaking once on the
// next frame, the blast's sound draw, and a chain of barrels.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/weapons/breakable_props.h"
#include "game/weapons/explosion_force.h"
#include "gun_bench.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

// Takes over the object tree and turns it into something Instantiate can copy. The tree is made
// directly, not through Stage::Create, so it serves as a pattern and does not count among the
// stage's own objects.
engine::TemplateRef Wrap(std::unique_ptr<engine::SceneObject> root) {
    return engine::TemplateRef(std::make_shared<engine::Template>(std::move(root)));
}

// The defaults suit a test that wants props gone in one hit: 150 damage is more than the 100 hit
// points a crate starts with. Tests that read hit points afterwards lower the damage or raise the
// crate's points.
struct BlastOptions {
    float damage = 150.0f;
    float radius = 5.0f;
    int sounds = 3;
    /// Also hurts damage handlers (a character's health) through the kit explosion.
    bool hurtsCharacters = false;
};

engine::TemplateRef BlastTemplate(const BlastOptions& options = {}) {
    auto root = std::make_unique<engine::SceneObject>("Blast");
    root->AddComponent<engine::AudioSource>();
    auto& blast = root->AddComponent<game::explosionForce>();
    blast.damage = options.damage;
    blast.radius = options.radius;
    // Test::Clip is called anew for each entry, so clips with the same name and length can still
    // be told apart by their address, as the sound test does.
    for (int i = 0; i < options.sounds; ++i) blast.explodeSounds.push_back(test::Clip("boom", 0.5f));
    // The two components act side by side: explosionForce deals options.damage to props, while the
    // kit explosion deals a fixed 100 to characters. They share the radius so that one distance
    // governs both.
    if (options.hurtsCharacters) {
        auto& explosion = root->AddComponent<kit::Explosion>();
        // Nobody calls the explosion in these tests, so it has to go off by itself once the
        // instance starts.
        explosion.explodeOnStart = true;
        explosion.respawn = false;
        explosion.radius = options.radius;
        explosion.damage = 100.0f;
    }
    return Wrap(std::move(root));
}

// Sets off a one-time blast. The template lives only for this statement, while the returned object
// is a copy of its own. The stage is not used here, but asking for it reminds callers that one
// must exist.
engine::SceneObject& Blast(test::Stage& stage, engine::Vec3 at, const BlastOptions& options = {}) {
    (void)stage;
    return engine::Instantiate(*BlastTemplate(options).Get(), at, engine::kQuatIdentity);
}

// Builds a prop that a blast can hit. The collider is essential because blasts deal damage by
// collider, and the component is returned so that the test can set its fields before the first
// frame.
template <typename Prop>
Prop& MakeProp(test::Stage& stage, const char* name, engine::Vec3 at) {
    engine::SceneObject& object = stage.Create(name);
    object.GetTransform().SetPosition(at);
    object.AddComponent<engine::BoxCollider>();
    return object.AddComponent<Prop>();
}

TEST(BreakablePropsTest, ADefaultBlastBreaksEachPropOnTheNextFrame) {
    test::Stage stage;
    auto pieces = std::make_unique<engine::SceneObject>("Pieces");
    // One template serves all three props, so the replacements can be counted by a single name at
    // the end.
    engine::TemplateRef piecesTemplate = Wrap(std::move(pieces));
    auto& light = MakeProp<game::breakablelight>(stage, "Lamp", {1.0f, 0.0f, 0.0f});
    light.brokenobject = piecesTemplate;
    auto& box = MakeProp<game::crate>(stage, "Crate", {-1.0f, 0.0f, 0.0f});
    box.spawnobject = piecesTemplate;
    auto& barrel = MakeProp<game::explosive>(stage, "Barrel", {0.0f, 0.0f, 1.0f});
    barrel.spawnobject = piecesTemplate;
    // These references turn false once their object is destroyed. The plain references light, box
    // and barrel must not be used after the blast.
    const std::vector<engine::Ref<engine::SceneObject>> props{engine::Ref<engine::SceneObject>(&light.Owner()),
                                                              engine::Ref<engine::SceneObject>(&box.Owner()),
                                                              engine::Ref<engine::SceneObject>(&barrel.Owner())};
    stage.Frames(1);
    Blast(stage, {0.0f, 0.0f, 0.0f});
    // One frame for the blast, one for the props to break, and one more in which a second set of
    // pieces would appear if a prop broke twice.
    stage.Frames(3);
    for (const auto& prop : props) EXPECT_FALSE(prop);
    int replacements = 0;
    for (auto* object : engine::SceneObject::FindAll<engine::Transform>())
        if (object->Owner().name == "Pieces") ++replacements;
    EXPECT_EQ(replacements, 3) << "each prop is replaced once";
}

TEST(BreakablePropsTest, DamageAddsUpPerColliderAndPerBlast) {
    struct Case {
        const char* name;
        int colliders, blasts;
        float damage, expected;
    };
    // The first case multiplies by colliders, 2 x 150 = 300, which leaves 700. The second adds up
    // separate blasts, 2 x 60 = 120, which leaves 880.
    for (const Case& c : {Case{"two colliders, one blast", 2, 1, 150.0f, 1000.0f - 300.0f},
                          Case{"one collider, two blasts", 1, 2, 60.0f, 1000.0f - 120.0f}}) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        auto& box = MakeProp<game::crate>(stage, "Crate", {0.0f, 0.0f, 0.0f});
        // Enough points to survive 300 damage, since a broken crate would be destroyed and its hit
        // points could not be read.
        box.hitpoints = 1000.0f;
        if (c.colliders == 2) {
            // The second collider sits on a child without a prop component, so its hit has to
            // travel up to the crate to count.
            engine::SceneObject& lid = stage.Create("Lid", &box.Owner());
            lid.AddComponent<engine::BoxCollider>();
        }
        stage.Frames(1);
        BlastOptions options;
        options.damage = c.damage;
        for (int i = 0; i < c.blasts; ++i) Blast(stage, {0.5f, 0.0f, 0.0f}, options);
        stage.Frames(1);
        EXPECT_FLOAT_EQ(box.hitpoints, c.expected);
    }
}

TEST(BreakablePropsTest, DamageBreaksACrateInItsNextStepOnlyOnce) {
    test::Stage stage;
    auto pieces = Wrap(std::make_unique<engine::SceneObject>("Pieces"));
    auto& box = MakeProp<game::crate>(stage, "Crate", {0.0f, 0.0f, 0.0f});
    box.spawnobject = pieces;
    engine::Ref<engine::SceneObject> alive(&box.Owner());
    stage.Frames(1);
    // A crate starts with 100 points: the first message leaves 40, the second -20. Both arrive
    // before the crate's next step, so a crate that broke inside the call would already be gone at
    // the check on alive.
    box.Owner().SendUpwards("Damage", 60.0f);
    box.Owner().SendUpwards("Damage", 60.0f);
    EXPECT_TRUE(alive) << "nothing happens in the call";
    EXPECT_FLOAT_EQ(box.hitpoints, -20.0f);
    stage.Frames(1);
    EXPECT_FALSE(alive);
    // The crate was the only object on the stage. One transform left therefore means that it is
    // gone and that exactly one replacement stands in its place.
    EXPECT_EQ(engine::SceneObject::FindAll<engine::Transform>().size(), 1u) << "one set of pieces";
}

TEST(BreakablePropsTest, ABlastDrawsNeitherItsFirstSoundNorAnyWhenItHasFewerThanTwo) {
    for (int sounds : {3, 1, 0}) {
        SCOPED_TRACE(sounds);
        // A single run could avoid the first sound by luck. If the draw were even over all three
        // sounds, eight independent runs would miss the first one with a chance of (2/3)^8, about
        // 4 in 100.
        for (uint64_t run = 0; run < 8; ++run) {
            test::StageOptions options;
            // Seeds 100 to 107 make the draws differ between runs yet come out the same whenever
            // the test is repeated.
            options.seed = 100 + run;
            test::Stage stage(options);
            BlastOptions blast;
            blast.sounds = sounds;
            engine::SceneObject& object = Blast(stage, {0.0f, 0.0f, 0.0f}, blast);
            auto& blastBehaviour = *object.GetComponent<game::explosionForce>();
            stage.Frames(1);
            auto* source = object.GetComponent<engine::AudioSource>();
            // Leaving here also protects the checks below: with no sounds at all there is no
            // explodeSounds[0] to compare with.
            if (sounds < 2) {
                EXPECT_FALSE(source->IsPlaying());
                continue;
            }
            ASSERT_TRUE(source->IsPlaying());
            EXPECT_NE(source->clip.Get(), blastBehaviour.explodeSounds[0].Get());
            EXPECT_GE(source->pitch, 0.9f);
            EXPECT_LE(source->pitch, 1.0f);
        }
    }
}

TEST(BreakablePropsTest, TheBlastObjectGoesAfterItsWaitTime) {
    test::Stage stage;
    engine::Ref<engine::SceneObject> blast(&Blast(stage, {0.0f, 0.0f, 0.0f}));
    // The two checks bracket 5 s: the object is still there at 4.9 and gone at 5.1.
    stage.RunFor(4.9);
    EXPECT_TRUE(blast);
    stage.RunFor(0.2);
    EXPECT_FALSE(blast);
}

// A barrel chain: a blast at one barrel of three in a row sets off the others in order,
// pushes a crate away and hurts characters the more the nearer they stand.
TEST(BreakablePropsTest, BarrelsSetEachOtherOffInAChain) {
    test::Stage stage;
    BlastOptions chainBlast;
    // A radius of 3 reaches the neighbour 2.5 away but not the barrel 5 away, so the chain has to
    // pass through the middle one. The starting blast at x = -1.5 is 1.5 from the first barrel and
    // 4 from the second.
    chainBlast.radius = 3.0f;
    chainBlast.hurtsCharacters = true;
    const engine::TemplateRef blastTemplate = BlastTemplate(chainBlast);
    std::vector<engine::Ref<engine::SceneObject>> barrels;
    for (float x : {0.0f, 2.5f, 5.0f}) {
        auto& barrel = MakeProp<game::explosive>(stage, "Barrel", {x, 0.5f, 0.0f});
        barrel.explosion = blastTemplate;
        barrels.emplace_back(&barrel.Owner());
    }
    // The crate stands 2 from the last barrel and 4.5 from the middle one, so only the end of the
    // chain can push it.
    auto& box = MakeProp<game::crate>(stage, "Crate", {7.0f, 0.5f, 0.0f});
    box.hitpoints = 1e6f;  // stays whole to be pushed
    auto& crateBody = box.Owner().AddComponent<engine::RigidBody>();
    // Without gravity or an earlier push, any speed the crate has comes from a blast.
    crateBody.useGravity = false;
    std::vector<kit::Health*> bystanders;
    for (float z : {1.0f, 2.5f}) {
        engine::SceneObject& person = stage.Create("Bystander");
        // From the starting blast the two stand about 1.41 and 2.69 away, both inside the radius
        // of 3, so both are hurt but at clearly different distances. The small colliders keep
        // those distances close to the ones between centres.
        person.GetTransform().SetPosition({-0.5f, 0.5f, z});
        person.AddComponent<engine::BoxCollider>().size = engine::Vec3(0.3f);
        bystanders.push_back(&person.AddComponent<kit::Health>());
    }
    stage.Frames(1);
    engine::Instantiate(*blastTemplate.Get(), {-1.5f, 0.5f, 0.0f}, engine::kQuatIdentity);
    // -1 stands for a barrel that is still whole. The loop below writes only the first frame in
    // which a barrel is missing, so later frames do not overwrite it.
    std::vector<int> brokeAtFrame(barrels.size(), -1);
    for (int frame = 0; frame < 20; ++frame) {
        stage.Frames(1);
        for (size_t i = 0; i < barrels.size(); ++i)
            if (!barrels[i] && brokeAtFrame[i] < 0) brokeAtFrame[i] = frame;
    }
    // This has to come before the comparisons: a first barrel that never broke would keep -1 and
    // pass as earlier than the second.
    for (int frame : brokeAtFrame) ASSERT_GE(frame, 0) << "every barrel went off";
    EXPECT_LT(brokeAtFrame[0], brokeAtFrame[1]);
    EXPECT_LT(brokeAtFrame[1], brokeAtFrame[2]);
    EXPECT_GT(crateBody.Velocity().x, 0.1f) << "the last blast pushes the crate away";
    const float nearLoss = bystanders[0]->MaxHealth() - bystanders[0]->CurrentHealth();
    const float farLoss = bystanders[1]->MaxHealth() - bystanders[1]->CurrentHealth();
    // Checked apart from the comparison, which would also hold if the farther bystander had not
    // been hurt at all.
    EXPECT_GT(farLoss, 0.0f);
    EXPECT_GT(nearLoss, farLoss);
}

}  // namespace
