#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#pragma GCC diagnostic pop

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// Broadphase groups: which kinds of object meet which. Pairs that cannot matter (static
// with static, kinematic with static, trigger with trigger) never reach the narrowphase.
constexpr int kStatic = 1 << 0;
constexpr int kDynamic = 1 << 1;
constexpr int kKinematic = 1 << 2;
constexpr int kTriggerStatic = 1 << 3;  // a trigger with no body
constexpr int kTriggerBody = 1 << 4;    // a trigger that moves with a body
constexpr int kController = 1 << 5;

constexpr int kStaticMask = kDynamic | kTriggerBody;
constexpr int kDynamicMask = kStatic | kDynamic | kKinematic | kTriggerStatic | kTriggerBody | kController;
constexpr int kKinematicMask = kDynamic | kTriggerStatic | kTriggerBody;
constexpr int kTriggerStaticMask = kDynamic | kKinematic;
constexpr int kTriggerBodyMask = kStatic | kDynamic | kKinematic;
constexpr int kControllerMask = kDynamic;

constexpr int kRayGroups = kStatic | kDynamic | kKinematic;
constexpr int kOverlapGroups = kStatic | kDynamic | kKinematic | kTriggerStatic | kTriggerBody;
constexpr int kSweepGroups = kStatic | kDynamic | kKinematic | kController;

// What a library object stands for: its user index names the kind, the second user
// index the slot, the third the body it moves with (pairs of one body are skipped).
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
constexpr int kKindController = 3;

/// Two shapes closer than this count as touching (contacts, triggers).
constexpr float kContactOffset = 0.01f;
/// OverlapSphere counts shapes this close to the sphere as touching it.
constexpr float kOverlapTolerance = 0.005f;
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr float kMinMass = 1e-7f;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform Pose(const Vec3& position, const Quat& rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
           a.getBasis()[2] == b.getBasis()[2];
}

uint64_t ObjectKey(const SceneObject& object) {
    return (uint64_t(object.HandleIndex()) << 32) | object.HandleGeneration();
}

// Identifies the chain of parents above an object: a collider whose chain changed may
// belong to another body now.
size_t ParentChain(const SceneObject& object) {
    size_t chain = 0;
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        chain = chain * 1000003u + reinterpret_cast<uintptr_t>(p);
    return chain;
}

Mat4 LocalMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.LocalRotation());
    m[0] *= t.LocalScale().x;
    m[1] *= t.LocalScale().y;
    m[2] *= t.LocalScale().z;
    m[3] = Vec4(t.LocalPosition(), 1.0f);
    return m;
}

// Linear damping per step that matches a drag of `drag` per second: the library
// multiplies velocity by (1 - d)^dt each step, drag by 1 / (1 + drag dt).
float DampingFor(float drag, float step) {
    if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
    const double d = 1.0 - std::pow(1.0 + double(drag) * step, -1.0 / step);
    return float(std::clamp(d, 0.0, 1.0));
}

float ShapeVolume(const ColliderDims& dims, const btCollisionShape& shape) {
    constexpr float kPi = 3.14159265f;
    switch (dims.shape) {
        case ColliderShape::Box: return 8.0f * dims.halfExtents.x * dims.halfExtents.y * dims.halfExtents.z;
        case ColliderShape::Sphere: return 4.0f / 3.0f * kPi * dims.radius * dims.radius * dims.radius;
        case ColliderShape::Capsule:
            return kPi * dims.radius * dims.radius * (2.0f * dims.halfLength + 4.0f / 3.0f * dims.radius);
        case ColliderShape::Mesh: {
            btVector3 min, max;
            shape.getAabb(btTransform::getIdentity(), min, max);
            const btVector3 size = max - min;
            return size.x() * size.y() * size.z();
        }
    }
    return 0.0f;
}

struct MeshStorage {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderSlot {
    Collider* collider = nullptr;  // valid while live
    Ref<Collider> ref;             // for teardown, when a component may have died unseen
    bool live = false;
    bool inUse = false;
    bool dirty = false;
    ColliderDims dims{};
    bool trigger = false;
    size_t chain = 0;
    bool hullWarned = false;
    std::unique_ptr<btCollisionShape> shape;  // nullptr: nothing usable (a refused mesh)
    std::unique_ptr<MeshStorage> mesh;
    std::unique_ptr<btCollisionObject> object;  // a static collider's or a trigger's own object
    uint64_t ownerKey = 0;                      // the owner object's handle, as pair keys use it
    int body = -1;                              // the body it belongs to, -1 static
    btTransform relative = btTransform::getIdentity();  // in the body object's frame (members)
    Vec3 lastPosition{0.0f};
    Quat lastRotation = kQuatIdentity;
};

struct BodySlot {
    RigidBody* body = nullptr;  // valid while live
    Ref<RigidBody> ref;
    bool live = false;
    bool inUse = false;
    bool dirty = false;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<int> members;  // collider slots; a compound's children in this order
    bool compoundShape = false;
    btTransform principal = btTransform::getIdentity();  // centre-of-mass frame in the object's
    btTransform principalInverse = btTransform::getIdentity();
    Vec3 lastPosition{0.0f};
    Quat lastRotation = kQuatIdentity;
    btVector3 preVelocity{0, 0, 0};
    bool wasActive = true;
    // Settings the library body was built with.
    bool kinematic = false;
    bool gravity = true;
    float mass = 1.0f;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    float dampingStep = 0.0f;  // the step the damping was converted for
};

struct ControllerSlot {
    CharacterController* controller = nullptr;
    Ref<CharacterController> ref;
    bool live = false;
    bool inUse = false;
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btRigidBody> rb;
    float radius = 0.0f;
    float halfLength = 0.0f;
    Vec3 lastCenter{0.0f};
};

struct PairKey {
    uint64_t a = 0;
    uint64_t b = 0;
    bool trigger = false;
    auto operator<=>(const PairKey&) const = default;
};

struct ContactRecord {
    PairKey key;
    uint32_t order = 0;
    const btPersistentManifold* manifold = nullptr;
    int colliderA = -1;  // the collider of key.a's object
    int colliderB = -1;
    bool aIsBody0 = true;
};

struct Delivery {
    bool trigger = false;
    Ref<Collider> self;
    Ref<Collider> other;
    Collision collision;
};

// Pairs made of one body and its own triggers are never considered.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return a->getUserIndex3() < 0 || a->getUserIndex3() != b->getUserIndex3();
    }
};

