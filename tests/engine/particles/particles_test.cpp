// Particle systems simulated on the CPU (emission, lifetime, stopping, limits, time)
// and the scene-file fields of particle systems and lights.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "stage.h"
#include "temp_directory.h"

using engine::ParticleShape;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::Vec3;

namespace {

namespace fs = std::filesystem;

// Fixture for the tests that drive particle systems on a stage advanced frame by frame. GoogleTest
// builds a new fixture object for each test, so the stage starts fresh, while the engine's time
// scale is global and has to be put back. A test gets its system from MakeSystem, starts it with
// Play or Emit, advances the stage, then reads the counts, the particle list or the bounds.
class ParticleTest : public ::testing::Test {
protected:
    // The time scale is static and outlives the stage. One test sets it to 0, and without this
    // reset the tests run after it in the same process would stand still. TearDown also runs when
    // a fatal ASSERT has ended the test early.
    void TearDown() override { engine::Time::SetTimeScale(1.0f); }

    /// A system that emits nothing by itself until `configure` says otherwise, set up
    /// before its creation step.
    ParticleSystem& MakeSystem(const std::function<void(ParticleSystem&)>& configure = {}) {
        SceneObject& object = stage.Create("Sparks");
        // Inactive before the component is added, so the creation step waits for SetActive(true)
        // below and sees the configured fields rather than the defaults.
        object.SetActive(false);
        ParticleSystem& system = object.AddComponent<ParticleSystem>();
        system.playOnCreate = false;
        system.rateOverTime = 0.0f;
        // Longer than the simulated time of the tests that keep this value (about 2 s at most), so
        // their counts change through emission alone and not through deaths.
        system.startLifetime = 10.0f;
        // Runs after the settings above so that a test can override them. The check is needed
        // because calling an empty std::function throws.
        if (configure) configure(system);
        object.SetActive(true);
        return system;
    }

    test::Stage stage;
};

TEST_F(ParticleTest, ParticlesDieAtTheirStartLifetime) {
    struct Case {
        float lifetime;
        float simulationSpeed;
        // Lifetime divided by simulation speed, in frames: 1.0 s at speed 2 is 0.5 s of stage
        // time, so 30 frames.
        int framesToDeath;  // of 1/60 s
    };
    for (const Case& c : {Case{0.5f, 1.0f, 30}, Case{1.0f, 1.0f, 60}, Case{2.0f, 1.0f, 120}, Case{1.0f, 2.0f, 30}}) {
        SCOPED_TRACE(testing::Message() << "lifetime " << c.lifetime << " at speed " << c.simulationSpeed);
        ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
            s.startLifetime = c.lifetime;
            s.simulationSpeed = c.simulationSpeed;
        });
        system.Emit(3);
        EXPECT_EQ(system.ParticleCount(), 3);
        // Stops one frame short of death, and the later step of two frames goes one past it. The
        // exact frame is not checked, since rounding in the summed 1/60 s steps could tip it
        // either way.
        stage.Frames(c.framesToDeath - 1);
        ASSERT_EQ(system.ParticleCount(), 3);
        // Age counts simulated seconds, not stage seconds: at speed 2 with lifetime 1, 29 frames
        // give 1.0 * 29 / 30 = 0.967, although only 0.483 s of stage time have passed.
        EXPECT_NEAR(system.Particles()[0].age, c.lifetime * (c.framesToDeath - 1) / c.framesToDeath, 1e-4f);
        stage.Frames(2);
        EXPECT_EQ(system.ParticleCount(), 0);
        engine::Destroy(system.Owner());
        stage.Frames(1);
    }
}

TEST_F(ParticleTest, BurstsEmitTheirCountWhenTheCycleReachesTheirTime) {
    ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
        s.duration = 1.0f;
        s.bursts = {{0.0f, 3}, {0.5f, 7}};
    });
    system.Play();
    stage.Frames(1);
    EXPECT_EQ(system.ParticleCount(), 3);
    // 29 frames in total, one before the burst at 0.5 s; the next step ends at 31 frames, one
    // after it. The end of the cycle is bracketed the same way, at 59 and 61 frames.
    stage.Frames(28);  // 0.483 s
    EXPECT_EQ(system.ParticleCount(), 3);
    stage.Frames(2);  // 0.517 s
    EXPECT_EQ(system.ParticleCount(), 10);
    stage.Frames(28);  // 0.983 s
    EXPECT_EQ(system.ParticleCount(), 10);
    stage.Frames(2);  // 1.017 s: the loop's second cycle began with its burst at 0
    EXPECT_EQ(system.ParticleCount(), 13);
}

