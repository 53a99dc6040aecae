#pragma once
// The physics world of the running scene, on the rigid-body library (kept out of this
// header). Components register themselves when they activate and leave when they are
// disabled; the world builds and rebuilds their shapes lazily, before a step or a query.
// The library's world itself (its collision configuration holds pools of a megabyte) is
// made with the first member, so a scene without colliders, bodies or controllers (the
// menu) never pays for it: its steps count and its queries find nothing.
// One world exists per engine at a time: the engine's physics service makes it with the
// engine, replaces it by a fresh one when a scene replaces the loaded one (objects kept
// across loads move over) and destroys it with the engine.
//
// A step (the engine's fixed step): notice changed collider settings, scales and
// parents; place static colliders, triggers, kinematic bodies and teleported dynamic
// bodies at their transforms; simulate; write dynamic bodies back to their transforms;
// then deliver the contacts that began, outside the simulation, so receivers may destroy
// objects or change components.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/types.h"

namespace engine {

class CharacterController;
class Collider;
class EngineService;
class RigidBody;
class SceneObject;
struct RaycastHit;
enum class ForceMode : int32_t;

/// The nearest thing a swept capsule touched.
struct SweepHit {
    float fraction = 1.0f;  // of the sweep, 0..1
    Vec3 point{0.0f};
    Vec3 normal{0.0f};      // out of the surface that was hit
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Vec3 gravity);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    /// The current engine's world; nullptr when no engine runs.
    static PhysicsWorld* Current();
    /// The gravity of the current engine (kept across its worlds).
    static Vec3 CurrentGravity();
    static void SetCurrentGravity(Vec3 gravity);

    void Step(float deltaTime);
    /// Builds what was added or changed and drops what was removed.
    void Flush();
    /// Places colliders and bodies at their transforms (what a step does first).
    void SyncTransforms();
    void SetGravity(Vec3 gravity);
    Vec3 Gravity() const;

    // Membership (from the components' activation and disabling steps).
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(CharacterController& controller);
    void Remove(CharacterController& controller);
    /// Moves every registered component of this world into `other`.
    void MoveMembersTo(PhysicsWorld& other);

    // Bodies.
    RigidBody* AttachedBody(const Collider& collider);
    Vec3 Velocity(const RigidBody& body);
    void SetVelocity(RigidBody& body, Vec3 velocity);
    Vec3 AngularVelocity(const RigidBody& body);
    void SetAngularVelocity(RigidBody& body, Vec3 radiansPerSecond);
    Quat InertiaTensorRotation(const RigidBody& body);
    void InertiaChanged(RigidBody& body);
    Vec3 WorldCenterOfMass(const RigidBody& body);
    void AddForce(RigidBody& body, Vec3 force, ForceMode mode);
    /// Distance from `point` to the nearest collider of the body (0 inside); negative
    /// when the body has no collider.
    float DistanceToBody(const RigidBody& body, Vec3 point);
    bool IsSleeping(const RigidBody& body);
    void WakeUp(RigidBody& body);

    // Queries.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 const SceneObject* ignore = nullptr);
    void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, std::vector<RaycastHit>& hits);
    void OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<Collider*>& found);

    // Character controllers.
    /// Sweeps an upright capsule from `from` to `to` against colliders, bodies and other
    /// controllers (not triggers, nor anything on `ignore` or below it). Hits whose
    /// surface faces along the motion (sliding, moving away) are skipped.
    bool SweepCapsule(float radius, float halfLength, Vec3 from, Vec3 to, const SceneObject* ignore, SweepHit& hit);
    /// The offset that moves an upright capsule at `position` out of what it overlaps
    /// (zero when free).
    Vec3 Depenetration(float radius, float halfLength, Vec3 position, const SceneObject* ignore);
    /// Places the controller's capsule at its transform.
    void ControllerMoved(CharacterController& controller);

    /// Number of steps simulated (tests, diagnostics).
    uint64_t StepCount() const;

    /// The state on the library's side, defined with the world's code.
    struct Impl;

private:
    /// The library's side, made on the first call.
    Impl& Built();

    Vec3 m_gravity;
    uint64_t m_steps = 0;
    std::unique_ptr<Impl> m_impl;  // none until the first member registers
};

/// The engine's physics service: the world, stepped in the fixed step.
std::unique_ptr<EngineService> MakePhysicsService();

}  // namespace engine