class PhysicsService : public EngineService {
public:
    void FixedStep(float step) override {
        // Held for the step: a receiver of contacts may replace the scene (and the world).
        std::shared_ptr<PhysicsWorld> held = world;
        held->Step(step);
    }
    void SceneReplaced(Scene&) override {
        auto fresh = std::make_shared<PhysicsWorld>(gravity);
        world->MoveMembersTo(*fresh);
        world = std::move(fresh);
    }

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::shared_ptr<PhysicsWorld> world = std::make_shared<PhysicsWorld>(gravity);
};

PhysicsService* ServiceOfCurrentEngine() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->ServiceAs<PhysicsService>(ServiceSlot::Physics) : nullptr;
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner, Vec3 gravity) : self(owner) {
        world.setGravity(ToBt(gravity));
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }
    ~Impl() {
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

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<std::unique_ptr<ControllerSlot>> controllers;
    std::vector<int> freeColliders, freeBodies, freeControllers;
    bool pending = false;   // something to build or drop
    bool reattach = false;  // bodies came or went: colliders may belong elsewhere
    uint64_t steps = 0;
    float step = 0.02f;

    // Shapes replaced during a flush, freed once no body refers to them.
    std::vector<std::unique_ptr<btCollisionShape>> graveShapes;
    std::vector<std::unique_ptr<MeshStorage>> graveMeshes;
    std::vector<std::unique_ptr<btCompoundShape>> graveCompounds;

    // Contact bookkeeping, reused every step.
    std::vector<ContactRecord> records;
    std::vector<PairKey> touching;      // pairs touching after the last step, sorted
    std::vector<PairKey> nowTouching;
    std::vector<Delivery> deliveries;
    std::vector<Ref<Behaviour>> receivers;

    static PhysicsSlot& SlotOf(Collider& c) { return c.m_slot; }
    static PhysicsSlot& SlotOf(RigidBody& b) { return b.m_slot; }
    static PhysicsSlot& SlotOf(CharacterController& c) { return c.m_slot; }
    static const PhysicsSlot& SlotOf(const Collider& c) { return c.m_slot; }
    static const PhysicsSlot& SlotOf(const RigidBody& b) { return b.m_slot; }

    template <typename Slot>
    static int Acquire(std::vector<std::unique_ptr<Slot>>& slots, std::vector<int>& free) {
        if (!free.empty()) {
            const int index = free.back();
            free.pop_back();
            *slots[size_t(index)] = Slot{};
            return index;
        }
        slots.push_back(std::make_unique<Slot>());
        return int(slots.size()) - 1;
    }

    BodySlot* BodyOf(const RigidBody& body) {
        const PhysicsSlot& slot = SlotOf(body);
        if (slot.world != &self || slot.index < 0) return nullptr;
        BodySlot& s = *bodies[size_t(slot.index)];
        return s.live ? &s : nullptr;
    }

    // ---- Membership -------------------------------------------------------------

    int ResolveBody(const Collider& collider) {
        for (const SceneObject* o = &collider.Owner(); o; o = o->Parent())
            for (int i = 1; i < o->ComponentCount(); ++i)
                if (auto* body = dynamic_cast<RigidBody*>(&o->ComponentAt(i)))
                    if (BodyOf(*body)) return SlotOf(*body).index;
        return -1;
    }

    // The collider a contact or query result stands for: a collider's own object, or the
    // member of a body at a compound child index.
    int ColliderAt(const btCollisionObject* object, int childIndex) const {
        const int kind = object->getUserIndex();
        const int slot = object->getUserIndex2();
        if (kind == kKindCollider) return slot;
        if (kind != kKindBody) return -1;
        const BodySlot& body = *bodies[size_t(slot)];
        if (body.members.empty()) return -1;
        if (body.compoundShape && childIndex >= 0 && childIndex < int(body.members.size()))
            return body.members[size_t(childIndex)];
        return body.members.front();
    }

    Collider* LiveCollider(int slot) const {
        if (slot < 0) return nullptr;
        const ColliderSlot& s = *colliders[size_t(slot)];
        return s.live ? s.collider : nullptr;
    }

    // The scene object a library object belongs to (a body's object for its compound).
    const SceneObject* OwnerObject(const btCollisionObject* object) const {
        const int slot = object->getUserIndex2();
        switch (object->getUserIndex()) {
            case kKindCollider: {
                const ColliderSlot& s = *colliders[size_t(slot)];
                return s.live ? &s.collider->Owner() : nullptr;
            }
            case kKindBody: {
                const BodySlot& s = *bodies[size_t(slot)];
                return s.live ? &s.body->Owner() : nullptr;
            }
            case kKindController: {
                const ControllerSlot& s = *controllers[size_t(slot)];
                return s.live ? &s.controller->Owner() : nullptr;
            }
        }
        return nullptr;
    }

    bool Ignored(const btCollisionObject* object, const SceneObject* ignore) const {
        const SceneObject* owner = OwnerObject(object);
        if (!owner || owner->IsPendingDestroy()) return true;
        return ignore && (owner == ignore || owner->IsDescendantOf(*ignore));
    }

    // Wakes the dynamic bodies around a box (a floor removed or moved under them).
    void WakeAround(const btVector3& min, const btVector3& max) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (object->getUserIndex() == kKindBody && !object->isStaticOrKinematicObject()) object->activate(true);
                return true;
            }
        } waker;
        const btVector3 margin(kContactOffset * 4, kContactOffset * 4, kContactOffset * 4);
        broadphase.aabbTest(min - margin, max + margin, waker);
    }

    void WakeAround(const btCollisionObject& object) {
        btVector3 min, max;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
        WakeAround(min, max);
    }

    // ---- Shapes -----------------------------------------------------------------

    std::unique_ptr<btCollisionShape> BuildShape(ColliderSlot& s, bool onBody) {
        const Collider& c = *s.collider;
        const ColliderDims& d = s.dims;
        switch (d.shape) {
            case ColliderShape::Box: {
                const btVector3 half = ToBt(glm::max(d.halfExtents, Vec3(1e-4f)));
                auto box = std::make_unique<btBoxShape>(half);
                // The margin lies inside the box; thin boxes need a thinner one.
                box->setMargin(std::min(btScalar(0.04), half[half.minAxis()] * btScalar(0.2)));
                return box;
            }
            case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
            case ColliderShape::Capsule: {
                const float r = std::max(d.radius, 1e-4f);
                const float h = 2.0f * d.halfLength;
                if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
                if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
                return std::make_unique<btCapsuleShape>(r, h);
            }
            case ColliderShape::Mesh: return BuildMesh(s, static_cast<const MeshCollider&>(c), onBody);
        }
        return nullptr;
    }

    std::unique_ptr<btCollisionShape> BuildMesh(ColliderSlot& s, const MeshCollider& mesh, bool onBody) {
        if (const std::string fault = mesh.Validate(); !fault.empty()) {
            Log::Error("MeshCollider on '" + mesh.Owner().name + "': " + fault + "; the collider has no shape");
            return nullptr;
        }
        if (mesh.indices.empty()) return nullptr;
        const Vec3 scale = s.dims.scale;
        if (onBody) {
            if (!s.hullWarned) {
                s.hullWarned = true;
                Log::Warning("MeshCollider on '" + mesh.Owner().name +
                             "' belongs to a rigid body: it collides as the convex hull of its vertices");
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& v : mesh.vertices) hull->addPoint(ToBt(v * scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            return hull;
        }
        auto storage = std::make_unique<MeshStorage>();
        storage->vertices.reserve(mesh.vertices.size() * 3);
        for (const Vec3& v : mesh.vertices) {
            const Vec3 p = v * scale;
            storage->vertices.insert(storage->vertices.end(), {p.x, p.y, p.z});
        }
        storage->indices = mesh.indices;
        storage->array = std::make_unique<btTriangleIndexVertexArray>(
            int(storage->indices.size() / 3), storage->indices.data(), int(3 * sizeof(int)),
            int(mesh.vertices.size()), storage->vertices.data(), int(3 * sizeof(btScalar)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(storage->array.get(), true);
        s.mesh = std::move(storage);
        return shape;
    }

    // Pose of a body member in the body object's frame, from the local transforms between
    // them (independent of where the body is, so it compares equal step after step).
    static btTransform RelativePose(const Collider& c, const SceneObject& bodyObject) {
        const Vec3 bodyScale = bodyObject.GetTransform().LossyScale();
        const SceneObject& owner = c.Owner();
        if (&owner == &bodyObject) return btTransform(btQuaternion::getIdentity(), ToBt(bodyScale * c.center));
        Mat4 m(1.0f);
        Quat r = kQuatIdentity;
        for (const SceneObject* o = &owner; o && o != &bodyObject; o = o->Parent()) {
            m = LocalMatrix(o->GetTransform()) * m;
            r = o->GetTransform().LocalRotation() * r;
        }
        const Vec3 position = bodyScale * Vec3(m * Vec4(c.center, 1.0f));
        return btTransform(ToBt(glm::normalize(r)), ToBt(position));
    }

    // ---- Placing colliders ------------------------------------------------------

    void Unplace(ColliderSlot& s) {
        if (s.object) {
            if (!s.trigger) WakeAround(*s.object);
            world.removeCollisionObject(s.object.get());
            s.object.reset();
        } else if (s.body >= 0) {
            BodySlot& body = *bodies[size_t(s.body)];
            if (body.inUse) body.dirty = true;
        }
        s.body = -1;
    }

    void Bury(ColliderSlot& s) {
        if (s.shape) graveShapes.push_back(std::move(s.shape));
        if (s.mesh) graveMeshes.push_back(std::move(s.mesh));
    }

    void Place(int index) {
        ColliderSlot& s = *colliders[size_t(index)];
        Collider& c = *s.collider;
        s.dims = c.WorldDims();
        s.trigger = c.isTrigger;
        s.chain = ParentChain(c.Owner());
        s.body = ResolveBody(c);
        const bool member = s.body >= 0 && !s.trigger;
        s.shape = BuildShape(s, s.body >= 0);
        if (member) {
            bodies[size_t(s.body)]->dirty = true;
            return;
        }
        if (!s.shape) return;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(s.shape.get());
        object->setUserIndex(kKindCollider);
        object->setUserIndex2(index);
        object->setUserIndex3(s.body);
        s.lastPosition = c.WorldCenter();
        s.lastRotation = c.WorldRotation();
        object->setWorldTransform(Pose(s.lastPosition, s.lastRotation));
        int group = kStatic, mask = kStaticMask;
        if (s.trigger) {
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
        if (s.body < 0) WakeAround(*object);
        s.object = std::move(object);
    }

    // ---- Bodies -----------------------------------------------------------------

    void RemoveBodyObject(BodySlot& s) {
        if (!s.rb) return;
        WakeAround(*s.rb);
        world.removeRigidBody(s.rb.get());
    }

    void RebuildBody(int index) {
        BodySlot& s = *bodies[size_t(index)];
        s.dirty = false;
        RigidBody& body = *s.body;
        const SceneObject& object = body.Owner();
        const bool kinematic = body.isKinematic;
        const float mass = std::max(body.mass, kMinMass);

        btVector3 linear = ToBt(body.m_velocity), angular = ToBt(body.m_angularVelocity);
        if (s.rb) {
            linear = s.rb->getLinearVelocity();
            angular = s.rb->getAngularVelocity();
            world.removeRigidBody(s.rb.get());
        }

        // Mass spread over the members by volume; centre of mass and inertia tensor in
        // the object's frame, then its principal axes (or the rotation set by code).
        const size_t n = s.members.size();
        btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
        btTransform principal = btTransform::getIdentity();
        btCollisionShape* shape = &emptyShape;
        if (s.compound) graveCompounds.push_back(std::move(s.compound));
        s.compoundShape = false;
        if (n > 0) {
            float totalVolume = 0.0f;
            for (int m : s.members) {
                ColliderSlot& c = *colliders[size_t(m)];
                c.relative = RelativePose(*c.collider, object);
                totalVolume += ShapeVolume(c.dims, *c.shape);
            }
            std::vector<float> masses(n);
            btVector3 com(0, 0, 0);
            for (size_t i = 0; i < n; ++i) {
                const ColliderSlot& c = *colliders[size_t(s.members[i])];
                masses[i] = totalVolume > 0 ? mass * ShapeVolume(c.dims, *c.shape) / totalVolume : mass / float(n);
                com += c.relative.getOrigin() * masses[i];
            }
            com /= mass;
            btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
            for (size_t i = 0; i < n; ++i) {
                const ColliderSlot& c = *colliders[size_t(s.members[i])];
                btVector3 local;
                c.shape->calculateLocalInertia(masses[i], local);
                const btMatrix3x3& r = c.relative.getBasis();
                btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
                tensor = tensor + r * diag * r.transpose();
                const btVector3 d = c.relative.getOrigin() - com;
                const btScalar d2 = d.length2();
                btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                                  -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                                  -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
                tensor = tensor + shift.scaled(btVector3(masses[i], masses[i], masses[i]));
            }
            btMatrix3x3 axes;
            if (body.m_inertiaRotationSet) {
                axes.setRotation(ToBt(body.m_inertiaRotation));
                const btMatrix3x3 inFrame = axes.transpose() * tensor * axes;
                inertia.setValue(inFrame[0][0], inFrame[1][1], inFrame[2][2]);
            } else {
                axes.setIdentity();
                tensor.diagonalize(axes, btScalar(1e-5), 20);
                inertia.setValue(tensor[0][0], tensor[1][1], tensor[2][2]);
            }
            principal = btTransform(axes, com);
            const btTransform inverse = principal.inverse();
            ColliderSlot& first = *colliders[size_t(s.members.front())];
            const btTransform firstLocal = inverse * first.relative;
            if (n == 1 && firstLocal.getOrigin().length2() < 1e-12f &&
                firstLocal.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-5f) {
                shape = first.shape.get();
            } else {
                s.compound = std::make_unique<btCompoundShape>(n > 8, int(n));
                for (int m : s.members) {
                    ColliderSlot& c = *colliders[size_t(m)];
                    s.compound->addChildShape(inverse * c.relative, c.shape.get());
                }
                shape = s.compound.get();
                s.compoundShape = true;
            }
        }
        s.principal = principal;
        s.principalInverse = principal.inverse();
        if (!body.m_inertiaRotationSet) body.m_inertiaRotation = ToQuat(principal.getRotation());

        const btScalar bulletMass = kinematic ? 0 : mass;
        const btVector3 bulletInertia = kinematic ? btVector3(0, 0, 0) : inertia;
        if (!s.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, shape, bulletInertia);
            s.rb = std::make_unique<btRigidBody>(info);
        } else {
            s.rb->setCollisionShape(shape);
            s.rb->setMassProps(bulletMass, bulletInertia);
        }
        btRigidBody& rb = *s.rb;
        rb.setUserIndex(kKindBody);
        rb.setUserIndex2(index);
        rb.setUserIndex3(index);
        const Transform& t = object.GetTransform();
        s.lastPosition = t.Position();
        s.lastRotation = t.Rotation();
        const btTransform placed = Pose(s.lastPosition, s.lastRotation) * principal;
        rb.setWorldTransform(placed);
        rb.setInterpolationWorldTransform(placed);
        rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
        s.kinematic = kinematic;
        s.mass = body.mass;
        int group = kDynamic, mask = kDynamicMask;
        if (kinematic) {
            rb.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(DISABLE_DEACTIVATION);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            group = kKinematic;
            mask = kKinematicMask;
        } else {
            rb.setCollisionFlags(0);
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
            rb.setLinearVelocity(linear);
            rb.setAngularVelocity(angular);
            // Fast small bodies are swept so they do not tunnel through thin walls.
            btVector3 min, max;
            shape->getAabb(btTransform::getIdentity(), min, max);
            const btVector3 size = max - min;
            const btScalar smallest = std::max(btScalar(0.01), std::min({size.x(), size.y(), size.z()}));
            rb.setCcdMotionThreshold(n > 0 ? smallest * btScalar(0.5) : 0);
            rb.setCcdSweptSphereRadius(smallest * btScalar(0.4));
        }
        rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
        rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
        ApplySettings(s, true);
        rb.updateInertiaTensor();
        world.addRigidBody(&rb, group, mask);
        s.wasActive = true;
    }

    // Gravity and damping, which the library takes without rebuilding the body.
    void ApplySettings(BodySlot& s, bool force) {
        RigidBody& body = *s.body;
        btRigidBody& rb = *s.rb;
        if (force || body.useGravity != s.gravity) {
            s.gravity = body.useGravity;
            if (s.gravity) {
                rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                rb.setGravity(world.getGravity());
            } else {
                rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
                rb.setGravity(btVector3(0, 0, 0));
            }
            rb.activate(true);
        }
        if (force || body.drag != s.drag || body.angularDrag != s.angularDrag || step != s.dampingStep) {
            s.drag = body.drag;
            s.angularDrag = body.angularDrag;
            s.dampingStep = step;
            rb.setDamping(DampingFor(body.drag, step), DampingFor(body.angularDrag, step));
        }
    }

    // ---- Controllers ------------------------------------------------------------

    void BuildController(int index) {
        ControllerSlot& s = *controllers[size_t(index)];
        if (s.rb) world.removeRigidBody(s.rb.get());
        s.radius = s.controller->ScaledRadius();
        s.halfLength = s.controller->ScaledHalfLength();
        auto shape = std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfLength);
        if (!s.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
            s.rb = std::make_unique<btRigidBody>(info);
        } else {
            s.rb->setCollisionShape(shape.get());
        }
        s.shape = std::move(shape);
        btRigidBody& rb = *s.rb;
        rb.setUserIndex(kKindController);
        rb.setUserIndex2(index);
        rb.setUserIndex3(-1);
        rb.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
        s.lastCenter = s.controller->WorldCenter();
        const btTransform placed(btQuaternion::getIdentity(), ToBt(s.lastCenter));
        rb.setWorldTransform(placed);
        rb.setInterpolationWorldTransform(placed);
        world.addRigidBody(&rb, kController, kControllerMask);
    }

    // ---- Flush ------------------------------------------------------------------

    void Flush() {
        if (!pending) return;
        pending = false;
        if (reattach) {
            reattach = false;
            for (auto& p : colliders)
                if (p->live && !p->dirty && ResolveBody(*p->collider) != p->body) p->dirty = true;
        }
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderSlot& s = *colliders[i];
            if (!s.inUse) continue;
            if (!s.live) {
                Unplace(s);
                Bury(s);
                s.inUse = false;
                freeColliders.push_back(int(i));
            } else if (s.dirty) {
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
            if (s.compound) graveCompounds.push_back(std::move(s.compound));
            s.inUse = false;
            freeBodies.push_back(int(i));
        }
        bool anyDirty = false;
        for (auto& b : bodies)
            if (b->live && b->dirty) {
                b->members.clear();
                anyDirty = true;
            }
        if (anyDirty) {
            for (size_t i = 0; i < colliders.size(); ++i) {
                const ColliderSlot& c = *colliders[i];
                if (c.live && c.body >= 0 && !c.trigger && c.shape && bodies[size_t(c.body)]->dirty)
                    bodies[size_t(c.body)]->members.push_back(int(i));
            }
            for (size_t i = 0; i < bodies.size(); ++i)
                if (bodies[i]->live && bodies[i]->dirty) RebuildBody(int(i));
        }
        for (size_t i = 0; i < controllers.size(); ++i) {
            ControllerSlot& s = *controllers[i];
            if (!s.inUse) continue;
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
        graveCompounds.clear();
        graveShapes.clear();
        graveMeshes.clear();
    }

    // ---- Step phases --------------------------------------------------------------

    // Settings, scales and parents that game code may have changed since the last step.
    void DetectChanges() {
        for (auto& p : colliders) {
            ColliderSlot& s = *p;
            if (!s.live || s.dirty) continue;
            const Collider& c = *s.collider;
            if (c.isTrigger != s.trigger || ParentChain(c.Owner()) != s.chain || !(c.WorldDims() == s.dims)) {
                s.dirty = true;
                pending = true;
            } else if (s.body >= 0 && !s.trigger) {
                BodySlot& body = *bodies[size_t(s.body)];
                if (body.live && !body.dirty && !SameTransform(RelativePose(c, body.body->Owner()), s.relative)) {
                    body.dirty = true;
                    pending = true;
                }
            }
        }
        for (auto& p : bodies) {
            BodySlot& s = *p;
            if (!s.live || !s.rb) continue;
            if (s.body->isKinematic != s.kinematic || s.body->mass != s.mass) {
                s.dirty = true;
                pending = true;
            } else {
                ApplySettings(s, false);
            }
        }
        for (auto& p : controllers) {
            ControllerSlot& s = *p;
            if (s.live && s.rb &&
                (s.controller->ScaledRadius() != s.radius || s.controller->ScaledHalfLength() != s.halfLength)) {
                world.removeRigidBody(s.rb.get());
                s.rb.reset();
                pending = true;
            }
        }
    }

    void WarnNotFinite(const SceneObject& object) {
        Log::Warning("Physics: '" + object.name + "' has a position or rotation that is not finite; left where it was");
    }

    // Moves a collider's own object (static or trigger) to its transform if it moved.
    void FollowTransform(ColliderSlot& s) {
        const Collider& c = *s.collider;
        const Vec3 position = c.WorldCenter();
        const Quat rotation = c.WorldRotation();
        if (position == s.lastPosition && rotation == s.lastRotation) return;
        if (!Finite(position) || !Finite(rotation)) {
            WarnNotFinite(c.Owner());
            return;
        }
        const bool moves = s.body < 0;
        if (moves) WakeAround(*s.object);
        s.object->setWorldTransform(Pose(position, rotation));
        world.updateSingleAabb(s.object.get());
        if (moves) WakeAround(*s.object);
        s.lastPosition = position;
        s.lastRotation = rotation;
    }

    void SyncPoses(float dt) {
        for (auto& p : colliders)
            if (p->live && p->object) FollowTransform(*p);
        for (auto& p : bodies) {
            BodySlot& s = *p;
            if (!s.live || !s.rb) continue;
            const Transform& t = s.body->GetTransform();
            const Vec3 position = t.Position();
            const Quat rotation = t.Rotation();
            const bool moved = position != s.lastPosition || rotation != s.lastRotation;
            if (moved && (!Finite(position) || !Finite(rotation))) {
                WarnNotFinite(s.body->Owner());
                continue;
            }
            if (s.kinematic) {
                // The library derives the kinematic body's velocity from this move (from
                // where the last step left it).
                const btTransform placed = Pose(position, rotation) * s.principal;
                if (dt > 0)
                    s.preVelocity = (placed.getOrigin() - s.rb->getInterpolationWorldTransform().getOrigin()) / dt;
                s.rb->setWorldTransform(placed);
            } else if (moved) {
                const btTransform placed = Pose(position, rotation) * s.principal;
                s.rb->setWorldTransform(placed);
                s.rb->setInterpolationWorldTransform(placed);
                s.rb->activate(true);
                world.updateSingleAabb(s.rb.get());
            }
            s.lastPosition = position;
            s.lastRotation = rotation;
            if (!s.kinematic) s.preVelocity = s.rb->getLinearVelocity();
        }
        for (auto& p : controllers)
            if (p->live && p->rb) MoveController(*p);
    }

    void MoveController(ControllerSlot& s) {
        const Vec3 center = s.controller->WorldCenter();
        if (center == s.lastCenter || !Finite(center)) return;
        s.rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
        world.updateSingleAabb(s.rb.get());
        s.lastCenter = center;
    }

    void WriteBack() {
        for (auto& p : bodies) {
            BodySlot& s = *p;
            if (!s.live || !s.rb || s.kinematic) continue;
            const bool active = s.rb->isActive();
            if (!active && !s.wasActive) continue;
            s.wasActive = active;
            const btTransform pose = s.rb->getWorldTransform() * s.principalInverse;
            const Vec3 position = ToVec(pose.getOrigin());
            const Quat rotation = ToQuat(pose.getRotation());
            if (!Finite(position) || !Finite(rotation)) continue;
            Transform& t = s.body->GetTransform();
            t.SetPositionAndRotation(position, rotation);
            s.lastPosition = t.Position();
            s.lastRotation = t.Rotation();
        }
        // A body's triggers go where the body went.
        for (auto& p : colliders)
            if (p->live && p->object && p->body >= 0) FollowTransform(*p);
    }

    btVector3 VelocityOfCollider(int slot) const {
        const ColliderSlot& s = *colliders[size_t(slot)];
        if (s.body < 0) return btVector3(0, 0, 0);
        return bodies[size_t(s.body)]->preVelocity;
    }

    bool IsCompound(const btCollisionObject* object) const {
        return object->getUserIndex() == kKindBody && bodies[size_t(object->getUserIndex2())]->compoundShape;
    }

    void GatherContacts() {
        records.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            // Points of one manifold belong to one pair of colliders unless a side is a
            // compound (then each point names its child).
            const bool perPoint = IsCompound(o0) || IsCompound(o1);
            int last0 = -1, last1 = -1;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& point = m->getContactPoint(k);
                if (point.getDistance() > kContactOffset) continue;
                const int c0 = ColliderAt(o0, point.m_index0);
                const int c1 = ColliderAt(o1, point.m_index1);
                if (c0 < 0 || c1 < 0) break;  // a controller or a body without colliders
                if (c0 == last0 && c1 == last1) continue;
                last0 = c0;
                last1 = c1;
                const ColliderSlot& s0 = *colliders[size_t(c0)];
                const ColliderSlot& s1 = *colliders[size_t(c1)];
                if (s0.live && s1.live && s0.ownerKey != s1.ownerKey) {
                    ContactRecord record;
                    record.manifold = m;
                    record.order = uint32_t(records.size());
                    record.aIsBody0 = s0.ownerKey < s1.ownerKey;
                    record.key = {std::min(s0.ownerKey, s1.ownerKey), std::max(s0.ownerKey, s1.ownerKey),
                                  s0.trigger || s1.trigger};
                    record.colliderA = record.aIsBody0 ? c0 : c1;
                    record.colliderB = record.aIsBody0 ? c1 : c0;
                    records.push_back(record);
                }
                if (!perPoint) break;
            }
        }
        std::sort(records.begin(), records.end(), [](const ContactRecord& x, const ContactRecord& y) {
            return x.key != y.key ? x.key < y.key : x.order < y.order;
        });
        nowTouching.clear();
        deliveries.clear();
        for (size_t i = 0; i < records.size();) {
            size_t end = i + 1;
            while (end < records.size() && records[end].key == records[i].key) ++end;
            const PairKey& key = records[i].key;
            nowTouching.push_back(key);
            if (!std::binary_search(touching.begin(), touching.end(), key)) Began(i, end);
            i = end;
        }
        std::swap(touching, nowTouching);
    }

    // A pair began touching: one delivery to each side.
    void Began(size_t first, size_t end) {
        const ContactRecord& head = records[first];
        Collider* a = colliders[size_t(head.colliderA)]->collider;
        Collider* b = colliders[size_t(head.colliderB)]->collider;
        Delivery toA, toB;
        toA.trigger = toB.trigger = head.key.trigger;
        toA.self = a;
        toA.other = b;
        toB.self = b;
        toB.other = a;
        if (!head.key.trigger) {
            const btVector3 va = VelocityOfCollider(head.colliderA), vb = VelocityOfCollider(head.colliderB);
            Fill(toA.collision, *b, head.colliderB, ToVec(vb - va));
            Fill(toB.collision, *a, head.colliderA, ToVec(va - vb));
            for (size_t r = first; r < end; ++r) {
                const ContactRecord& record = records[r];
                const btPersistentManifold& m = *record.manifold;
                for (int k = 0; k < m.getNumContacts(); ++k) {
                    const btManifoldPoint& point = m.getContactPoint(k);
                    if (point.getDistance() > kContactOffset) continue;
                    const Vec3 at = ToVec((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
                    // The library's normal points from body 1 towards body 0.
                    const Vec3 normal = ToVec(point.m_normalWorldOnB);
                    const Vec3 towardsA = record.aIsBody0 ? normal : -normal;
                    toA.collision.contactPoints.push_back(at);
                    toA.collision.contactNormals.push_back(towardsA);
                    toB.collision.contactPoints.push_back(at);
                    toB.collision.contactNormals.push_back(-towardsA);
                }
            }
        }
        deliveries.push_back(std::move(toA));
        deliveries.push_back(std::move(toB));
    }

    void Fill(Collision& collision, Collider& other, int otherSlot, Vec3 relativeVelocity) {
        collision.collider = &other;
        collision.object = &other.Owner();
        const int body = colliders[size_t(otherSlot)]->body;
        collision.rigidBody = body >= 0 ? bodies[size_t(body)]->body : nullptr;
        collision.relativeVelocity = relativeVelocity;
    }

    void Deliver() {
        if (deliveries.empty()) return;
        // Receivers may destroy objects, change components or query the world: nothing
        // of the library's is held across their calls.
        std::vector<Delivery> batch = std::move(deliveries);
        deliveries.clear();
        for (Delivery& delivery : batch) {
            Collider* selfCollider = delivery.self.Get();
            Collider* other = delivery.other.Get();
            if (!selfCollider || !other) continue;
            SceneObject* targets[2] = {&selfCollider->Owner(), nullptr};
            if (RigidBody* body = selfCollider->AttachedRigidBody(); body && &body->Owner() != targets[0])
                targets[1] = &body->Owner();
            for (SceneObject* target : targets) {
                if (!target) continue;
                // A snapshot: receivers may add or remove components.
                receivers.clear();
                for (int i = 1; i < target->ComponentCount(); ++i)
                    if (auto* behaviour = dynamic_cast<Behaviour*>(&target->ComponentAt(i))) receivers.emplace_back(behaviour);
                for (const Ref<Behaviour>& ref : receivers) {
                    Behaviour* behaviour = ref.Get();
                    if (!behaviour) continue;
                    if (delivery.trigger) {
                        if (Collider* live = delivery.other.Get()) behaviour->ReceiveTriggerEntered(*live);
                    } else {
                        behaviour->ReceiveCollisionEntered(delivery.collision);
                    }
                }
            }
        }
        if (deliveries.empty()) deliveries = std::move(batch);  // keep the capacity
        deliveries.clear();
    }

    // ---- Queries ------------------------------------------------------------------

    // A finite ray length that reaches past everything in the world.
    btScalar RayLength(const btVector3& origin, float maxDistance) {
        btVector3 min, max;
        broadphase.getBroadphaseAabb(min, max);
        btScalar far = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const btVector3 p((corner & 1) ? max.x() : min.x(), (corner & 2) ? max.y() : min.y(),
                              (corner & 4) ? max.z() : min.z());
            far = std::max(far, (p - origin).length());
        }
        return std::min(btScalar(maxDistance), far + 1);
    }

    bool Acceptable(int slot, uint32_t layerMask) const {
        const Collider* c = LiveCollider(slot);
        if (!c || c->IsPendingDestroy()) return false;
        return (layerMask >> (uint32_t(c->Owner().layer) & 31u)) & 1u;
    }
};

// ---- Public API ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Vec3 gravity) : m_impl(std::make_unique<Impl>(*this, gravity)) {
    m_impl->step = Time::FixedDeltaTime();
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
    PhysicsService* service = ServiceOfCurrentEngine();
    return service ? service->world.get() : nullptr;
}

Vec3 PhysicsWorld::CurrentGravity() {
    PhysicsService* service = ServiceOfCurrentEngine();
    return service ? service->gravity : Vec3(0.0f, -9.81f, 0.0f);
}

void PhysicsWorld::SetCurrentGravity(Vec3 gravity) {
    PhysicsService* service = ServiceOfCurrentEngine();
    if (!service) return;
    service->gravity = gravity;
    service->world->SetGravity(gravity);
}

std::unique_ptr<EngineService> MakePhysicsService() { return std::make_unique<PhysicsService>(); }

void PhysicsWorld::Step(float deltaTime) {
    Impl& m = *m_impl;
    m.step = deltaTime;
    m.DetectChanges();
    m.Flush();
    m.SyncPoses(deltaTime);
    m.world.stepSimulation(deltaTime, 0);
    ++m.steps;
    m.WriteBack();
    m.GatherContacts();
    m.Deliver();
}

void PhysicsWorld::Flush() { m_impl->Flush(); }

void PhysicsWorld::SyncTransforms() {
    m_impl->DetectChanges();
    m_impl->Flush();
    m_impl->SyncPoses(0.0f);
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    m_impl->world.setGravity(ToBt(gravity));
    // The library passes it on to active bodies only; sleeping ones would hang in the air.
    for (auto& slot : m_impl->bodies)
        if (slot->live && slot->rb && !slot->kinematic && slot->gravity) {
            slot->rb->setGravity(ToBt(gravity));
            slot->rb->activate(true);
        }
}

Vec3 PhysicsWorld::Gravity() const { return ToVec(m_impl->world.getGravity()); }

uint64_t PhysicsWorld::StepCount() const { return m_impl->steps; }

void PhysicsWorld::Add(Collider& collider) {
    Impl& m = *m_impl;
    if (collider.m_slot.Registered()) return;
    const int index = Impl::Acquire(m.colliders, m.freeColliders);
    ColliderSlot& s = *m.colliders[size_t(index)];
    s.collider = &collider;
    s.ref = &collider;
    s.ownerKey = ObjectKey(collider.Owner());
    s.live = s.inUse = s.dirty = true;
    collider.m_slot.world = this;
    collider.m_slot.index = index;
    m.pending = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    Impl& m = *m_impl;
    if (collider.m_slot.world != this) return;
    ColliderSlot& s = *m.colliders[size_t(collider.m_slot.index)];
    s.live = false;
    s.collider = nullptr;
    collider.m_slot.Clear();
    m.pending = true;
}

void PhysicsWorld::Add(RigidBody& body) {
    Impl& m = *m_impl;
    if (body.m_slot.Registered()) return;
    const int index = Impl::Acquire(m.bodies, m.freeBodies);
    BodySlot& s = *m.bodies[size_t(index)];
    s.body = &body;
    s.ref = &body;
    s.live = s.inUse = s.dirty = true;
    body.m_slot.world = this;
    body.m_slot.index = index;
    m.pending = m.reattach = true;
}

void PhysicsWorld::Remove(RigidBody& body) {
    Impl& m = *m_impl;
    if (body.m_slot.world != this) return;
    BodySlot& s = *m.bodies[size_t(body.m_slot.index)];
    if (s.rb) {
        body.m_velocity = ToVec(s.rb->getLinearVelocity());
        body.m_angularVelocity = ToVec(s.rb->getAngularVelocity());
    }
    s.live = false;
    s.body = nullptr;
    body.m_slot.Clear();
    m.pending = m.reattach = true;
}

void PhysicsWorld::Add(CharacterController& controller) {
    Impl& m = *m_impl;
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

void PhysicsWorld::Remove(CharacterController& controller) {
    Impl& m = *m_impl;
    if (controller.m_slot.world != this) return;
    ControllerSlot& s = *m.controllers[size_t(controller.m_slot.index)];
    s.live = false;
    s.controller = nullptr;
    controller.m_slot.Clear();
    m.pending = true;
}

void PhysicsWorld::MoveMembersTo(PhysicsWorld& other) {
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

RigidBody* PhysicsWorld::AttachedBody(const Collider& collider) {
    Impl& m = *m_impl;
    if (collider.m_slot.world != this) return nullptr;
    m.Flush();
    const ColliderSlot& s = *m.colliders[size_t(collider.m_slot.index)];
    return s.body >= 0 ? m.bodies[size_t(s.body)]->body : nullptr;
}

Vec3 PhysicsWorld::Velocity(const RigidBody& body) {
    BodySlot* s = m_impl->BodyOf(body);
    return s && s->rb ? ToVec(s->rb->getLinearVelocity()) : body.m_velocity;
}

void PhysicsWorld::SetVelocity(RigidBody& body, Vec3 velocity) {
    body.m_velocity = velocity;
    BodySlot* s = m_impl->BodyOf(body);
    if (!s || !s->rb || s->kinematic) return;
    s->rb->setLinearVelocity(ToBt(velocity));
    s->rb->activate(true);
}

Vec3 PhysicsWorld::AngularVelocity(const RigidBody& body) {
    BodySlot* s = m_impl->BodyOf(body);
    return s && s->rb ? ToVec(s->rb->getAngularVelocity()) : body.m_angularVelocity;
}

void PhysicsWorld::SetAngularVelocity(RigidBody& body, Vec3 radiansPerSecond) {
    body.m_angularVelocity = radiansPerSecond;
    BodySlot* s = m_impl->BodyOf(body);
    if (!s || !s->rb || s->kinematic) return;
    s->rb->setAngularVelocity(ToBt(radiansPerSecond));
    s->rb->activate(true);
}

Quat PhysicsWorld::InertiaTensorRotation(const RigidBody& body) {
    m_impl->Flush();
    return body.m_inertiaRotation;
}

void PhysicsWorld::InertiaChanged(RigidBody& body) {
    if (BodySlot* s = m_impl->BodyOf(body)) {
        s->dirty = true;
        m_impl->pending = true;
    }
}

Vec3 PhysicsWorld::WorldCenterOfMass(const RigidBody& body) {
    Impl& m = *m_impl;
    m.Flush();
    BodySlot* s = m.BodyOf(body);
    if (!s || !s->rb) return body.Owner().GetTransform().Position();
    return ToVec(s->rb->getCenterOfMassPosition());
}

void PhysicsWorld::AddForce(RigidBody& body, Vec3 force, ForceMode mode) {
    Impl& m = *m_impl;
    m.Flush();
    BodySlot* s = m.BodyOf(body);
    if (!s || !s->rb || s->kinematic) return;
    btRigidBody& rb = *s->rb;
    const btVector3 f = ToBt(force);
    const btScalar mass = std::max(body.mass, kMinMass);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
    }
    rb.activate(true);
}

float PhysicsWorld::DistanceToBody(const RigidBody& body, Vec3 point) {
    Impl& m = *m_impl;
    m.Flush();
    BodySlot* s = m.BodyOf(body);
    if (!s || !s->rb || s->members.empty()) return -1.0f;
    const btTransform& bodyPose = s->rb->getWorldTransform();
    float nearest = -1.0f;
    for (size_t i = 0; i < s->members.size(); ++i) {
        const ColliderSlot& c = *m.colliders[size_t(s->members[i])];
        const auto* convex = dynamic_cast<const btConvexShape*>(c.shape.get());
        if (!convex) continue;
        const btTransform pose = s->compoundShape ? bodyPose * s->compound->getChildTransform(int(i)) : bodyPose;
        btGjkEpaSolver2::sResults results;
        const btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(point), 0, convex, pose, results);
        if (!std::isfinite(d) || d >= SIMD_INFINITY) continue;
        const float distance = std::max(0.0f, float(d));
        nearest = nearest < 0 ? distance : std::min(nearest, distance);
    }
    return nearest;
}

bool PhysicsWorld::IsSleeping(const RigidBody& body) {
    BodySlot* s = m_impl->BodyOf(body);
    return s && s->rb && s->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(RigidBody& body) {
    if (BodySlot* s = m_impl->BodyOf(body); s && s->rb) s->rb->activate(true);
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(PhysicsWorld::Impl& world, uint32_t mask, bool all, const SceneObject* skip)
        : impl(world), layerMask(mask), collectAll(all), ignore(skip) {}
    PhysicsWorld::Impl& impl;
    uint32_t layerMask;
    bool collectAll;
    const SceneObject* ignore;
    struct Hit {
        int collider;
        btScalar fraction;
        btVector3 normal;
    };
    Hit best{-1, 1, {0, 0, 0}};
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & kRayGroups)) return false;
        return !impl.Ignored(static_cast<const btCollisionObject*>(proxy->m_clientObject), ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const int slot = impl.ColliderAt(result.m_collisionObject, child);
        // A ray that starts inside a shape does not hit it.
        if (result.m_hitFraction <= 0 || !impl.Acceptable(slot, layerMask)) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_collisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        if (collectAll) {
            hits.push_back({slot, result.m_hitFraction, normal});
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        best = {slot, result.m_hitFraction, normal};
        return result.m_hitFraction;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           const SceneObject* ignore) {
    Impl& m = *m_impl;
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !Finite(origin) || !Finite(direction)) return false;
    m.Flush();
    const Vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btScalar reach = m.RayLength(from, maxDistance);
    const btVector3 to = from + ToBt(dir) * reach;
    RayCallback callback(m, layerMask, false, ignore);
    m.world.rayTest(from, to, callback);
    if (callback.best.collider < 0) return false;
    Collider* collider = m.colliders[size_t(callback.best.collider)]->collider;
    hit.distance = float(callback.best.fraction * reach);
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToVec(callback.best.normal));
    hit.collider = collider;
    hit.object = &collider->Owner();
    return true;
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                              std::vector<RaycastHit>& hits) {
    Impl& m = *m_impl;
    hits.clear();
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !Finite(origin) || !Finite(direction)) return;
    m.Flush();
    const Vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btScalar reach = m.RayLength(from, maxDistance);
    RayCallback callback(m, layerMask, true, nullptr);
    m.world.rayTest(from, from + ToBt(dir) * reach, callback);
    // One hit per collider (a mesh reports every triangle it crosses): the nearest.
    std::sort(callback.hits.begin(), callback.hits.end(), [](const auto& x, const auto& y) {
        return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider < y.collider;
    });
    for (const auto& h : callback.hits) {
        Collider* collider = m.colliders[size_t(h.collider)]->collider;
        if (std::any_of(hits.begin(), hits.end(), [&](const RaycastHit& seen) { return seen.collider == collider; }))
            continue;
        RaycastHit out;
        out.distance = float(h.fraction * reach);
        out.point = origin + dir * out.distance;
        out.normal = glm::normalize(ToVec(h.normal));
        out.collider = collider;
        out.object = &collider->Owner();
        hits.push_back(out);
    }
}