TEST_F(ParticleTest, RateOverTimeEmitsRateTimesSeconds) {
    // The rates do not divide evenly into frames, so the fraction has to carry over. At 250 per
    // second a frame is due 4.17 particles; dropping the remainder would give 480 after 120 frames
    // instead of 500, and a rate of 10 would never emit.
    for (float rate : {10.0f, 30.0f, 250.0f}) {
        SCOPED_TRACE(rate);
        ParticleSystem& system = MakeSystem([&](ParticleSystem& s) { s.rateOverTime = rate; });
        system.Play();
        stage.RunFor(2.0);
        EXPECT_NEAR(system.ParticleCount(), rate * 2.0f, 1.0f);
        engine::Destroy(system.Owner());
        stage.Frames(1);
    }
}

TEST_F(ParticleTest, StopEndsEmissionWhileTheParticlesLiveOut) {
    ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
        s.rateOverTime = 60.0f;
        s.startLifetime = 1.0f;
    });
    system.Play();
    stage.RunFor(0.5);
    const int emitted = system.ParticleCount();
    // About 30 are expected from 60 per second over 0.5 s; the bound leaves slack, and the exact
    // number is kept in `emitted` for the comparison after the stop.
    EXPECT_GT(emitted, 25);
    system.Stop();
    EXPECT_FALSE(system.IsPlaying());
    stage.Frames(10);  // the oldest are 0.67 s old: none has died, none was added
    EXPECT_EQ(system.ParticleCount(), emitted);
    // IsPlaying turns false at the stop itself, whereas IsAlive stays true until the last particle
    // is gone.
    EXPECT_TRUE(system.IsAlive());
    // Even the youngest particle is now about 1.17 s old, past its lifetime of 1 s.
    stage.RunFor(1.0);
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_FALSE(system.IsAlive());

    system.Play();
    stage.RunFor(0.5);
    // The clearing mode empties the list within the call: the count is read without running
    // another frame.
    system.Stop(ParticleSystem::StopMode::StopEmittingAndClear);
    EXPECT_EQ(system.ParticleCount(), 0);
}

TEST_F(ParticleTest, ACycleThatDoesNotLoopEndsPlayingOnceItsParticlesAreGone) {
    ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
        s.duration = 0.5f;
        s.looping = false;
        s.rateOverTime = 20.0f;
        s.startLifetime = 0.2f;
    });
    system.Play();
    // Emission ends at 0.5 s, but particles born shortly before that live until about 0.7 s. At
    // 0.6 s the system has therefore stopped emitting and still counts as playing; at 0.8 s both
    // are over.
    stage.RunFor(0.6);
    EXPECT_FALSE(system.IsEmitting());
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GT(system.ParticleCount(), 0);
    stage.RunFor(0.2);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.ParticleCount(), 0);
}

TEST_F(ParticleTest, MaxParticlesCapsEmissionAndTheListNeverReallocates) {
    ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
        s.maxParticles = 20;
        s.rateOverTime = 1000.0f;
    });
    system.Play();
    stage.Frames(1);
    // Taken while the list is still filling: one frame at 1000 per second gives about 16
    // particles, below the cap of 20. The later growth to the cap must happen in this same buffer.
    const ParticleSystem::Particle* storage = system.Particles().data();
    stage.RunFor(1.0);
    // Emit is held to the same cap as the emission over time, so asking for 50 more leaves the
    // count at 20.
    system.Emit(50);
    EXPECT_EQ(system.ParticleCount(), 20);
    EXPECT_EQ(system.Particles().data(), storage);
}

