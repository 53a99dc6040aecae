#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
/// How far below the capsule (beyond the skin) ground still counts as under it.
constexpr float kGroundProbe = 0.01f;
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;
constexpr float kNoLimit = 1e30f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One Move: the capsule climbs (jump and step), slides horizontally, then drops back the
// step and falls, landing on walkable ground or sliding down steep ground.
class Mover {
public:
    Mover(PhysicsWorld& world, const CharacterController& controller)
        : m_world(world),
          m_self(&controller.Owner()),
          m_radius(controller.ScaledRadius()),
          m_halfLength(controller.ScaledHalfLength()),
          m_skin(std::max(controller.skinWidth, 1e-4f)),
          m_stepOffset(std::max(controller.stepOffset, 0.0f)),
          m_minWalkableY(std::cos(std::clamp(controller.slopeLimit, 0.0f, 90.0f) * kDegToRad) - 1e-4f) {}

    Vec3 Depenetrate(Vec3 position) const {
        for (int i = 0; i < kDepenetrationIterations; ++i) {
            const Vec3 push = m_world.Depenetration(m_radius, m_halfLength, position, m_self);
            if (glm::dot(push, push) < 1e-12f) break;
            position += push + Normalized(push) * (m_skin * 0.5f);
        }
        return position;
    }

    Vec3 Run(Vec3 position, Vec3 motion, bool wasGrounded, bool& grounded) const {
        const Vec3 horizontal(motion.x, 0.0f, motion.z);
        const bool walking = glm::dot(horizontal, horizontal) > 1e-12f;
        const float step = wasGrounded && walking && motion.y <= 0.0f ? m_stepOffset : 0.0f;
        Vec3 result;
        if (step > 0.0f && TryMove(position, horizontal, motion.y, step, grounded, result)) {
            // A low ceiling can stop the raised capsule where the unraised one fits under:
            // then walk at the original height if that gets further.
            if (Progress(result - position, horizontal) >= 0.99f) return result;
            bool flatGrounded = false;
            Vec3 flat;
            TryMove(position, horizontal, motion.y, 0.0f, flatGrounded, flat);
            if (Progress(flat - position, horizontal) <= Progress(result - position, horizontal)) return result;
            grounded = flatGrounded;
            return flat;
        }
        // Stepping up ended on ground too steep to stand on: walk at the original height.
        TryMove(position, horizontal, motion.y, 0.0f, grounded, result);
        return result;
    }

private:
    /// Share of the wished horizontal motion that `moved` covers.
    static float Progress(const Vec3& moved, const Vec3& horizontal) {
        const float wished = glm::dot(horizontal, horizontal);
        return wished > 1e-12f ? glm::dot(Vec3(moved.x, 0.0f, moved.z), horizontal) / wished : 1.0f;
    }

    bool Sweep(const Vec3& from, const Vec3& to, SweepHit& hit) const {
        return m_world.SweepCapsule(m_radius, m_halfLength, from, to, m_self, hit);
    }

    // Ground under the capsule can be stood on when its normal is within the slope limit.
    // A capsule resting on an edge gets a tilted normal; the surface just past the edge
    // (away from the capsule's axis) then says, and it must be no higher than `maxTop`
    // (a ledge reached by stepping may not rise above the step offset).
    bool Walkable(const SweepHit& hit, const Vec3& position, float maxTop) const {
        if (hit.normal.y >= m_minWalkableY) return true;
        if (hit.normal.y <= 0.0f) return false;
        Vec3 outwards = hit.point - position;
        outwards.y = 0.0f;
        const Vec3 origin = hit.point + Normalized(outwards) * 0.02f + kVecUp * 0.05f;
        RaycastHit ray;
        return m_world.Raycast(origin, -kVecUp, 0.1f, Physics::kAllLayers, ray, m_self) &&
               ray.normal.y >= m_minWalkableY && ray.point.y <= maxTop;
    }

    // True when the capsule met a face (a slope) rather than an edge: an edge's contact
    // normal differs from the normals of the faces beside it, which a short ray sees.
    bool OnFace(const SweepHit& hit) const {
        RaycastHit ray;
        if (!m_world.Raycast(hit.point + hit.normal * 0.05f, -hit.normal, 0.1f, Physics::kAllLayers, ray, m_self))
            return false;
        return glm::dot(ray.normal, hit.normal) > 0.996f;  // within 5 degrees
    }

