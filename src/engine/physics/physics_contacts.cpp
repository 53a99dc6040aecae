// Contacts: pairs that began touching in a step, gathered from the library and
// delivered to behaviours after it, in a stable order.

#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/trigger_overlap.h"
#include "engine/scene/behaviour.h"

namespace engine {

using namespace physics_internal;

// Turns the touching pairs of a Bullet step into enter calls for behaviours. Pairs in which an
// object has no contact response are tested in the near callback where their shapes allow it and
// queued in triggerTouches, while other pairs leave manifolds. GatherContacts turns both into
// records, sorts them by owner pair, and through Began queues two deliveries for each pair absent
// from the previous gather; Deliver then makes the calls. Records hold slot numbers and raw
// manifold pointers, so both must stay valid until GatherContacts is done. Impact velocities come
// from preVelocity, stored by SyncPoses, because the solver may have changed the live velocity by
// then.
btVector3 PhysicsWorld::Impl::VelocityOfCollider(int slot) const {
    const ColliderSlot& s = *colliders[size_t(slot)];
    if (s.body < 0) return btVector3(0, 0, 0);
    return bodies[size_t(s.body)]->preVelocity;
}

bool PhysicsWorld::Impl::IsCompound(const btCollisionObject* object) const {
    return object->getUserIndex() == kKindBody && bodies[size_t(object->getUserIndex2())]->compoundShape;
}

namespace {

// Bullet takes a plain function here, so the owning Impl is reached through the dispatcher; the
// cast holds because Dispatcher's constructor installs this callback on itself. When TriggerPair
// returns false, the pair takes Bullet's usual route to a manifold.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (!static_cast<PhysicsWorld::Impl::Dispatcher&>(dispatcher).impl.TriggerPair(pair))
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// A library object's shapes where they are: its own, or a compound's children.
struct Part {
    const btCollisionShape* shape = nullptr;
    btTransform pose;
    // Index in the compound, which ColliderAt maps to a member; -1 when the object's shape is not
    // a compound.
    int child = -1;
};
// Bounds the stack arrays in TriggerPair: at most 16 x 16 = 256 overlap tests a pair.
constexpr int kMaxParts = 16;

int PartsOf(const btCollisionObject& object, Part (&parts)[kMaxParts]) {
    const btCollisionShape& shape = *object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    if (!shape.isCompound()) {
        parts[0] = {&shape, pose, -1};
        return 1;
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    const int children = compound.getNumChildShapes();
    // Too many children for the array: nothing is written, and TriggerPair leaves the pair to
    // Bullet.
    if (children > kMaxParts) return -1;
    // Child transforms are relative to the compound, so the object's pose goes on the left to give
    // world poses.
    for (int i = 0; i < children; ++i) parts[i] = {compound.getChildShape(i), pose * compound.getChildTransform(i), i};
    return children;
}

}  // namespace

PhysicsWorld::Impl::Dispatcher::Dispatcher(btCollisionConfiguration* configuration, Impl& owner)
    : btCollisionDispatcher(configuration), impl(owner) {
    setNearCallback(NearCallback);
}

// Tests each part of one object against each part of the other and returns whether the pair was
// answered here. Each return of false comes before the pair or triggerTouches is changed, so the
// default callback can take over without a touch being counted twice.
bool PhysicsWorld::Impl::TriggerPair(btBroadphasePair& pair) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    Part parts0[kMaxParts], parts1[kMaxParts];
    const int n0 = PartsOf(*o0, parts0), n1 = PartsOf(*o1, parts1);
    if (n0 < 0 || n1 < 0) return false;
    // Results are held back until the whole grid is known, since a later Unknown hands the entire
    // pair to Bullet.
    bool touches[kMaxParts][kMaxParts];
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j) {
            const Overlap overlap = ConvexOverlap(*parts0[i].shape, parts0[i].pose, *parts1[j].shape, parts1[j].pose, kContactOffset);
            if (overlap == Overlap::Unknown) return false;
            touches[i][j] = overlap == Overlap::Touching;
        }
    // Answered here from now on: a manifold left from before would still read as touching.
    if (pair.m_algorithm) {
        // The algorithm sits in memory managed by the dispatcher, so it is destroyed in place and
        // then handed back. Without the null, the pair would keep a dangling pointer that Bullet
        // would free again.
        pair.m_algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j) {
            if (!touches[i][j]) continue;
            const int c0 = ColliderAt(o0, parts0[i].child), c1 = ColliderAt(o1, parts1[j].child);
            if (c0 >= 0 && c1 >= 0) triggerTouches.emplace_back(c0, c1);
        }
    return true;
}

void PhysicsWorld::Impl::Record(const btPersistentManifold* manifold, int c0, int c1) {
    const ColliderSlot& s0 = *colliders[size_t(c0)];
    const ColliderSlot& s1 = *colliders[size_t(c1)];
    // Colliders that share an ownerKey are not reported to each other.
    if (!s0.live || !s1.live || s0.ownerKey == s1.ownerKey) return;
    ContactRecord record;
    // Null for a touch from triggerTouches. Began dereferences the manifold of a non-trigger
    // record, so a null one relies on one of the two slots being marked as a trigger.
    record.manifold = manifold;
    record.order = uint32_t(records.size());
    // Side A is the smaller owner key whichever way round the library holds the pair. With owner
    // keys 7 and 3 the key is {3, 7}, aIsBody0 is false and colliderA is c1.
    record.aIsBody0 = s0.ownerKey < s1.ownerKey;
    record.key = {std::min(s0.ownerKey, s1.ownerKey), std::max(s0.ownerKey, s1.ownerKey), s0.trigger || s1.trigger};
    record.colliderA = record.aIsBody0 ? c0 : c1;
    record.colliderB = record.aIsBody0 ? c1 : c0;
    records.push_back(record);
}

