// Frames of the game's real soldiers headless: copies of the soldier templates (bodies
// of 25 parts with colliders and damage points, an animator, a navigation agent, a rifle)
// run by their state machine, sensing the player by distance, walking the waypoints on
// a navigation mesh and firing real projectiles at the player when within reach.
// "per_soldier" is the time per soldier-frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "game/core/game_manager.h"
#include "game/enemies/ai_enemy.h"
#include "game/weapons/debris.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace {

using engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUpFrames = 60;

class Yard {
public:
    /// A flat yard of `halfSize` metres each way from the middle, its navigation mesh,
    /// eight waypoints on a ring of `waypointRing` metres and the player in the middle.
    Yard(float halfSize, float waypointRing) {
        engine::Log::SetStderrEnabled(false);
        m_engine = std::make_unique<engine::Engine>();
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        floor.layer = 10;
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<engine::BoxCollider>().size = {2.0f * halfSize, 1.0f, 2.0f * halfSize};
        engine::NavMeshSource walkable;
        walkable.vertices = {{-halfSize, 0, -halfSize}, {-halfSize, 0, halfSize}, {halfSize, 0, halfSize}, {halfSize, 0, -halfSize}};
        walkable.indices = {0, 1, 2, 0, 2, 3};
        if (auto built = engine::NavMesh::Build({walkable})) engine::Navigation::SetMesh(std::move(built.Value()));
        else m_error = built.ErrorText();
        for (int i = 0; i < 8; ++i) Waypoint(i, waypointRing);
        Player();
    }

    const std::string& Error() const { return m_error; }
    engine::Engine& GetEngine() { return *m_engine; }

    /// A copy of a template of the game's assets at a place; false when it cannot be read.
    bool Place(const std::string& path, Vec3 position) {
        auto loaded = m_engine->Templates().Load(path);
        if (!loaded) {
            m_error = loaded.ErrorText();
            return false;
        }
        engine::Instantiate(*loaded.Value(), position, engine::kQuatIdentity);
        return true;
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) m_engine->RunFrame(kFrame);
    }

private:
    static void Waypoint(int index, float ring) {
        engine::SceneObject& point = engine::SceneObject::Create("Waypoint");
        point.tag = "Waypoint";
        const float angle = static_cast<float>(index) * 0.785398f;
        point.GetTransform().SetPosition({ring * std::cos(angle), 0.0f, ring * std::sin(angle)});
        auto& volume = point.AddComponent<engine::BoxCollider>();
        volume.isTrigger = true;
        volume.size = {2.5f, 3.0f, 2.5f};
        volume.center = {0.0f, 1.5f, 0.0f};
    }

    // The soldiers' target: a standing body their rifles hit, which outlasts them.
    static void Player() {
        engine::SceneObject& player = engine::SceneObject::Create("Player");
        player.tag = "Player";
        auto& body = player.AddComponent<engine::CapsuleCollider>();
        body.height = 1.8f;
        body.radius = 0.4f;
        body.center = {0.0f, 0.9f, 0.0f};
        auto& health = player.AddComponent<kit::Health>();
        health.character = kit::CharacterKind::Player;
        player.AddComponent<kit::PlayerCharacter>();
        health.maxHealth = 1e9f;
        health.IncrementHealth(1e9f);
    }

    std::unique_ptr<engine::Engine> m_engine;
    std::string m_error;
};

int Firing() {
    int firing = 0;
    for (const game::AI_Enemy* soldier : engine::SceneObject::FindAll<game::AI_Enemy>())
        firing += soldier->CurrentState == game::AI_ENEMY_STATE::FIRE ? 1 : 0;
    return firing;
}

void Report(benchmark::State& state, int soldiers) {
    state.counters["per_soldier"] = benchmark::Counter(static_cast<double>(state.iterations()) * soldiers,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["firing"] = Firing();
    state.counters["shots_in_flight"] = static_cast<double>(engine::SceneObject::FindAll<kit::Projectile>().size());
}

// The frames of a yard after a second's start; false (the run skipped) when the yard
// could not be made.
bool MeasureFrames(benchmark::State& state, Yard& yard, int soldiers) {
    if (!yard.Error().empty()) {
        state.SkipWithError(yard.Error().c_str());
        return false;
    }
    yard.Run(kWarmUpFrames);
    for (auto _ : state) yard.GetEngine().RunFrame(kFrame);
    Report(state, soldiers);
    return true;
}

// 500 soldiers on a grid over a 120 x 120 m yard, patrolling a ring of 35 m. With the
// player in the middle (1) those within 15 m fire at it, as in a level; with the player
// gone (0) all of them patrol.
void Soldiers(benchmark::State& state) {
    constexpr int kSoldiers = 500;
    Yard yard(60.0f, 35.0f);
    if (state.range(0) == 0) engine::Destroy(*engine::SceneObject::Find("Player"));
    for (int i = 0; i < kSoldiers && yard.Error().empty(); ++i)
        yard.Place(i % 2 ? "templates/Soldier-B.json" : "templates/Soldier-A.json",
                   {static_cast<float>(i % 25) * 4.5f - 54.0f, 0.0f, static_cast<float>(i / 25) * 5.5f - 52.0f});
    MeasureFrames(state, yard, kSoldiers);
}
BENCHMARK(Soldiers)->ArgName("player")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A firefight: 30 soldiers within reach of the player, all firing (rifle rounds flying as
// rays, hit marks and sparks where they land, bodies pushed), among 200 debris pieces
// (twenty piles thrown apart, then lying about and knocked by stray rounds).
void Firefight(benchmark::State& state) {
    constexpr int kSoldiers = 30;
    Yard yard(40.0f, 9.0f);
    for (int i = 0; i < 20 && yard.Error().empty(); ++i) {
        const float angle = static_cast<float>(i) * 0.314159f;
        yard.Place("templates/props/DebrisPile.json", {5.0f * std::sin(angle), 0.6f, 5.0f * std::cos(angle)});
    }
    for (int i = 0; i < kSoldiers && yard.Error().empty(); ++i) {
        const float angle = static_cast<float>(i) * 0.20944f;
        const float ring = i % 2 ? 8.0f : 12.0f;
        yard.Place(i % 2 ? "templates/Soldier-B.json" : "templates/Soldier-A.json",
                   {ring * std::sin(angle), 0.0f, ring * std::cos(angle)});
    }
    if (!MeasureFrames(state, yard, kSoldiers)) return;
    int pieces = 0;
    for (const game::Debris* pile : engine::SceneObject::FindAll<game::Debris>())
        pieces += static_cast<int>(pile->Owner().GetComponentsInChildren<engine::RigidBody>().size());
    state.counters["debris"] = pieces;
}
BENCHMARK(Firefight)->Unit(benchmark::kMicrosecond);

// A headless frame of the stress scene as shipped (thirty soldiers fighting the player on
// GameScene-2's ground, debris, lamps, the HUD and the screens), after its first second.
void StressSceneFrame(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    if (!engine.Loader().LoadNow("Menu")) {
        state.SkipWithError("the menu scene cannot be loaded");
        return;
    }
    engine.RunFrame(kFrame);
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    if (!engine.Loader().LoadNow("Stress")) {
        state.SkipWithError("the stress scene cannot be loaded");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) engine.RunFrame(kFrame);
    for (auto _ : state) engine.RunFrame(kFrame);
    Report(state, static_cast<int>(engine::SceneObject::FindAll<game::AI_Enemy>().size()));
}
BENCHMARK(StressSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
