// Respawner: hiding at once, the hidden time, the order of its events, where the body
// comes back, growing back, and a body that cannot come back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/weapons/respawner.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

// Notes what reaches the body, and whether the body was shown at that moment.
class RespawnJournal : public engine::Behaviour {
public:
    // In the order of arrival, each with "+" if the body was active at that moment and "-" if it
    // was not.
    std::vector<std::string> notes;
    void Started() { Note("started"); }
    void Ended() { Note("ended"); }
    void OnRespawn() { Note("OnRespawn"); }

private:
    void Note(const char* what) { notes.push_back(std::string(what) + (Owner().ActiveSelf() ? "+" : "-")); }
};

// The events in MakeBody name the component and its operations as strings, so a rename here must
// be made there too. OnRespawn is bound to no event, yet the order test expects it to arrive.
ENGINE_REGISTER(RespawnJournal, engine::Behaviour) {
    r.Operation("Started", &RespawnJournal::Started);
    r.Operation("Ended", &RespawnJournal::Ended);
    r.Operation("OnRespawn", &RespawnJournal::OnRespawn);
}

// The stage owns all three; the pointers are good only while the barrel exists.
struct Body {
    engine::SceneObject* object;
    game::Respawner* respawner;
    RespawnJournal* journal;
};

// The scene binds both events to the body's journal.
Body MakeBody(test::Stage& stage, engine::Vec3 at) {
    engine::SceneObject& object = stage.Create("Barrel");
    object.GetTransform().SetPosition(at);
    auto& journal = object.AddComponent<RespawnJournal>();
    auto& respawner = object.AddComponent<game::Respawner>();
    respawner.RespawnStarted.push_back({engine::Ref<engine::SceneObject>(&object), "RespawnJournal", "Started", {}});
    respawner.RespawnEnded.push_back({engine::Ref<engine::SceneObject>(&object), "RespawnJournal", "Ended", {}});
    return {&object, &respawner, &journal};
}

TEST(RespawnerTest, HidesAtOnceAndComesBackAfterItsTimeInOrder) {
    test::Stage stage;
    Body body = MakeBody(stage, {1.0f, 0.0f, 2.0f});
    stage.Frames(1);
    game::Respawner::StartRespawn(*body.object, 0.0f);
    EXPECT_FALSE(body.object->ActiveSelf()) << "hidden in the same frame";
    EXPECT_NE(engine::SceneObject::Find("respawTimer for Barrel"), nullptr);
    // The respawn times keep their defaults here. The body is still hidden at 14.9 s and must be
    // back by 14.9 + 5.2 = 20.1 s.
    stage.RunFor(14.9);
    EXPECT_FALSE(body.object->ActiveSelf());
    stage.RunFor(5.2);
    EXPECT_TRUE(body.object->ActiveSelf());
    // "started+" shows that the start event runs before the body is hidden. The other two come
    // after it is shown again, with the end event last.
    EXPECT_EQ(body.journal->notes, (std::vector<std::string>{"started+", "OnRespawn+", "ended+"}));
    stage.Frames(1);
    EXPECT_EQ(engine::SceneObject::Find("respawTimer for Barrel"), nullptr) << "the timer goes without a sound";
}

TEST(RespawnerTest, ComesBackWhereItsModeSays) {
    struct Case {
        const char* name;
        game::ESpawnMode mode;
        bool withPoints;
        engine::Vec3 expected;
    };
    // Three different places, so the final position tells which one was used.
    const engine::Vec3 start{1.0f, 0.0f, 2.0f}, moved{9.0f, 0.0f, 9.0f}, point{-4.0f, 1.0f, 3.0f};
    // With points, StartPosition goes to the point and not to the start. SpawnPoint without points
    // falls back to the start, and SamePosition ignores the points and stays where the body was
    // moved.
    for (const Case& c : {Case{"start with points", game::ESpawnMode::StartPosition, true, point},
                          Case{"spawn point without points", game::ESpawnMode::SpawnPoint, false, start},
                          Case{"same position", game::ESpawnMode::SamePosition, true, moved}}) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        Body body = MakeBody(stage, start);
        body.respawner->spawnMode = c.mode;
        // Equal bounds leave no room for chance: the body is away for 1 s, and the 1.2 s run below
        // covers it.
        body.respawner->minRespawnTime = body.respawner->maxRespawnTime = 1.0f;
        if (c.withPoints) {
            engine::SceneObject& spawn = stage.Create("Spawn");
            spawn.GetTransform().SetPosition(point);
            body.respawner->spawnPoints.emplace_back(&spawn.GetTransform());
        }
        // The body spends a frame at its first place before it is moved, so start and current
        // position differ when the respawn begins.
        stage.Frames(1);
        body.object->GetTransform().SetPosition(moved);
        game::Respawner::StartRespawn(*body.object, 0.0f);
        stage.RunFor(1.2);
        ASSERT_TRUE(body.object->ActiveSelf());
        const engine::Vec3 at = body.object->GetTransform().Position();
        EXPECT_NEAR(glm::length(at - c.expected), 0.0f, 1e-4f);
    }
}

TEST(RespawnerTest, GrowsBackToItsExactScale) {
    test::Stage stage;
    Body body = MakeBody(stage, {0.0f, 0.0f, 0.0f});
    body.object->GetTransform().SetLocalScale({2.0f, 3.0f, 4.0f});
    body.respawner->smoothScale = true;  // scaleSpeed 5
    body.respawner->minRespawnTime = body.respawner->maxRespawnTime = 1.0f;
    stage.Frames(1);
    game::Respawner::StartRespawn(*body.object, 0.0f);
    // The loop below then goes frame by frame and stops as soon as the body shows, which catches
    // the scale while it is still small: below 2 * 0.3 = 0.6 on x.
    stage.RunFor(1.0);
    while (!body.object->ActiveSelf()) stage.Frames(1);
    EXPECT_LT(body.object->GetTransform().LocalScale().x, 2.0f * 0.3f) << "starts small";
    stage.RunFor(0.1);
    EXPECT_LT(body.object->GetTransform().LocalScale().x, 2.0f);
    stage.RunFor(0.12);
    // Compared exactly and not within a tolerance, so growth that only came close to the old scale
    // would fail. By now 0.22 s have passed since the body showed, a little over 1/5 s for a speed
    // of 5.
    EXPECT_EQ(body.object->GetTransform().LocalScale(), engine::Vec3(2.0f, 3.0f, 4.0f));
}

TEST(RespawnerTest, ABodyWithoutRespawnerIsDestroyed) {
    test::Stage stage;
    engine::SceneObject& object = stage.Create("Crate");
    engine::Ref<engine::SceneObject> alive(&object);
    stage.Frames(1);
    // The request goes through the kit and not through StartRespawn, because this crate has no
    // Respawner to bring it back.
    kit::RespawnRequests::Request(object, 0.0f);
    stage.Frames(1);
    EXPECT_FALSE(alive);
}

}  // namespace