void PhysicsWorld::Impl::GatherContacts() {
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
            // A persistent manifold can keep points whose surfaces are still apart; past the
            // offset they do not count as touching.
            if (point.getDistance() > kContactOffset) continue;
            const int c0 = ColliderAt(o0, point.m_index0);
            const int c1 = ColliderAt(o1, point.m_index1);
            if (c0 < 0 || c1 < 0) break;  // a controller or a body without colliders
            if (c0 == last0 && c1 == last1) continue;
            last0 = c0;
            last1 = c1;
            Record(m, c0, c1);
            if (!perPoint) break;
        }
    }
    for (const auto& [c0, c1] : triggerTouches) Record(nullptr, c0, c1);
    triggerTouches.clear();
    // One pass over the fields (a crowd makes thousands of records a step).
    std::sort(records.begin(), records.end(), [](const ContactRecord& x, const ContactRecord& y) {
        // Brings equal keys together for the grouping below and leaves nowTouching sorted, which
        // the next gather's binary search needs; PairKey's own ordering has to agree with this
        // one.
        if (x.key.a != y.key.a) return x.key.a < y.key.a;
        if (x.key.b != y.key.b) return x.key.b < y.key.b;
        if (x.key.trigger != y.key.trigger) return y.key.trigger;
        // std::sort is not stable, so the recording order settles ties and fixes which record
        // heads a group.
        return x.order < y.order;
    });
    nowTouching.clear();
    deliveries.clear();
    for (size_t i = 0; i < records.size();) {
        size_t end = i + 1;
        while (end < records.size() && records[end].key == records[i].key) ++end;
        const PairKey& key = records[i].key;
        nowTouching.push_back(key);
        // With 1-2 and 3-4 touching before and 1-2 and 2-5 now, only 2-5 begins. 3-4 drops out of
        // the list, so it begins again if it touches later.
        if (!std::binary_search(touching.begin(), touching.end(), key)) Began(i, end);
        i = end;
    }
    std::swap(touching, nowTouching);
}

// A pair began touching: one delivery to each side.
void PhysicsWorld::Impl::Began(size_t first, size_t end) {
    // The first record's colliders stand for the whole group, even when other colliders of the
    // same owners touch too.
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
        // Each side sees the other's velocity relative to its own: if A moves at (2, 0, 0) and B
        // rests, A is given (-2, 0, 0) and B (2, 0, 0).
        Fill(toA.collision, *b, head.colliderB, ToVec(vb - va));
        Fill(toB.collision, *a, head.colliderA, ToVec(va - vb));
        for (size_t r = first; r < end; ++r) {
            const ContactRecord& record = records[r];
            const btPersistentManifold& m = *record.manifold;
            for (int k = 0; k < m.getNumContacts(); ++k) {
                const btManifoldPoint& point = m.getContactPoint(k);
                if (point.getDistance() > kContactOffset) continue;
                // The two surfaces' points differ by the gap or the overlap, so the middle is
                // given to both sides.
                const Vec3 at = ToVec((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
                // The library's normal points from body 1 towards body 0.
                const Vec3 normal = ToVec(point.m_normalWorldOnB);
                // Read from each record rather than the head, because manifolds in one group may
                // hold the owners in opposite order.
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

void PhysicsWorld::Impl::Fill(Collision& collision, Collider& other, int otherSlot, Vec3 relativeVelocity) {
    collision.collider = &other;
    collision.object = &other.Owner();
    const int body = colliders[size_t(otherSlot)]->body;
    // Null when the other collider belongs to no body.
    collision.rigidBody = body >= 0 ? bodies[size_t(body)]->body : nullptr;
    collision.relativeVelocity = relativeVelocity;
}

void PhysicsWorld::Impl::Deliver() {
    if (deliveries.empty()) return;
    // Receivers may destroy objects, change components or query the world: nothing
    // of the library's is held across their calls.
    std::vector<Delivery> batch = std::move(deliveries);
    deliveries.clear();
    for (Delivery& delivery : batch) {
        Collider* selfCollider = delivery.self.Get();
        Collider* other = delivery.other.Get();
        // Either collider may have been destroyed by a receiver of an earlier delivery in the
        // batch.
        if (!selfCollider || !other) continue;
        SceneObject* targets[2] = {&selfCollider->Owner(), nullptr};
        // The body's object is told as well when the collider sits on a different object; the
        // check keeps one object from being told twice.
        if (RigidBody* body = selfCollider->AttachedRigidBody(); body && &body->Owner() != targets[0])
            targets[1] = &body->Owner();
        for (SceneObject* target : targets) {
            if (!target) continue;
            // A snapshot: receivers may add or remove components.
            receivers.clear();
            for (int i = 1; i < target->ComponentCount(); ++i)
                if (auto* behaviour = dynamic_cast<Behaviour*>(&target->ComponentAt(i))) receivers.emplace_back(behaviour);
            for (const Ref<Behaviour>& ref : receivers) {
                // An earlier receiver may have destroyed this behaviour since the snapshot was
                // taken.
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

}  // namespace engine
