// The world as a whole: its hooks into the engine, membership of components, and
// building what was added or changed before a step or a query.

#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace engine {

using namespace physics_internal;

namespace {

// The index is widened before the shift so its bits survive in the upper half. Index 5 with
// generation 2 gives 0x0000000500000002, and a reused index with a new generation gives a
// different key.
uint64_t ObjectKey(const SceneObject& object) {
    return (uint64_t(object.HandleIndex()) << 32) | object.HandleGeneration();
}

class PhysicsService : public EngineService {
public:
    void FixedStep(float step) override {
        // Held for the step: a receiver of contacts may replace the scene (and the world).
        std::shared_ptr<PhysicsWorld> held = world;
        held->Step(step);
    }
    // Members move while both worlds exist, because the old world's destructor clears the slots of
    // whatever is still registered in it. The old world ends with the assignment unless a running
    // FixedStep still holds it.
    void SceneReplaced(Scene&) override {
        auto fresh = std::make_shared<PhysicsWorld>(gravity);
        world->MoveMembersTo(*fresh);
        world = std::move(fresh);
    }

    // Must stay declared above the world, whose initializer reads it.
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::shared_ptr<PhysicsWorld> world = std::make_shared<PhysicsWorld>(gravity);
};

PhysicsService* ServiceOfCurrentEngine() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->ServiceAs<PhysicsService>(ServiceSlot::Physics) : nullptr;
}

}  // namespace

// The world starts with no members; components arrive through Add and are built by Flush.
PhysicsWorld::Impl::Impl(PhysicsWorld& owner, Vec3 gravity, float fixedStep) : self(owner), step(fixedStep) {
    world.setGravity(ToBt(gravity));
    // Only active objects get their bounds refreshed in a step, so an inactive object that is
    // moved needs its bounds updated explicitly.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
    // The library's world keeps plain pointers to these objects, so they are taken out before the
    // slots free them.
    for (auto& slot : colliders)
        if (slot->object) world.removeCollisionObject(slot->object.get());
    for (auto& slot : bodies)
        if (slot->rb) world.removeRigidBody(slot->rb.get());
    for (auto& slot : controllers)
        if (slot->rb) world.removeRigidBody(slot->rb.get());
    // Components still registered must not point at a dead world. (A component made
    // by a destruction step of a scene being torn down is freed without a disabling
    // step: its reference reads empty then.)
    for (auto& slot : colliders)
        if (Collider* c = slot->live ? slot->ref.Get() : nullptr) SlotOf(*c).Clear();
    for (auto& slot : bodies)
        if (RigidBody* b = slot->live ? slot->ref.Get() : nullptr) SlotOf(*b).Clear();
    for (auto& slot : controllers)
        if (CharacterController* c = slot->live ? slot->ref.Get() : nullptr) SlotOf(*c).Clear();
}

// Climbs from the collider's own object towards the root, and the nearest registered body wins. A
// body that BodyOf does not find is passed over and the climb goes on. The result is a body slot
// index, or -1 for a collider that belongs to none.
int PhysicsWorld::Impl::ResolveBody(const Collider& collider) {
    for (const SceneObject* o = &collider.Owner(); o; o = o->Parent())
        for (int i = 1; i < o->ComponentCount(); ++i)
            if (auto* body = dynamic_cast<RigidBody*>(&o->ComponentAt(i)))
                if (BodyOf(*body)) return SlotOf(*body).index;
    return -1;
}

// Wakes the dynamic bodies around a box (a floor removed or moved under them).
void PhysicsWorld::Impl::WakeAround(const btVector3& min, const btVector3& max) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == kKindBody && !object->isStaticOrKinematicObject()) object->activate(true);
            return true;
        }
    } waker;
    // The box grows by four contact offsets on every side, so bodies resting with a small gap are
    // still found.
    const btVector3 margin(kContactOffset * 4, kContactOffset * 4, kContactOffset * 4);
    broadphase.aabbTest(min - margin, max + margin, waker);
}

// Uses the pose the object has now, so call it before removal or a move if the old place matters.
void PhysicsWorld::Impl::WakeAround(const btCollisionObject& object) {
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    WakeAround(min, max);
}

