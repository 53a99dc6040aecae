#pragma once
// The physics world on the library's side, shared by the files that implement it:
// membership and building (physics_world.cpp), shapes, bodies, pose sync, contacts and
// queries (physics_<seam>.cpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/ground_contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Behaviour;

namespace physics_internal {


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

// Identifies the chain of parents above an object: a collider whose chain changed may
// belong to another body now.
inline size_t ParentChain(const SceneObject& object) {
    size_t chain = 0;
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        chain = chain * 1000003u + reinterpret_cast<uintptr_t>(p);
    return chain;
}

/// Volume of a collider's shape, for spreading a body's mass over its colliders.
float ShapeVolume(const ColliderDims& dims, const btCollisionShape& shape);

// A body's compound shape bounded by its children where they are. The library's own
// bounds turn the box around the children's local bounds, which for a body whose
// principal frame is turned against its shape (a set inertia tensor rotation) is up to
// three times its size: it would overlap every neighbour, join them all in one sleep
// island, and one piece still rocking would keep the whole heap from sleeping.
class FittedCompound : public btCompoundShape {
public:
    using btCompoundShape::btCompoundShape;
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
};

// The triangles a static mesh shape reads: the collider's shared lists, held here so
// they outlive the shape, or copies (vertices scaled, or a mesh of the collider's own,
// which code may edit in place before the world notices).
struct MeshStorage {
    MeshCollider::SharedVertices sharedVertices;
    MeshCollider::SharedIndices sharedIndices;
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
    Vec3 scale{1.0f};   // the transform's lossy scale the dims were worked out at
    Vec3 center{0.0f};  // the collider's centre its pose in a body was worked out for
    bool trigger = false;
    size_t chain = 0;
    bool hullWarned = false;
    std::unique_ptr<btCollisionShape> shape;  // nullptr: nothing usable (a refused mesh)
    std::unique_ptr<MeshStorage> mesh;
    std::unique_ptr<btCollisionObject> object;  // a static collider's or a trigger's own object
    uint64_t ownerKey = 0;                      // the owner object's handle, as pair keys use it
    int body = -1;                              // the body it belongs to, -1 static
    btTransform relative = btTransform::getIdentity();  // in the body object's frame (members)
    int child = -1;                                     // its child in the body's compound, -1 none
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
    bool childrenMoved = false;  // children moved in place since the bounds were fitted
    bool still = false;          // its object's tree and path unchanged since the last look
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

// Bullet's pools of contact manifolds and pair algorithms, made and written through
// when the world is: 4096 of each by default, about 4.4 MiB per scene with physics. A
// scene of a few hundred touching pairs fits 1024; past that Bullet takes more from the
// heap.
inline btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace physics_internal

struct PhysicsWorld::Impl {
    // The library's dispatcher, with pairs that have a trigger answered by TriggerPair
    // where it can (physics_contacts.cpp).
    struct Dispatcher : btCollisionDispatcher {
        Dispatcher(btCollisionConfiguration* configuration, Impl& owner);
        Impl& impl;
    };

    PhysicsWorld& self;
    physics_internal::CollisionConfiguration config{physics_internal::CollisionPools()};
    Dispatcher dispatcher{&config, *this};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    physics_internal::PairFilter filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<physics_internal::ColliderSlot>> colliders;
    std::vector<std::unique_ptr<physics_internal::BodySlot>> bodies;
    std::vector<std::unique_ptr<physics_internal::ControllerSlot>> controllers;
    std::vector<int> freeColliders, freeBodies, freeControllers;
    bool pending = false;   // something to build or drop
    bool reattach = false;  // bodies came or went: colliders may belong elsewhere
    float step = 0.02f;
    uint64_t changeStamp = 0;  // transform changes after it are not looked at yet

    // Shapes replaced during a flush, freed once no body refers to them.
    std::vector<std::unique_ptr<btCollisionShape>> graveShapes;
    std::vector<std::unique_ptr<physics_internal::MeshStorage>> graveMeshes;
    std::vector<std::unique_ptr<btCompoundShape>> graveCompounds;