namespace {

struct ContactCallback : btCollisionWorld::ContactResultCallback {
    ContactCallback(PhysicsWorld::Impl& world, const btCollisionObject& p, int g) : impl(world), probe(p), groups(g) {}
    PhysicsWorld::Impl& impl;
    const btCollisionObject& probe;
    int groups;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & groups) != 0 && proxy->m_clientObject != static_cast<const void*>(&probe);
    }
};

struct OverlapCallback : ContactCallback {
    OverlapCallback(PhysicsWorld::Impl& world, const btCollisionObject& p, uint32_t mask)
        : ContactCallback(world, p, kOverlapGroups), layerMask(mask) {}
    uint32_t layerMask;
    std::vector<int> found;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (point.getDistance() > kOverlapTolerance) return 0;
        const bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const int slot = impl.ColliderAt(other, probeFirst ? index1 : index0);
        if (impl.Acceptable(slot, layerMask) && std::find(found.begin(), found.end(), slot) == found.end())
            found.push_back(slot);
        return 0;
    }
};

struct PenetrationCallback : ContactCallback {
    PenetrationCallback(PhysicsWorld::Impl& world, const btCollisionObject& p, const SceneObject* skip)
        : ContactCallback(world, p, kSweepGroups), ignore(skip) {}
    const SceneObject* ignore;
    btScalar deepest = 0;
    btVector3 push{0, 0, 0};
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        if (impl.Ignored(other, ignore) || other->getUserIndex() == kKindController) return 0;
        const btScalar depth = -point.getDistance();
        if (depth <= deepest) return 0;
        deepest = depth;
        // The normal points from body 1 towards body 0: out of the other shape when the
        // probe is body 0.
        push = (probeFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB) * depth;
        return 0;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(PhysicsWorld::Impl& world, const SceneObject* skip, const btVector3& direction)
        : impl(world), ignore(skip), dir(direction) {}
    PhysicsWorld::Impl& impl;
    const SceneObject* ignore;
    btVector3 dir;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & kSweepGroups)) return false;
        return !impl.Ignored(static_cast<const btCollisionObject*>(proxy->m_clientObject), ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                               : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                     result.m_hitNormalLocal;
        // Surfaces the motion slides along or leaves do not stop it.
        if (n.dot(dir) > btScalar(-1e-4)) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        normal = n;
        point = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
};

}  // namespace

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<Collider*>& found) {
    Impl& m = *m_impl;
    found.clear();
    if (!(radius >= 0) || !Finite(center)) return;
    m.Flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(m, probe, layerMask);
    callback.m_closestDistanceThreshold = kOverlapTolerance;
    m.world.contactTest(&probe, callback);
    for (int slot : callback.found) found.push_back(m.colliders[size_t(slot)]->collider);
}