// Takes the collider out of the simulation but leaves its shape alive for Bury. A collider with
// its own object is removed directly; one merged into a body marks that body for a rebuild without
// it. It relies on s.body still naming the old body.
void PhysicsWorld::Impl::Unplace(ColliderSlot& s) {
    if (s.object) {
        // Triggers hold nothing up, so removing one needs no waking.
        if (!s.trigger) WakeAround(*s.object);
        world.removeCollisionObject(s.object.get());
        s.object.reset();
    } else if (s.body >= 0) {
        BodySlot& body = *bodies[size_t(s.body)];
        if (body.inUse) body.dirty = true;
    }
    s.body = -1;
}

// A body's compound may still point at these until it is rebuilt, so they are set aside and freed
// at the end of Flush.
void PhysicsWorld::Impl::Bury(ColliderSlot& s) {
    if (s.shape) graveShapes.push_back(std::move(s.shape));
    if (s.mesh) graveMeshes.push_back(std::move(s.mesh));
}

// Records the settings the shape is built from, finds the body, then either hands the shape to
// that body or makes a separate object. Any earlier object must be gone already, which is why
// Flush calls Unplace and Bury first.
void PhysicsWorld::Impl::Place(int index) {
    ColliderSlot& s = *colliders[size_t(index)];
    Collider& c = *s.collider;
    s.scale = c.GetTransform().LossyScale();
    s.dims = c.Dims(s.scale);
    s.center = c.center;
    s.trigger = c.isTrigger;
    s.chain = ParentChain(c.Owner());
    s.body = ResolveBody(c);
    // A solid collider on a body has no object of its own, while a trigger on a body keeps one.
    const bool member = s.body >= 0 && !s.trigger;
    s.shape = BuildShape(s, s.body >= 0);
    if (member) {
        // Flush rebuilds the body later in the same pass, which only works because colliders are
        // handled before bodies.
        bodies[size_t(s.body)]->dirty = true;
        return;
    }
    if (!s.shape) return;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(s.shape.get());
    object->setUserIndex(kKindCollider);
    // These indices lead from a library object back to the collider slot and to its body slot,
    // which is -1 without a body.
    object->setUserIndex2(index);
    object->setUserIndex3(s.body);
    s.lastPosition = c.WorldCenter();
    s.lastRotation = c.WorldRotation();
    object->setWorldTransform(Pose(s.lastPosition, s.lastRotation));
    int group = kStatic, mask = kStaticMask;
    if (s.trigger) {
        // Overlaps are still detected, but nothing is pushed apart.
        object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  (s.body >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT
                                               : btCollisionObject::CF_STATIC_OBJECT));
        group = s.body >= 0 ? kTriggerBody : kTriggerStatic;
        mask = s.body >= 0 ? kTriggerBodyMask : kTriggerStaticMask;
    } else {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    // Static things sleep (as the library keeps its static bodies); a body's trigger
    // moves with it and keeps being simulated.
    object->forceActivationState(s.body >= 0 ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world.addCollisionObject(object.get(), group, mask);
    // Sleeping bodies would not react to something new placed against them.
    if (s.body < 0) WakeAround(*object);
    s.object = std::move(object);
}

// The order matters. Colliders go first because they mark the bodies they leave or join; removed
// bodies are dropped next; then the member lists are gathered and dirty bodies rebuilt. Retired
// shapes are freed last, when nothing in the world uses them.
void PhysicsWorld::Impl::Flush() {
    if (!pending) return;
    pending = false;
    // A body came or went, so colliders already placed may have a new nearest one. If a body in
    // slot 3 is added above a static collider, its answer changes from -1 to 3 and it is placed
    // again. Dirty colliders are skipped because Place resolves them anyway.
    if (reattach) {
        reattach = false;
        for (auto& p : colliders)
            if (p->live && !p->dirty && ResolveBody(*p->collider) != p->body) p->dirty = true;
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderSlot& s = *colliders[i];
        if (!s.inUse) continue;
        // Tested before dirty, because a removed slot has a null collider that Place would read.
        if (!s.live) {
            Unplace(s);
            Bury(s);
            s.inUse = false;
            freeColliders.push_back(int(i));
        } else if (s.dirty) {
            // Unplace sees the old body and Place finds the new one, so a collider that changes
            // bodies marks both.
            Unplace(s);
            Bury(s);
            s.dirty = false;
            Place(int(i));
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodySlot& s = *bodies[i];
        if (!s.inUse || s.live) continue;
        RemoveBodyObject(s);
        s.rb.reset();
        // Kept until the end along with the child shapes it refers to.
        if (s.compound) graveCompounds.push_back(std::move(s.compound));
        s.inUse = false;
        freeBodies.push_back(int(i));
    }
    bool anyDirty = false;
    for (auto& b : bodies)
        if (b->live && b->dirty) {
            // Lists of dirty bodies are refilled from nothing, so one pass over the colliders
            // serves all of them and leaves no stale entries.
            b->members.clear();
            anyDirty = true;
        }
    if (anyDirty) {
        for (size_t i = 0; i < colliders.size(); ++i) {
            const ColliderSlot& c = *colliders[i];
            // Triggers have their own objects, and a mesh that failed to build has no shape to
            // add.
            if (c.live && c.body >= 0 && !c.trigger && c.shape && bodies[size_t(c.body)]->dirty)
                bodies[size_t(c.body)]->members.push_back(int(i));
        }
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->live && bodies[i]->dirty) RebuildBody(int(i));
    }
    for (size_t i = 0; i < controllers.size(); ++i) {
        ControllerSlot& s = *controllers[i];
        if (!s.inUse) continue;
        // The body is taken out of the world and freed before the shape it points at.
        if (!s.live) {
            if (s.rb) world.removeRigidBody(s.rb.get());
            s.rb.reset();
            s.shape.reset();
            s.inUse = false;
            freeControllers.push_back(int(i));
        } else if (!s.rb) {
            BuildController(int(i));
        }
    }
    // Freed from user to used: compounds refer to shapes, and mesh shapes refer to the mesh
    // storage.
    graveCompounds.clear();
    graveShapes.clear();
    graveMeshes.clear();
}

PhysicsWorld::PhysicsWorld(Vec3 gravity) : m_gravity(gravity) {}

PhysicsWorld::~PhysicsWorld() = default;

// The step length given here is only a starting value, since Step overwrites it each time.
PhysicsWorld::Impl& PhysicsWorld::Built() {
    if (!m_impl) m_impl = std::make_unique<Impl>(*this, m_gravity, Time::FixedDeltaTime());
    return *m_impl;
}

PhysicsWorld* PhysicsWorld::Current() {
    PhysicsService* service = ServiceOfCurrentEngine();
    return service ? service->world.get() : nullptr;
}

Vec3 PhysicsWorld::CurrentGravity() {
    PhysicsService* service = ServiceOfCurrentEngine();
    return service ? service->gravity : Vec3(0.0f, -9.81f, 0.0f);
}

// The service keeps the value so that the world of the next scene starts with it. Without an
// engine the call does nothing.
void PhysicsWorld::SetCurrentGravity(Vec3 gravity) {
    PhysicsService* service = ServiceOfCurrentEngine();
    if (!service) return;
    service->gravity = gravity;
    service->world->SetGravity(gravity);
}

std::unique_ptr<EngineService> MakePhysicsService() { return std::make_unique<PhysicsService>(); }

// Changes are detected before Flush so it can act on them, and poses are synced after it so new
// objects are included. The count rises even for an empty world.
void PhysicsWorld::Step(float deltaTime) {
    ++m_steps;
    if (!m_impl) return;  // nothing was ever added: nothing to simulate
    Impl& m = *m_impl;
    m.step = deltaTime;
    m.DetectChanges();
    m.Flush();
    m.SyncPoses(deltaTime);
    // Cleared right before the simulation so touches from the previous step do not carry over.
    m.triggerTouches.clear();
    // Zero substeps makes the library advance once by exactly deltaTime, without its own
    // accumulator or interpolation.
    m.world.stepSimulation(deltaTime, 0);
    m.WriteBack();
    m.GatherContacts();
    // Comes last because receivers may destroy objects or replace the scene; the world is not used
    // after it here.
    m.Deliver();
}

void PhysicsWorld::Flush() {
    if (m_impl) m_impl->Flush();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    m_gravity = gravity;
    // Without a library world the stored value is enough, as Built passes it on.
    if (!m_impl) return;
    m_impl->world.setGravity(ToBt(gravity));
    // The library passes it on to active bodies only; sleeping ones would hang in the air.
    for (auto& slot : m_impl->bodies)
        if (slot->live && slot->rb && !slot->kinematic && slot->gravity) {
            slot->rb->setGravity(ToBt(gravity));
            slot->rb->activate(true);
        }
}

Vec3 PhysicsWorld::Gravity() const { return m_gravity; }

uint64_t PhysicsWorld::StepCount() const { return m_steps; }

// Only registers; the shape is built at the next Flush. Adding a registered collider again changes
// nothing.
void PhysicsWorld::Add(Collider& collider) {
    Impl& m = Built();
    if (collider.m_slot.Registered()) return;
    const int index = Impl::Acquire(m.colliders, m.freeColliders);
    ColliderSlot& s = *m.colliders[size_t(index)];
    s.collider = &collider;
    s.ref = &collider;
    // Stays readable in the slot after Remove has cleared the collider pointer.
    s.ownerKey = ObjectKey(collider.Owner());
    s.live = s.inUse = s.dirty = true;
    collider.m_slot.world = this;
    collider.m_slot.index = index;
    m.pending = true;
}

// The library object stays until the next Flush. The slot remains in use until then, so its index
// cannot be handed out while old objects still carry it.
void PhysicsWorld::Remove(Collider& collider) {
    if (collider.m_slot.world != this) return;
    // Never null here: a slot that names this world was filled by Add, which makes the library's
    // side.
    Impl& m = *m_impl;
    ColliderSlot& s = *m.colliders[size_t(collider.m_slot.index)];
    s.live = false;
    s.collider = nullptr;
    collider.m_slot.Clear();
    m.pending = true;
}

void PhysicsWorld::Add(RigidBody& body) {
    Impl& m = Built();
    if (body.m_slot.Registered()) return;
    const int index = Impl::Acquire(m.bodies, m.freeBodies);
    BodySlot& s = *m.bodies[size_t(index)];
    s.body = &body;
    s.ref = &body;
    s.live = s.inUse = s.dirty = true;
    body.m_slot.world = this;
    body.m_slot.index = index;
    // Colliders placed earlier on this object or below it may now belong to the new body, so
    // reattach has Flush look again.
    m.pending = m.reattach = true;
}

void PhysicsWorld::Remove(RigidBody& body) {
    if (body.m_slot.world != this) return;
    Impl& m = *m_impl;
    BodySlot& s = *m.bodies[size_t(body.m_slot.index)];
    // The velocities move into the component because the next Flush destroys the simulated body.
    if (s.rb) {
        body.m_velocity = ToVec(s.rb->getLinearVelocity());
        body.m_angularVelocity = ToVec(s.rb->getAngularVelocity());
    }
    s.live = false;
    s.body = nullptr;
    body.m_slot.Clear();
    // The body's colliders must find another body further up or become static.
    m.pending = m.reattach = true;
}

void PhysicsWorld::Add(CharacterController& controller) {
    Impl& m = Built();
    if (controller.m_slot.Registered()) return;
    const int index = Impl::Acquire(m.controllers, m.freeControllers);
    ControllerSlot& s = *m.controllers[size_t(index)];
    s.controller = &controller;
    s.ref = &controller;
    s.live = s.inUse = true;
    controller.m_slot.world = this;
    controller.m_slot.index = index;
    m.pending = true;
}

// Like the other removals, this only marks the slot; Flush takes the capsule's body out of the
// world.
void PhysicsWorld::Remove(CharacterController& controller) {
    if (controller.m_slot.world != this) return;
    Impl& m = *m_impl;
    ControllerSlot& s = *m.controllers[size_t(controller.m_slot.index)];
    s.live = false;
    s.controller = nullptr;
    controller.m_slot.Clear();
    m.pending = true;
}

// References are collected first because Remove and Add change the slots, and a component that no
// longer exists is skipped. The old world's library objects stay until it is flushed or destroyed.
void PhysicsWorld::MoveMembersTo(PhysicsWorld& other) {
    if (!m_impl) return;
    Impl& m = *m_impl;
    std::vector<Ref<RigidBody>> bodies;
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<CharacterController>> controllers;
    for (auto& s : m.bodies)
        if (s->live) bodies.push_back(s->ref);
    for (auto& s : m.colliders)
        if (s->live) colliders.push_back(s->ref);
    for (auto& s : m.controllers)
        if (s->live) controllers.push_back(s->ref);
    for (auto& ref : bodies)
        if (RigidBody* body = ref.Get()) {
            // Remove has to come first, as Add ignores a body that is still registered anywhere.
            Remove(*body);
            other.Add(*body);
        }
    for (auto& ref : colliders)
        if (Collider* collider = ref.Get()) {
            Remove(*collider);
            other.Add(*collider);
        }
    for (auto& ref : controllers)
        if (CharacterController* controller = ref.Get()) {
            Remove(*controller);
            other.Add(*controller);
        }
}

}  // namespace engine