    // Moves along `motion`, sliding along what it meets. With `flattenSteep`, steep
    // surfaces and edges act as vertical walls (the capsule cannot climb them; it steps
    // up ledges before this).
    Vec3 Slide(Vec3 position, const Vec3& motion, bool flattenSteep) const {
        Vec3 remaining = motion;
        for (int i = 0; i < kSlideIterations; ++i) {
            const float length = glm::length(remaining);
            if (length < 1e-6f) break;
            const Vec3 direction = remaining / length;
            SweepHit hit;
            if (!Sweep(position, position + remaining, hit)) {
                position += remaining;
                break;
            }
            // Stop short so that the gap along the surface normal is the skin width.
            const float approach = std::max(-glm::dot(direction, hit.normal), 0.2f);
            const float travel = std::max(0.0f, hit.fraction * length - m_skin / approach);
            position += direction * travel;
            remaining = direction * (length - travel);
            Vec3 normal = hit.normal;
            if (flattenSteep && (normal.y < m_minWalkableY || !OnFace(hit))) {
                normal.y = 0.0f;
                normal = Normalized(normal);
                if (normal == Vec3(0.0f)) break;
            }
            remaining -= normal * glm::dot(remaining, normal);
            if (glm::dot(remaining, motion) <= 0.0f) break;
        }
        return position;
    }

    bool TryMove(const Vec3& start, const Vec3& horizontal, float vertical, float step, bool& grounded,
                 Vec3& result) const {
        grounded = false;
        Vec3 position = start;
        const float rise = std::max(vertical, 0.0f) + step;
        float climbed = 0.0f;
        if (rise > 0.0f) {
            SweepHit hit;
            climbed = Sweep(position, position + kVecUp * rise, hit) ? std::max(0.0f, hit.fraction * rise - m_skin) : rise;
            position.y += climbed;
        }
        const float stepped = std::min(climbed, step);
        position = Slide(position, horizontal, true);
        if (vertical > 0.0f) {
            result = position;
            return true;
        }
        const float drop = stepped + std::max(-vertical, 0.0f);
        const float probe = drop + m_skin + kGroundProbe;
        SweepHit hit;
        if (!Sweep(position, position - kVecUp * probe, hit)) {
            position.y -= drop;
            result = position;
            return true;
        }
        const float distance = hit.fraction * probe;
        const float feet = start.y - m_halfLength - m_radius;
        const bool walkable = Walkable(hit, position, step > 0.0f ? feet + step + 0.01f : kNoLimit);
        if (!walkable && stepped > 0.0f && distance <= stepped + m_skin) return false;
        const float fall = std::clamp(distance - m_skin, 0.0f, drop);
        position.y -= fall;
        if (walkable) {
            grounded = true;
        } else if (drop - fall > 1e-6f) {
            // Too steep to stand on: the rest of the fall slides down it.
            position = Slide(position, -kVecUp * (drop - fall), false);
        }
        result = position;
        return true;
    }

    PhysicsWorld& m_world;
    const SceneObject* m_self;
    float m_radius;
    float m_halfLength;
    float m_skin;
    float m_stepOffset;
    float m_minWalkableY;
};

}  // namespace

float CharacterController::ScaledRadius() const {
    const Vec3 s = glm::abs(GetTransform().LossyScale());
    return std::max(std::abs(radius) * std::max(s.x, s.z), 1e-3f);
}

float CharacterController::ScaledHalfLength() const {
    const float scaleY = std::abs(GetTransform().LossyScale().y);
    return std::max(0.0f, std::abs(height) * scaleY * 0.5f - ScaledRadius());
}

Vec3 CharacterController::WorldCenter() const { return GetTransform().TransformPoint(center); }

void CharacterController::Move(Vec3 motion) {
    if (!m_slot.world) {
        Log::Warning("CharacterController on '" + Owner().name + "' is not active; Move ignored");
        return;
    }
    if (!Finite(motion)) {
        Log::Warning("CharacterController on '" + Owner().name + "': motion is not finite; Move ignored");
        return;
    }
    PhysicsWorld& world = *m_slot.world;
    Transform& transform = GetTransform();
    const Vec3 start = WorldCenter();
    const Vec3 offset = start - transform.Position();
    const Mover mover(world, *this);
    bool grounded = false;
    const Vec3 end = mover.Run(mover.Depenetrate(start), motion, m_grounded, grounded);
    transform.SetPosition(end - offset);
    world.ControllerMoved(*this);
    m_grounded = grounded;
    const float dt = Time::DeltaTime();
    m_velocity = dt > 0.0f ? (end - start) / dt : Vec3(0.0f);
}

void CharacterController::OnActivate() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Add(*this);
}

void CharacterController::OnDisable() {
    if (m_slot.world) m_slot.world->Remove(*this);
    m_grounded = false;
    m_velocity = Vec3(0.0f);
}

ENGINE_REGISTER(CharacterController, Component) {
    r.Field("radius", &CharacterController::radius);
    r.Field("height", &CharacterController::height);
    r.Field("slopeLimit", &CharacterController::slopeLimit);
    r.Field("stepOffset", &CharacterController::stepOffset);
    r.Field("skinWidth", &CharacterController::skinWidth);
    r.Field("center", &CharacterController::center);
}

}  // namespace engine
