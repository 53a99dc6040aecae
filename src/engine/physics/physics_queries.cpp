// Queries: raycasts, sphere overlaps, capsule sweeps and depenetration, distance to a
// body.

#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/physics.h"

namespace engine {

using namespace physics_internal;

// The collider a contact or query result stands for: a collider's own object, or the
// member of a body at a compound child index.
int PhysicsWorld::Impl::ColliderAt(const btCollisionObject* object, int childIndex) const {
    const int kind = object->getUserIndex();
    const int slot = object->getUserIndex2();
    // The child index is ignored here, so a triangle index from a mesh does no harm.
    if (kind == kKindCollider) return slot;
    if (kind != kKindBody) return -1;
    const BodySlot& body = *bodies[size_t(slot)];
    if (body.members.empty()) return -1;
    // Child indices follow the order of members. With members {4, 9}, child 1 gives slot 9, while
    // child -1 or 5 falls through to the first member, slot 4.
    if (body.compoundShape && childIndex >= 0 && childIndex < int(body.members.size()))
        return body.members[size_t(childIndex)];
    return body.members.front();
}

Collider* PhysicsWorld::Impl::LiveCollider(int slot) const {
    // Lets callers pass on ColliderAt's -1 without a check of their own.
    if (slot < 0) return nullptr;
    const ColliderSlot& s = *colliders[size_t(slot)];
    return s.live ? s.collider : nullptr;
}

// The scene object a library object belongs to (a body's object for its compound).
const SceneObject* PhysicsWorld::Impl::OwnerObject(const btCollisionObject* object) const {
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

bool PhysicsWorld::Impl::Ignored(const btCollisionObject* object, const SceneObject* ignore) const {
    const SceneObject* owner = OwnerObject(object);
    // An object whose slot is no longer live, or whose owner is about to be destroyed, is
    // invisible to rays, sweeps and depenetration even when the caller names nothing to ignore.
    if (!owner || owner->IsPendingDestroy()) return true;
    // Ignoring an object also ignores everything below it in the scene, so a character's own child
    // colliders do not block it.
    return ignore && (owner == ignore || owner->IsDescendantOf(*ignore));
}

// A finite ray length that reaches past everything in the world.
btScalar PhysicsWorld::Impl::RayLength(const btVector3& origin, float maxDistance) {
    btVector3 min, max;
    broadphase.getBroadphaseAabb(min, max);
    btScalar far = 0;
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of corner pick min or max on each axis: corner 5 is binary 101, so it
        // takes max x, min y and max z.
        const btVector3 p((corner & 1) ? max.x() : min.x(), (corner & 2) ? max.y() : min.y(),
                          (corner & 4) ? max.z() : min.z());
        far = std::max(far, (p - origin).length());
    }
    // No point of a box is farther from the origin than its farthest corner, so the extra 1 puts
    // the ray's end outside. An infinite maxDistance with a farthest corner 10 away gives 11;
    // Raycast multiplies the direction by this, so it has to be finite.
    return std::min(btScalar(maxDistance), far + 1);
}

bool PhysicsWorld::Impl::Acceptable(int slot, uint32_t layerMask) const {
    const Collider* c = LiveCollider(slot);
    if (!c || c->IsPendingDestroy()) return false;
    // The mask with 31 keeps the shift in range, so layer 33 is tested as layer 1. With layerMask
    // 6 (binary 110), layers 1 and 2 pass and layer 0 does not.
    return (layerMask >> (uint32_t(c->Owner().layer) & 31u)) & 1u;
}

// A coarse test that spares Bullet the shape test. A body passes if one live member is on a wanted
// layer, so the hit itself still has to go through Acceptable for the member that was struck.
bool PhysicsWorld::Impl::AnyOnLayers(const btCollisionObject* object, uint32_t layerMask) const {
    const auto onLayers = [&](int slot) {
        const Collider* c = LiveCollider(slot);
        return c && ((layerMask >> (uint32_t(c->Owner().layer) & 31u)) & 1u);
    };
    switch (object->getUserIndex()) {
        case kKindCollider: return onLayers(object->getUserIndex2());
        case kKindBody: {
            const std::vector<int>& members = bodies[size_t(object->getUserIndex2())]->members;
            return std::any_of(members.begin(), members.end(), onLayers);
        }
    }
    // Other kinds pass here, but ColliderAt turns them into -1 and Acceptable then refuses them.
    return true;
}

// Distance from the point to the nearest convex shape of the body: 0 when the point is inside one,
// -1 when there is no answer (no library body, no members, or no shape that could be measured).
float PhysicsWorld::DistanceToBody(const RigidBody& body, Vec3 point) {
    if (!m_impl) return -1.0f;
    Impl& m = *m_impl;
    m.Flush();
    BodySlot* s = m.BodyOf(body);
    if (!s || !s->rb || s->members.empty()) return -1.0f;
    const btTransform& bodyPose = s->rb->getWorldTransform();
    float nearest = -1.0f;
    for (size_t i = 0; i < s->members.size(); ++i) {
        const ColliderSlot& c = *m.colliders[size_t(s->members[i])];
        const auto* convex = dynamic_cast<const btConvexShape*>(c.shape.get());
        // The signed distance solver takes only convex shapes, so others, such as triangle meshes,
        // do not count.
        if (!convex) continue;
        // Members and compound children share their order, so i indexes both. Without a compound
        // the body's pose is already the pose of its single shape.
        const btTransform pose = s->compoundShape ? bodyPose * s->compound->getChildTransform(int(i)) : bodyPose;
        btGjkEpaSolver2::sResults results;
        const btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(point), 0, convex, pose, results);
        // The solver returns SIMD_INFINITY when it finds no answer; that must not become the
        // nearest distance.
        if (!std::isfinite(d) || d >= SIMD_INFINITY) continue;
        const float distance = std::max(0.0f, float(d));
        // The clamp above keeps real distances at 0 or more, which leaves a negative value free to
        // mean none yet. Signed distances 2.5 and then -0.3 give 2.5 and then 0.
        nearest = nearest < 0 ? distance : std::min(nearest, distance);
    }
    return nearest;
}