TEST_F(ParticleTest, TimeScaleZeroFreezesTheSystem) {
    ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
        s.rateOverTime = 30.0f;
        s.gravityModifier = 1.0f;
    });
    system.Play();
    stage.RunFor(0.5);
    // A copy, because the system's own list goes on being updated and would otherwise be compared
    // with itself.
    const std::vector<ParticleSystem::Particle> before = system.Particles();
    engine::Time::SetTimeScale(0.0f);
    stage.RunFor(1.0);
    ASSERT_EQ(system.ParticleCount(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
        // Compared exactly, without a tolerance: a time step of zero must leave the values
        // untouched, even with gravity acting on the particles.
        EXPECT_EQ(system.Particles()[i].position, before[i].position);
        EXPECT_EQ(system.Particles()[i].age, before[i].age);
    }
}

TEST_F(ParticleTest, TheBoundsHoldEveryParticleWithItsSizeAsTheyMove) {
    ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
        s.shape = ParticleShape::Sphere;
        s.shapeRadius = 2.0f;
        s.startSpeed = 3.0f;
        s.startSize = 0.5f;
    });
    EXPECT_TRUE(system.Bounds().Empty());
    // Tests the lowest and the highest corner of the cube around each particle, which is enough
    // for an axis-aligned box. It returns true for an empty list, so emptiness is checked
    // separately through Bounds().Empty().
    auto holdsAll = [&system] {
        for (const ParticleSystem::Particle& particle : system.Particles())
            for (float sign : {-1.0f, 1.0f}) {
                const Vec3 corner = particle.position + Vec3(sign * particle.size * 0.5f);
                if (glm::any(glm::lessThan(corner, system.Bounds().min - 1e-5f)) ||
                    glm::any(glm::greaterThan(corner, system.Bounds().max + 1e-5f)))
                    return false;
            }
        return true;
    };
    system.Emit(20);  // emitted between frames: the box grows at once
    EXPECT_TRUE(holdsAll());
    stage.Frames(20);
    EXPECT_TRUE(holdsAll());
    system.Clear();
    EXPECT_TRUE(system.Bounds().Empty());

    // A straight jet: the box moves along with its particles, it does not only grow.
    ParticleSystem& jet = MakeSystem([](ParticleSystem& s) {
        s.shapeAngle = 0.0f;
        s.shapeRadius = 0.0f;
        s.startSpeed = 6.0f;
        s.startSize = 0.5f;
    });
    jet.Emit(3);
    // All three start at the origin with size 0.5, so the box reaches half a size, 0.25, along the
    // axis of flight.
    EXPECT_NEAR(jet.Bounds().max.z, 0.25f, 1e-5f);
    stage.Frames(20);
    // 20 frames at 6 units per second move the particles by 2, so the box spans 1.75 to 2.25 in z.
    // A box that only grew would still have its minimum at -0.25.
    EXPECT_GT(jet.Bounds().min.z, 0.25f);
    EXPECT_NEAR(jet.Bounds().max.z - jet.Bounds().min.z, 0.5f, 1e-4f);
}

TEST_F(ParticleTest, ParticlesFlyFromTheShapeAndFall) {
    // A cone of angle 0 fires along the object's forward axis (turned to +X here).
    ParticleSystem& cone = MakeSystem([](ParticleSystem& s) {
        s.shapeAngle = 0.0f;
        s.shapeRadius = 0.0f;
        s.startSpeed = 4.0f;
        s.gravityModifier = 2.0f;
    });
    // Placed before Emit, since a particle simulated in world space takes its start from the
    // object's pose at emission. The yaw of 90 degrees turns forward from +Z to +X.
    cone.GetTransform().SetPositionAndRotation(Vec3{0.0f, 5.0f, 0.0f}, engine::FromEuler(Vec3{0.0f, 90.0f, 0.0f}));
    cone.Emit(1);
    stage.Frames(30);
    const ParticleSystem::Particle& shot = cone.Particles()[0];
    EXPECT_NEAR(shot.velocity.x, 4.0f, 1e-4f);
    EXPECT_NEAR(shot.velocity.y, -9.81f, 1e-3f);  // 2 g for 0.5 s
    EXPECT_NEAR(shot.position.x, 2.0f, 1e-4f);
    // Only the direction is checked, because the exact drop depends on how the steps are
    // integrated: about 2.45 in continuous time, about 2.53 if velocity is updated before
    // position.
    EXPECT_LT(shot.position.y, 5.0f);

    // A sphere sends particles outwards from anywhere inside its radius.
    ParticleSystem& sphere = MakeSystem([](ParticleSystem& s) {
        s.shape = ParticleShape::Sphere;
        s.shapeRadius = 0.5f;
        s.startSpeed = 1.0f;
    });
    // No frame runs before the checks, so these are the spawn positions and start velocities
    // around an object at the origin.
    sphere.Emit(50);
    for (const ParticleSystem::Particle& particle : sphere.Particles()) {
        EXPECT_LE(glm::length(particle.position), 0.5f + 1e-5f);
        EXPECT_NEAR(glm::length(particle.velocity), 1.0f, 1e-5f);
        // A non-negative dot product means that the particle does not head back towards the
        // centre; zero covers one born at the centre itself.
        EXPECT_GE(glm::dot(particle.position, particle.velocity), 0.0f);
    }
}