bool PhysicsWorld::SweepCapsule(float radius, float halfLength, Vec3 from, Vec3 to, const SceneObject* ignore,
                                SweepHit& hit) {
    Impl& m = *m_impl;
    const Vec3 motion = to - from;
    if (glm::dot(motion, motion) < 1e-14f) return false;
    m.Flush();
    btCapsuleShape capsule(radius, 2.0f * halfLength);
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(to));
    SweepCallback callback(m, ignore, ToBt(glm::normalize(motion)));
    m.world.convexSweepTest(&capsule, start, end, callback);
    if (!callback.hasHit()) return false;
    hit.fraction = float(callback.m_closestHitFraction);
    hit.normal = glm::normalize(ToVec(callback.normal));
    hit.point = ToVec(callback.point);
    return true;
}

Vec3 PhysicsWorld::Depenetration(float radius, float halfLength, Vec3 position, const SceneObject* ignore) {
    Impl& m = *m_impl;
    m.Flush();
    btCapsuleShape capsule(radius, 2.0f * halfLength);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    PenetrationCallback callback(m, probe, ignore);
    m.world.contactTest(&probe, callback);
    return ToVec(callback.push);
}

void PhysicsWorld::ControllerMoved(CharacterController& controller) {
    Impl& m = *m_impl;
    if (controller.m_slot.world != this) return;
    ControllerSlot& s = *m.controllers[size_t(controller.m_slot.index)];
    if (s.live && s.rb) m.MoveController(s);
}

}  // namespace engine