namespace {

// Serves both ray queries: best keeps the nearest hit for Raycast, hits gathers them all for
// RaycastAll. It holds a reference to the world and a raw ignore pointer, so it must not outlive
// the query.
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
    // Collider -1 marks no hit; Raycast tests that rather than the fraction.
    Hit best{-1, 1, {0, 0, 0}};
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Replaces the library's own group and mask test, so only the object's group matters here,
        // not its mask.
        if (!(proxy->m_collisionFilterGroup & kRayGroups)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return !impl.Ignored(object, ignore) && impl.AnyOnLayers(object, layerMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a child of a compound Bullet passes the child's index in m_triangleIndex, which is
        // what ColliderAt expects.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const int slot = impl.ColliderAt(result.m_collisionObject, child);
        // A ray that starts inside a shape does not hit it.
        if (result.m_hitFraction <= 0 || !impl.Acceptable(slot, layerMask)) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_collisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        if (collectAll) {
            hits.push_back({slot, result.m_hitFraction, normal});
            // The limit is left alone, so hits farther along the ray are still reported.
            return m_closestHitFraction;
        }
        // Shortens the ray for the rest of the test: after a hit at 0.4, anything beyond 0.4 is no
        // longer of interest.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        best = {slot, result.m_hitFraction, normal};
        return result.m_hitFraction;
    }
};

}  // namespace