TEST_F(ParticleTest, WorldSpaceParticlesStayPutWhenTheObjectMovesLocalOnesFollow) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
            // With no speed and no radius the particle is born exactly at the object's position,
            // so any later offset comes from moving the object.
            s.startSpeed = 0.0f;
            s.shapeRadius = 0.0f;
            s.simulateInWorldSpace = world;
        });
        system.GetTransform().SetPosition(Vec3{3.0f, 0.0f, 0.0f});
        system.Emit(1);
        system.GetTransform().SetPosition(Vec3{10.0f, 0.0f, 0.0f});
        stage.Frames(1);
        // Local particles are stored relative to the object, so they are converted to world space
        // before comparing. Born at x = 3, the world particle stays at 3, while the local one sits
        // at the object's origin and is seen at 10.
        const Vec3 seen = world ? system.Particles()[0].position
                                : system.GetTransform().TransformPoint(system.Particles()[0].position);
        EXPECT_NEAR(seen.x, world ? 3.0f : 10.0f, 1e-5f);
        engine::Destroy(system.Owner());
        stage.Frames(1);
    }
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    // The seed is an option given when a stage is built, so each run makes its own stage. The
    // positions are copied out because that stage ends with the call.
    auto run = [](uint64_t seed) {
        test::StageOptions options;
        options.seed = seed;
        test::Stage local(options);
        SceneObject& object = local.Create("Sparks");
        ParticleSystem& system = object.AddComponent<ParticleSystem>();  // plays on creation
        local.RunFor(0.5);
        std::vector<Vec3> positions;
        for (const ParticleSystem::Particle& particle : system.Particles()) positions.push_back(particle.position);
        return positions;
    };
    const std::vector<Vec3> first = run(7);
    // Two empty lists would compare equal, so the check below proves nothing unless particles were
    // emitted.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

// ---------------------------------------------------------------------------------
// Scene files.

class SceneAssets {
public:
    // Writes the smallest asset root these tests load from: a build list with the single scene
    // "Effects" and that scene's file.
    explicit SceneAssets(const std::string& sceneText) : m_dir("fps-particles") {
        m_dir.Write("build.json", R"({"scenes": ["Effects"]})");
        m_dir.Write("scenes/Effects.json", sceneText);
    }
    const fs::path& Root() const { return m_dir.Path(); }

private:
    test::TempDirectory m_dir;
};

