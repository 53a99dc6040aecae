#pragma once
// Emits and simulates particles on the CPU; the renderer draws Particles(). The
// per-frame step advances by scaled frame time × simulationSpeed: existing particles
// age, those at or past their lifetime are removed, the rest fall and move; then the
// new particles of the step are emitted (at age 0, at their start position). Emission
// runs while playing: rateOverTime per second plus the bursts, over cycles of
// `duration` seconds (repeating when looping). Particles draw their start position
// and direction from engine::Random, so a run is repeatable from the same seed. The
// particle list is reserved up to the particle limit: a steady frame allocates nothing.
//
// Scene files: {"type": "ParticleSystem", "duration": 1, "looping": false,
//               "startLifetime": 0.5, "startSpeed": 3, "startColor": [1, 0.8, 0.2],
//               "rateOverTime": 0, "bursts": [{"time": 0, "count": 30}],
//               "shape": "Sphere", "shapeRadius": 0.1}

#include <vector>

#include "engine/math/types.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/component_list.h"
#include "engine/scene/field_codec.h"

namespace engine {

/// Where particles start and which way they fly.
enum class ParticleShape : int32_t {
    Sphere,  // anywhere inside a sphere of shapeRadius, flying outwards from its centre
    Cone,    // on a disc of shapeRadius across the local Z axis, flying forward within
             // shapeAngle degrees of it (more tilted the further out they start)
};

/// `count` particles emitted when the cycle reaches `time` seconds.
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;
};

class ParticleSystem : public Behaviour {
public:
    struct Particle {
        /// World space when simulateInWorldSpace, else the object's local space.
        Vec3 position;
        Vec3 velocity;  // metres per second, same space as position
        float age;       // seconds since emission
        float lifetime;  // removed once age reaches it
        float size;
        Color color;
    };
    enum class StopMode { StopEmitting, StopEmittingAndClear };

    /// Particles one system holds at most, whatever maxParticles says.
    static constexpr int kParticleLimit = 100000;

    ParticleSystem() = default;
    /// Copies the settings; the copy holds no particles and is not playing.
    ParticleSystem(const ParticleSystem& other);

    /// Seconds of one emission cycle (at least 0.05).
    float duration = 5.0f;
    bool looping = true;
    /// Plays in the creation step (when enabled then).
    bool playOnCreate = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 0.2f;
    Color startColor{1.0f};
    /// Multiplies the physics gravity (Physics::Gravity()); 0 is weightless.
    float gravityModifier = 0.0f;
    /// Multiplies scaled time: 2 runs the system twice as fast.
    float simulationSpeed = 1.0f;
    /// Particles per second while playing.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    /// Emission stops while this many particles live (clamped to 0..kParticleLimit).
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.0f;
    /// Degrees from the cone's axis, 0 to 90.
    float shapeAngle = 25.0f;
    /// True: particles stay where they were emitted when the object moves; false: they
    /// move with it (positions are then local to the object).
    bool simulateInWorldSpace = true;

    /// Starts an emission cycle from its beginning; nothing when already playing.
    void Play();
    /// Stops emitting; the living particles live out their lifetime.
    void Stop();
    void Stop(StopMode mode);
    /// Removes every particle (emission carries on when playing).
    void Clear();
    /// Emits `count` particles now, playing or not, up to the particle limit.
    void Emit(int count);

    /// From Play until Stop; a cycle that does not loop also ends it once the cycle is
    /// over and its particles are gone.
    bool IsPlaying() const { return m_playing; }
    /// Playing and inside an emission cycle.
    bool IsEmitting() const { return m_emitting; }
    /// Emitting or holding particles.
    bool IsAlive() const { return m_emitting || !m_particles.empty(); }
    /// Seconds into the current emission cycle.
    float CycleTime() const { return static_cast<float>(m_cycleTime); }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& Particles() const { return m_particles; }
    /// A box around every particle and its size, in the space of Particles(), kept up
    /// as they move and are emitted (so the renderer can skip a system out of view).
    struct Box {
        Vec3 min{0.0f}, max{-1.0f};
        bool Empty() const { return min.x > max.x; }
    };
    const Box& Bounds() const { return m_bounds; }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnListed(ComponentLists& lists, bool listed) override;

private:
    int Limit() const;
    float Duration() const;
    void Reserve();
    void Simulate(float deltaTime);
    void RunEmission(float deltaTime);
    void EmitOne();

    void Enclose(const Particle& particle);

    std::vector<Particle> m_particles;
    Box m_bounds;
    double m_cycleTime = 0.0;
    float m_rateCarry = 0.0f;  // fraction of a particle owed by the rate
    bool m_playing = false;
    bool m_emitting = false;
    ListEntry m_listed;  // in the engine's list of active, enabled ParticleSystems
};

/// An object with "time" (seconds, 0 or more) and "count" (0 or more).
template <>
struct FieldCodec<ParticleBurst> {
    static FieldStatus Read(const FieldValue& value, ParticleBurst& out, FieldReadContext& ctx);
};

}  // namespace engine