    // Contact bookkeeping, reused every step.
    std::vector<physics_internal::ContactRecord> records;
    // Collider pairs with a trigger found touching in the step by TriggerPair: they have
    // no manifold.
    std::vector<std::pair<int, int>> triggerTouches;
    std::vector<physics_internal::PairKey> touching;      // pairs touching after the last step, sorted
    std::vector<physics_internal::PairKey> nowTouching;
    std::vector<physics_internal::Delivery> deliveries;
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

    physics_internal::BodySlot* BodyOf(const RigidBody& body) {
        const PhysicsSlot& slot = SlotOf(body);
        if (slot.world != &self || slot.index < 0) return nullptr;
        physics_internal::BodySlot& s = *bodies[size_t(slot.index)];
        return s.live ? &s : nullptr;
    }

    // Membership and building (physics_world.cpp).
    Impl(PhysicsWorld& owner, Vec3 gravity, float fixedStep);
    ~Impl();
    int ResolveBody(const Collider& collider);
    // Wakes the dynamic bodies around a box (a floor removed or moved under them).
    void WakeAround(const btVector3& min, const btVector3& max);
    void WakeAround(const btCollisionObject& object);
    void Unplace(physics_internal::ColliderSlot& s);
    void Bury(physics_internal::ColliderSlot& s);
    void Place(int index);
    void Flush();

    // Shapes (physics_shapes.cpp).
    std::unique_ptr<btCollisionShape> BuildShape(physics_internal::ColliderSlot& s, bool onBody);
    std::unique_ptr<btCollisionShape> BuildMesh(physics_internal::ColliderSlot& s, const MeshCollider& mesh, bool onBody);
    // Pose of a body member in the body object's frame, from the local transforms between
    // them (independent of where the body is, so it compares equal step after step).
    static btTransform RelativePose(const Collider& c, const SceneObject& bodyObject);

    // Bodies and controllers (physics_bodies.cpp).
    void RemoveBodyObject(physics_internal::BodySlot& s);
    void RebuildBody(int index);
    // Gravity and damping, which the library takes without rebuilding the body.
    void ApplySettings(physics_internal::BodySlot& s, bool force);
    void BuildController(int index);

    // Poses between the scene and the library (physics_pose_sync.cpp).
    // Settings, scales and parents that game code may have changed since the last step.
    void DetectChanges();
    // Moves a kinematic compound's child where its collider now is, in place of a
    // rebuild; false when the body must be rebuilt instead.
    bool MoveChild(physics_internal::BodySlot& body, physics_internal::ColliderSlot& member, const btTransform& pose);
    void WarnNotFinite(const SceneObject& object);
    // Moves a collider's own object (static or trigger) to its transform if it moved.
    void FollowTransform(physics_internal::ColliderSlot& s);
    void SyncPoses(float dt);
    void MoveController(physics_internal::ControllerSlot& s);
    void WriteBack();

    // Contacts (physics_contacts.cpp).
    btVector3 VelocityOfCollider(int slot) const;
    bool IsCompound(const btCollisionObject* object) const;
    // Whether the pair's shapes touch, for a pair with a trigger whose shapes the plain
    // overlap test knows: the touching colliders go to triggerTouches. False (nothing
    // done) for the library's own narrow phase to take the pair.
    bool TriggerPair(btBroadphasePair& pair);
    void Record(const btPersistentManifold* manifold, int collider0, int collider1);
    void GatherContacts();
    // A pair began touching: one delivery to each side.
    void Began(size_t first, size_t end);
    void Fill(Collision& collision, Collider& other, int otherSlot, Vec3 relativeVelocity);
    void Deliver();

    // Queries (physics_queries.cpp).
    // The collider a contact or query result stands for: a collider's own object, or the
    // member of a body at a compound child index.
    int ColliderAt(const btCollisionObject* object, int childIndex) const;
    Collider* LiveCollider(int slot) const;
    // The scene object a library object belongs to (a body's object for its compound).
    const SceneObject* OwnerObject(const btCollisionObject* object) const;
    bool Ignored(const btCollisionObject* object, const SceneObject* ignore) const;
    // A finite ray length that reaches past everything in the world.
    btScalar RayLength(const btVector3& origin, float maxDistance);
    bool Acceptable(int slot, uint32_t layerMask) const;
    // Whether any collider of a library object is on a layer of the mask, so a query
    // skips the others before testing their shapes.
    bool AnyOnLayers(const btCollisionObject* object, uint32_t layerMask) const;
};

}  // namespace engine