// Finds the nearest accepted collider along the ray. The direction need not be unit length, and
// hit is left untouched when the result is false.
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           const SceneObject* ignore) {
    if (!m_impl) return false;  // nothing was ever added
    Impl& m = *m_impl;
    const float length = glm::length(direction);
    // The negated comparisons also refuse NaN, and a direction too short to normalise. An infinite
    // maxDistance is allowed, because RayLength cuts it down.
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
    // Fractions are of the shortened ray, not of maxDistance: 0.25 with a reach of 12 is a
    // distance of 3.
    hit.distance = float(callback.best.fraction * reach);
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToVec(callback.best.normal));
    hit.collider = collider;
    hit.object = &collider->Owner();
    return true;
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                              std::vector<RaycastHit>& hits) {
    hits.clear();
    if (!m_impl) return;
    Impl& m = *m_impl;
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
        // Equal distances are ordered by slot, so the result does not depend on the order in which
        // the library reported them.
        return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider < y.collider;
    });
    for (const auto& h : callback.hits) {
        Collider* collider = m.colliders[size_t(h.collider)]->collider;
        // The list is sorted, so the first hit of a collider is its nearest. Hits of slot 4 at 0.2
        // and 0.6 and of slot 7 at 0.4 give slot 4 at 0.2, then slot 7 at 0.4.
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
        // Chooses by group alone and keeps the probe from being tested against itself.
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
        // Bullet may hand over the pair either way round, so the probe's side is looked up before
        // the other side's child index is read.
        const bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const int slot = impl.ColliderAt(other, probeFirst ? index1 : index0);
        // One collider can give several contact points; it is listed once.
        if (impl.Acceptable(slot, layerMask) && std::find(found.begin(), found.end(), slot) == found.end())
            found.push_back(slot);
        return 0;
    }
};

struct PenetrationCallback : ContactCallback {
    PenetrationCallback(PhysicsWorld::Impl& world, const btCollisionObject& p, const SceneObject* skip)
        : ContactCallback(world, p, kSweepGroups), ignore(skip) {}
    const SceneObject* ignore;
    // Starting at 0 means only real overlap counts: distances 0.01, -0.02 and -0.05 give depths
    // -0.01 (skipped), 0.02 and 0.05, and the last one becomes the push.
    btScalar deepest = 0;
    btVector3 push{0, 0, 0};
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        // Controllers do not push each other apart through this query.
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
    // Must be unit length, since addSingleResult compares its dot product with a fixed threshold.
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
        // Despite its name, Bullet gives this point in world space.
        point = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
};

}  // namespace

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<Collider*>& found) {
    found.clear();
    if (!m_impl) return;
    Impl& m = *m_impl;
    if (!(radius >= 0) || !Finite(center)) return;
    m.Flush();
    // A radius of 0 is accepted and tested as a tiny sphere, so a point query works; the line
    // above has already refused negative and NaN radii.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(m, probe, layerMask);
    // Makes the library report shapes up to the same gap that addSingleResult accepts, instead of
    // its default threshold of 0.
    callback.m_closestDistanceThreshold = kOverlapTolerance;
    m.world.contactTest(&probe, callback);
    for (int slot : callback.found) found.push_back(m.colliders[size_t(slot)]->collider);
}

// Moves an upright capsule from one centre to the other and reports the first surface that opposes
// the motion; hit is written only when the result is true.
bool PhysicsWorld::SweepCapsule(float radius, float halfLength, Vec3 from, Vec3 to, const SceneObject* ignore,
                                SweepHit& hit) {
    if (!m_impl) return false;
    Impl& m = *m_impl;
    const Vec3 motion = to - from;
    // Moves shorter than about 1e-7 count as standing still; normalising a zero motion below would
    // give NaN.
    if (glm::dot(motion, motion) < 1e-14f) return false;
    m.Flush();
    // Bullet's capsule height runs between the centres of the end spheres and leaves out the caps:
    // radius 0.4 and halfLength 0.5 give a height of 1.0 and a full length of 1.8.
    btCapsuleShape capsule(radius, 2.0f * halfLength);
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(to));
    SweepCallback callback(m, ignore, ToBt(glm::normalize(motion)));
    m.world.convexSweepTest(&capsule, start, end, callback);
    // True only if some hit was accepted before the end of the motion, that is, at a fraction
    // below 1.
    if (!callback.hasHit()) return false;
    hit.fraction = float(callback.m_closestHitFraction);
    hit.normal = glm::normalize(ToVec(callback.normal));
    hit.point = ToVec(callback.point);
    return true;
}

// Returns the move that undoes the deepest single overlap, or zero when there is none. Overlaps
// are not added up, so a capsule pressed into two walls is pushed out of only the deeper one by a
// call.
Vec3 PhysicsWorld::Depenetration(float radius, float halfLength, Vec3 position, const SceneObject* ignore) {
    if (!m_impl) return Vec3(0.0f);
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

}  // namespace engine
