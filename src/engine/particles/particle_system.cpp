/*
 * Emits particles at a steady rate and in timed bursts, then ages, moves and removes them. A frame
 * first simulates the particles already alive and then runs emission, so a new particle keeps its
 * birth state until the next simulated frame. Timed and manual emission both go through Emit,
 * which applies the particle limit. Simulate rebuilds the bounds from the survivors and EmitOne
 * widens them for each newcomer, so that order matters. Playing and emitting are separate states:
 * after a non-looping cycle the first lasts until no particles remain.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/physics/physics.h"
#include "engine/scene/field_value_json.h"
#include "engine/scene/registration.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

constexpr float kMinDuration = 0.05f;

[[maybe_unused]] const bool kParticleShapes =
    RegisterEnum<ParticleShape>({{"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});

}  // namespace

ENGINE_REGISTER(ParticleSystem, engine::Behaviour) {
    r.Field("duration", &ParticleSystem::duration);
    r.Field("looping", &ParticleSystem::looping);
    r.Field("playOnCreate", &ParticleSystem::playOnCreate);
    r.Field("startLifetime", &ParticleSystem::startLifetime);
    r.Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize);
    r.Field("startColor", &ParticleSystem::startColor);
    r.Field("gravityModifier", &ParticleSystem::gravityModifier);
    r.Field("simulationSpeed", &ParticleSystem::simulationSpeed);
    r.Field("rateOverTime", &ParticleSystem::rateOverTime);
    r.Field("bursts", &ParticleSystem::bursts);
    r.Field("maxParticles", &ParticleSystem::maxParticles);
    r.Field("shape", &ParticleSystem::shape);
    r.Field("shapeRadius", &ParticleSystem::shapeRadius);
    r.Field("shapeAngle", &ParticleSystem::shapeAngle);
    r.Field("simulateInWorldSpace", &ParticleSystem::simulateInWorldSpace);
    r.Operation("Play", &ParticleSystem::Play);
    r.Operation("Stop", &ParticleSystem::Stop);
    r.Operation("Clear", &ParticleSystem::Clear);
    r.Operation("Emit", &ParticleSystem::Emit);
}

FieldStatus FieldCodec<ParticleBurst>::Read(const FieldValue& field, ParticleBurst& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (!value.is_object()) return FieldFail("expected a burst object {\"time\": s, \"count\": n}, found " +
                                             std::string(value.type_name()));
    for (const auto& [key, member] : value.items())
        if (key != "time" && key != "count") return FieldError{"/" + key, "unknown key of a burst"};
    // Filled locally and copied out only at the end, so a failed read leaves `out` untouched. A
    // missing time keeps the default of ParticleBurst, while a missing count is an error.
    ParticleBurst read;
    if (value.contains("time")) {
        if (auto error = FieldCodec<float>::Read(FieldValueOf(value["time"]), read.time, ctx))
            return FieldError{"/time", error->message};
        if (!std::isfinite(read.time) || read.time < 0.0f)
            return FieldError{"/time", "expected a finite number of seconds, 0 or more"};
    }
    if (!value.contains("count")) return FieldError{"/count", "a burst needs its particle count"};
    if (auto error = FieldCodec<int>::Read(FieldValueOf(value["count"]), read.count, ctx)) return FieldError{"/count", error->message};
    if (read.count < 0) return FieldError{"/count", "expected 0 or more particles"};
    out = read;
    return {};
}

// Copies the settings only: live particles, the cycle clock and the fractional emission carry are
// not taken over from the source.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other),
      duration(other.duration),
      looping(other.looping),
      playOnCreate(other.playOnCreate),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      startColor(other.startColor),
      gravityModifier(other.gravityModifier),
      simulationSpeed(other.simulationSpeed),
      rateOverTime(other.rateOverTime),
      bursts(other.bursts),
      maxParticles(other.maxParticles),
      shape(other.shape),
      shapeRadius(other.shapeRadius),
      shapeAngle(other.shapeAngle),
      simulateInWorldSpace(other.simulateInWorldSpace) {}

// Does nothing while emission runs, so repeated calls do not restart the cycle. Otherwise the
// cycle begins again at 0, and particles still alive stay.
void ParticleSystem::Play() {
    if (m_emitting) return;
    Reserve();
    m_cycleTime = 0.0;
    m_rateCarry = 0.0f;
    m_playing = true;
    m_emitting = true;
}

void ParticleSystem::Stop() { Stop(StopMode::StopEmitting); }

// Without the clearing mode, live particles remain and OnFrame keeps simulating them until they
// expire.
void ParticleSystem::Stop(StopMode mode) {
    m_playing = false;
    m_emitting = false;
    if (mode == StopMode::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() {
    m_particles.clear();
    m_bounds = {};
}

void ParticleSystem::Enclose(const Particle& particle) {
    const Vec3 half(std::abs(particle.size) * 0.5f);
    if (m_bounds.Empty()) m_bounds = {particle.position - half, particle.position + half};
    m_bounds.min = glm::min(m_bounds.min, particle.position - half);
    m_bounds.max = glm::max(m_bounds.max, particle.position + half);
}

void ParticleSystem::Emit(int count) {
    Reserve();
    // Room is zero or negative once the limit is reached or lowered below the population, and the
    // loop then adds nothing. With a limit of 100 and 95 alive, Emit(20) adds 5.
    const int room = Limit() - ParticleCount();
    for (int i = 0; i < std::min(count, room); ++i) EmitOne();
}

void ParticleSystem::OnCreate() {
    Reserve();
    if (playOnCreate && Enabled()) Play();
}

void ParticleSystem::OnFrame() {
    Reserve();
    const float deltaTime = Time::DeltaTime() * simulationSpeed;
    // The negated comparison rejects NaN as well as zero and negative steps; movement, ageing and
    // emission then all pause.
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return;
    Simulate(deltaTime);
    RunEmission(deltaTime);
    if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;
}

int ParticleSystem::Limit() const { return std::clamp(maxParticles, 0, kParticleLimit); }

// The lower bound keeps a cycle longer than zero, so each looping pass in RunEmission uses up
// time. A duration of 0.01 or NaN gives 0.05.
float ParticleSystem::Duration() const { return std::isfinite(duration) ? std::max(duration, kMinDuration) : kMinDuration; }

void ParticleSystem::Reserve() {
    // Room for the full limit is taken at once, so adding particles up to it does not reallocate
    // the vector.
    if (m_particles.capacity() < static_cast<size_t>(Limit())) m_particles.reserve(static_cast<size_t>(Limit()));
}

void ParticleSystem::Simulate(float deltaTime) {
    for (Particle& particle : m_particles) particle.age += deltaTime;
    // Negated so that a NaN lifetime also removes the particle instead of keeping it forever.
    std::erase_if(m_particles, [](const Particle& particle) { return !(particle.age < particle.lifetime); });
    m_bounds = {};
    // An idle system (a muzzle between shots) reads nothing: its transform stays as it is.
    if (m_particles.empty()) return;
    Vec3 gravity{0.0f};
    // Asked only when used: the physics world of the engine is made on first use.
    if (gravityModifier != 0.0f && std::isfinite(gravityModifier)) gravity = Physics::Gravity() * gravityModifier;
    // Local-space particles store position and velocity relative to the transform, so world
    // gravity is turned into that space first.
    if (!simulateInWorldSpace) gravity = GetTransform().InverseTransformDirection(gravity);
    for (Particle& particle : m_particles) {
        particle.velocity += gravity * deltaTime;
        particle.position += particle.velocity * deltaTime;
        Enclose(particle);
    }
}

// Splits the step at cycle ends. With a looping duration of 1, a clock at 0.9 and a step of 0.25,
// the first pass covers 0.9 to 1.0 and the second 0 to 0.15.
void ParticleSystem::RunEmission(float deltaTime) {
    const double cycle = Duration();
    const float rate = std::isfinite(rateOverTime) ? std::max(rateOverTime, 0.0f) : 0.0f;
    double remaining = deltaTime;
    // A step longer than several cycles (a huge simulation speed) runs only this many.
    for (int cycles = 0; remaining > 0.0 && m_emitting && cycles < 64; ++cycles) {
        const double begin = m_cycleTime;
        const bool reachesEnd = remaining >= cycle - begin;
        const double end = reachesEnd ? cycle : begin + remaining;
        remaining -= end - begin;
        // The interval includes its begin but not its end, so a burst on the boundary of two steps
        // fires once. A burst at 0 fires as a cycle starts; one at exactly the duration does not
        // fire.
        for (const ParticleBurst& burst : bursts)
            if (burst.time >= begin && burst.time < end) Emit(burst.count);
        // Keeps the fraction between frames: at rate 10 and steps of 0.016 each adds 0.16, so the
        // seventh reaches 1.12, emits one particle and carries 0.12.
        m_rateCarry += static_cast<float>(rate * (end - begin));
        const float whole = std::floor(m_rateCarry);
        m_rateCarry -= whole;
        // Capped while still a float, because converting a value beyond the range of int is
        // undefined.
        Emit(static_cast<int>(std::min(whole, static_cast<float>(kParticleLimit))));
        m_cycleTime = end;
        if (reachesEnd) {
            if (looping) m_cycleTime = 0.0;
            else m_emitting = false;
        }
    }
}

void ParticleSystem::EmitOne() {
    const float radius = std::isfinite(shapeRadius) ? std::max(shapeRadius, 0.0f) : 0.0f;
    Vec3 position{0.0f};
    Vec3 direction = kVecForward;
    if (shape == ParticleShape::Sphere) {
        const Vec3 point = Random::InsideUnitSphere();
        const float distance = glm::length(point);
        position = point * radius;
        // Uses the unscaled point, so a radius of 0 still gives outward directions. Too near the
        // centre to normalise, a random direction is taken instead.
        direction = distance > 1e-6f ? point / distance : Random::OnUnitSphere();
    } else {
        const Vec2 point = Random::InsideUnitCircle();
        const float distance = glm::length(point);
        position = Vec3{point.x * radius, point.y * radius, 0.0f};
        const float angle = std::isfinite(shapeAngle) ? Clamp(shapeAngle, 0.0f, 90.0f) : 0.0f;
        // Tilt grows with distance from the axis: at shapeAngle 30, a point halfway out leans 15
        // degrees and one on the rim 30.
        const float tilt = angle * kDeg2Rad * distance;
        if (distance > 1e-6f)
            direction = Vec3{std::sin(tilt) * point.x / distance, std::sin(tilt) * point.y / distance, std::cos(tilt)};
    }
    // World-space particles are converted once, at birth, so later movement of the transform does
    // not carry them along.
    if (simulateInWorldSpace) {
        const Transform& transform = GetTransform();
        position = transform.TransformPoint(position);
        direction = transform.TransformDirection(direction);
    }
    const float speed = std::isfinite(startSpeed) ? startSpeed : 0.0f;
    m_particles.push_back({position, direction * speed, 0.0f, startLifetime, startSize, startColor});
    Enclose(m_particles.back());
}

void ParticleSystem::OnListed(ComponentLists& lists, bool listed) { m_listed.Set(lists.Of<ParticleSystem>(), *this, listed); }

}  // namespace engine