TEST(ParticleSceneTest, ParticleAndLightFieldsComeFromSceneFiles) {
    SceneAssets assets(R"({"objects": [
        {"name": "Blast", "components": [{"type": "ParticleSystem", "duration": 2, "looping": false,
            "playOnCreate": true, "startLifetime": 0.5, "startSpeed": 3, "startSize": 0.4,
            "startColor": [1, 0.5, 0], "gravityModifier": 0.5, "simulationSpeed": 1.5, "rateOverTime": 0,
            "bursts": [{"time": 0, "count": 12}, {"time": 1, "count": 4}], "maxParticles": 100,
            "shape": "Sphere", "shapeRadius": 0.25, "shapeAngle": 10, "simulateInWorldSpace": false}]},
        {"name": "Lamp", "rotation": [0, 90, 0], "components": [{"type": "Light", "lightType": "Spot",
            "color": [1, 0.9, 0.8], "intensity": 2, "range": 15, "spotAngle": 40, "enabled": false}]}]})");
    // Declared after the assets, so the stage is destroyed first and the directory outlives it.
    test::Stage stage(test::AssetsAt(assets.Root()));
    stage.Load("Effects");

    ParticleSystem& blast = *SceneObject::Find("Blast")->GetComponent<ParticleSystem>();
    EXPECT_EQ(blast.shape, ParticleShape::Sphere);
    // The file gives three colour components; the alpha is filled in as 1.
    EXPECT_EQ(blast.startColor, engine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(blast.simulationSpeed, 1.5f);
    EXPECT_FALSE(blast.simulateInWorldSpace);
    ASSERT_EQ(blast.bursts.size(), 2u);
    EXPECT_EQ(blast.bursts[1].time, 1.0f);
    EXPECT_EQ(blast.bursts[1].count, 4);
    EXPECT_TRUE(blast.IsPlaying());
    // One frame reaches the burst at time 0 but not the one at 1 s, and the rate is 0, so exactly
    // 12 particles exist.
    stage.Frames(1);
    ASSERT_EQ(blast.ParticleCount(), 12);
    EXPECT_EQ(blast.Particles()[0].size, 0.4f);
    EXPECT_EQ(blast.Particles()[0].lifetime, 0.5f);

    const engine::Light& lamp = *SceneObject::Find("Lamp")->GetComponent<engine::Light>();
    EXPECT_EQ(lamp.type, engine::LightType::Spot);
    EXPECT_EQ(lamp.color, engine::Color(1.0f, 0.9f, 0.8f, 1.0f));
    EXPECT_EQ(lamp.intensity, 2.0f);
    EXPECT_EQ(lamp.range, 15.0f);
    EXPECT_EQ(lamp.spotAngle, 40.0f);
    EXPECT_FALSE(lamp.Enabled());
    // The light shines along the object's forward axis, which the yaw of 90 degrees in the file
    // turns to +X.
    EXPECT_NEAR(lamp.Direction().x, 1.0f, 1e-5f);
}

TEST(ParticleSceneTest, BadParticleAndLightFieldsAreRefusedNamingThePlace) {
    struct Case {
        const char* component;
        // The path inside the scene file followed by the message. It starts at
        // /objects/0/components/0 because the loop places each component as the only one of the
        // only object.
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": "Light", "lightType": "Area"})", "/objects/0/components/0/lightType: no member named \"Area\""},
        {R"({"type": "ParticleSystem", "shape": "Box"})", "/objects/0/components/0/shape: no member named \"Box\""},
        {R"({"type": "ParticleSystem", "bursts": [{"time": 0, "count": 2}, {"time": 1}]})",
         "/objects/0/components/0/bursts/1/count: a burst needs its particle count"},
        {R"({"type": "ParticleSystem", "bursts": [{"time": -1, "count": 2}]})",
         "/objects/0/components/0/bursts/0/time: expected a finite number of seconds"},
        {R"({"type": "ParticleSystem", "bursts": [{"count": 2.5}]})",
         "/objects/0/components/0/bursts/0/count: expected a whole number"},
        {R"({"type": "ParticleSystem", "bursts": [{"count": 2, "cycles": 3}]})",
         "/objects/0/components/0/bursts/0/cycles: unknown key of a burst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        SceneAssets assets(std::string(R"({"objects": [{"components": [)") + c.component + "]}]}");
        test::Stage stage(test::AssetsAt(assets.Root()));
        // LoadNow returns the failure as a status, so the refusal can be inspected here.
        engine::Status status = stage.GetEngine().Loader().LoadNow("Effects");
        ASSERT_FALSE(status.Ok());
        // Searches for a substring, so the error may carry more text around it, but the file name
        // must come directly before the path.
        EXPECT_NE(status.ErrorText().find(std::string("scenes/Effects.json: ") + c.expected), std::string::npos)
            << status.ErrorText();
    }
}

}  // namespace
