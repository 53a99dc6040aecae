// Poses between the scene and the library: changed settings noticed before a step,
// transforms pushed in, dynamic bodies written back after it.

#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/transform.h"

namespace engine {

using namespace physics_internal;

// Settings, scales and parents that game code may have changed since the last step.
// Transforms are looked at again only where their change stamps say they changed: the
// collider's own settings are compared every time.
void PhysicsWorld::Impl::DetectChanges() {
    const uint64_t since = changeStamp;
    changeStamp = Transform::TakeChangeStamp();
    // A body whose whole tree and path stood still spares its colliders the walk up.
    for (auto& p : bodies) {
        if (!p->live) continue;
        const Transform& t = p->body->GetTransform();
        p->still = !t.SubtreeChangedSince(since) && !t.PathChangedSince(since);
    }
    for (auto& p : colliders) {
        ColliderSlot& s = *p;
        if (!s.live || s.dirty) continue;
        const Collider& c = *s.collider;
        const Transform& t = c.GetTransform();
        const bool inStillBody = s.body >= 0 && bodies[size_t(s.body)]->live && bodies[size_t(s.body)]->still;
        bool rescaled = false;
        bool moved = false;
        if (!inStillBody && t.PathChangedSince(since)) {
            moved = true;
            const Vec3 scale = t.LossyScale();
            rescaled = scale != s.scale;
            s.scale = scale;
        }
        if (c.isTrigger != s.trigger || (moved && ParentChain(c.Owner()) != s.chain) || !(c.Dims(s.scale) == s.dims)) {
            s.dirty = true;
            pending = true;
        } else if (s.body >= 0 && !s.trigger && (moved || c.center != s.center)) {
            BodySlot& body = *bodies[size_t(s.body)];
            if (!body.live || body.dirty) continue;
            const SceneObject& bodyObject = body.body->Owner();
            // The pose in the body's frame depends on the centre, the objects between
            // them and the body's scale, which shows in the collider's own.
            if (!rescaled && c.center == s.center && !t.PathChangedSince(since, &bodyObject.GetTransform()))
                continue;
            s.center = c.center;
            const btTransform pose = RelativePose(c, bodyObject);
            if (!SameTransform(pose, s.relative) && !MoveChild(body, s, pose)) {
                body.dirty = true;
                pending = true;
            }
        }
    }
    for (auto& p : bodies) {
        BodySlot& s = *p;
        if (!s.live || !s.rb) continue;
        if (s.childrenMoved && !s.dirty) s.compound->recalculateLocalAabb();
        s.childrenMoved = false;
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

// An animated limb moves its collider every step: a kinematic body takes no mass from
// its members, so only the child's transform changes, and the body keeps its pairs.
bool PhysicsWorld::Impl::MoveChild(BodySlot& body, ColliderSlot& member, const btTransform& pose) {
    if (!body.kinematic || !body.compoundShape || member.child < 0 ||
        member.child >= int(body.members.size()) || colliders[size_t(body.members[size_t(member.child)])].get() != &member)
        return false;
    member.relative = pose;
    body.compound->updateChildTransform(member.child, body.principalInverse * pose, false);
    body.childrenMoved = true;
    return true;
}

void PhysicsWorld::Impl::WarnNotFinite(const SceneObject& object) {
    Log::Warning("Physics: '" + object.name + "' has a position or rotation that is not finite; left where it was");
}

// Moves a collider's own object (static or trigger) to its transform if it moved.
void PhysicsWorld::Impl::FollowTransform(ColliderSlot& s) {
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

void PhysicsWorld::Impl::SyncPoses(float dt) {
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
            // Between steps nothing else fits its bounds to where it and its children are.
            if (dt <= 0) world.updateSingleAabb(s.rb.get());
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

void PhysicsWorld::Impl::MoveController(ControllerSlot& s) {
    const Vec3 center = s.controller->WorldCenter();
    if (center == s.lastCenter || !Finite(center)) return;
    s.rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    world.updateSingleAabb(s.rb.get());
    s.lastCenter = center;
}

void PhysicsWorld::Impl::WriteBack() {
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

void PhysicsWorld::SyncTransforms() {
    if (!m_impl) return;
    m_impl->DetectChanges();
    m_impl->Flush();
    m_impl->SyncPoses(0.0f);
}

void PhysicsWorld::ControllerMoved(CharacterController& controller) {
    if (controller.m_slot.world != this) return;
    Impl& m = *m_impl;
    ControllerSlot& s = *m.controllers[size_t(controller.m_slot.index)];
    if (s.live && s.rb) m.MoveController(s);
}

}  // namespace engine
