// Rigid bodies and character-controller capsules on the library's side: mass spread
// over the colliders, inertia, settings, forces and velocities.

#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/transform.h"

namespace engine {

using namespace physics_internal;

namespace {

// Linear damping per step that matches a drag of `drag` per second: the library
// multiplies velocity by (1 - d)^dt each step, drag by 1 / (1 + drag dt).
float DampingFor(float drag, float step) {
    // Written as negated comparisons so that NaN also gives no damping; a zero step would
    // otherwise divide by zero below.
    if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
    // Solves (1 - d)^dt = 1 / (1 + drag dt) for d. Drag 1 at a step of 0.02 gives 1 - 1.02^-50 =
    // 0.628, and 0.372^0.02 is again 1 / 1.02. Doubles are used because the large exponent
    // magnifies rounding errors.
    const double d = 1.0 - std::pow(1.0 + double(drag) * step, -1.0 / step);
    return float(std::clamp(d, 0.0, 1.0));
}

}  // namespace

void PhysicsWorld::Impl::RemoveBodyObject(BodySlot& s) {
    if (!s.rb) return;
    // Runs while the body is still in the world; the slot keeps the library object afterwards.
    WakeAround(*s.rb);
    world.removeRigidBody(s.rb.get());
}

// Brings the library's body in line with the RigidBody and its member colliders: saves the
// velocities, takes the body out of the world, works out mass, inertia and shape, places it and
// adds it again. Collision group and mask are given only on adding, so a switch between kinematic
// and dynamic needs this round trip.
void PhysicsWorld::Impl::RebuildBody(int index) {
    BodySlot& s = *bodies[size_t(index)];
    s.dirty = false;
    RigidBody& body = *s.body;
    const SceneObject& object = body.Owner();
    const bool kinematic = body.isKinematic;
    const float mass = std::max(body.mass, kMinMass);

    // A body built for the first time starts with the velocities stored on the component; an
    // existing one carries on with its simulated ones.
    btVector3 linear = ToBt(body.m_velocity), angular = ToBt(body.m_angularVelocity);
    if (s.rb) {
        linear = s.rb->getLinearVelocity();
        angular = s.rb->getAngularVelocity();
        world.removeRigidBody(s.rb.get());
    }

    // Mass spread over the members by volume; centre of mass and inertia tensor in
    // the object's frame, then its principal axes (or the rotation set by code).
    const size_t n = s.members.size();
    // Used for a body without colliders. Bullet reads a zero inertia as infinite, so such a body
    // could not be turned.
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
    btTransform principal = btTransform::getIdentity();
    btCollisionShape* shape = &emptyShape;
    // The old compound is kept alive because s.rb still points to it until setCollisionShape
    // further down.
    if (s.compound) graveCompounds.push_back(std::move(s.compound));
    s.compoundShape = false;
    s.childrenMoved = false;
    if (n > 0) {
        float totalVolume = 0.0f;
        for (int m : s.members) {
            ColliderSlot& c = *colliders[size_t(m)];
            c.relative = RelativePose(*c.collider, object);
            // -1 means not a child of a compound; the real index is filled in only if a compound
            // is built below.
            c.child = -1;
            totalVolume += ShapeVolume(c.dims, *c.shape);
        }
        std::vector<float> masses(n);
        btVector3 com(0, 0, 0);
        for (size_t i = 0; i < n; ++i) {
            const ColliderSlot& c = *colliders[size_t(s.members[i])];
            // Mass 10 over volumes 1 and 3 gives 2.5 and 7.5. If no member has volume, all get
            // equal shares. Either way the shares add up to `mass`, which the division of `com`
            // relies on.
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
            // Turns the collider's own diagonal inertia into the object's frame before summing.
            tensor = tensor + r * diag * r.transpose();
            const btVector3 d = c.relative.getOrigin() - com;
            const btScalar d2 = d.length2();
            // Parallel axis theorem: a mass m at offset d from the centre of mass adds m (d² I - d
            // dᵀ). Mass 3 at offset (2, 0, 0) adds nothing about x and 12 about y and z.
            btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                              -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                              -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
            tensor = tensor + shift.scaled(btVector3(masses[i], masses[i], masses[i]));
        }
        btMatrix3x3 axes;
        // With a rotation set by code, the tensor is expressed in those axes and only its diagonal
        // is kept. Otherwise diagonalize finds the principal axes and leaves the tensor diagonal
        // in them.
        if (body.m_inertiaRotationSet) {
            axes.setRotation(ToBt(body.m_inertiaRotation));
            const btMatrix3x3 inFrame = axes.transpose() * tensor * axes;
            inertia.setValue(inFrame[0][0], inFrame[1][1], inFrame[2][2]);
        } else {
            axes.setIdentity();
            tensor.diagonalize(axes, btScalar(1e-5), 20);
            inertia.setValue(tensor[0][0], tensor[1][1], tensor[2][2]);
        }
        // Bullet wants the body's origin at the centre of mass and its inertia as a plain
        // diagonal, so the library body lives in this frame and not in the object's.
        principal = btTransform(axes, com);
        const btTransform inverse = principal.inverse();
        ColliderSlot& first = *colliders[size_t(s.members.front())];
        const btTransform firstLocal = inverse * first.relative;
        // A single collider that already sits in the principal frame can be used directly, without
        // a compound. The first limit is a squared distance, so it allows an offset of 1e-6; the
        // second is in radians.
        if (n == 1 && firstLocal.getOrigin().length2() < 1e-12f &&
            firstLocal.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-5f) {
            shape = first.shape.get();
        } else {
            s.compound = std::make_unique<FittedCompound>(n > 8, int(n));
            for (int m : s.members) {
                ColliderSlot& c = *colliders[size_t(m)];
                // Read before the child is added, so the count equals the index the child is about
                // to get.
                c.child = s.compound->getNumChildShapes();
                s.compound->addChildShape(inverse * c.relative, c.shape.get());
            }
            shape = s.compound.get();
            s.compoundShape = true;
        }
    }
    s.principal = principal;
    s.principalInverse = principal.inverse();
    // Stores the computed axes for InertiaTensorRotation to return, but never overwrites a
    // rotation set by code.
    if (!body.m_inertiaRotationSet) body.m_inertiaRotation = ToQuat(principal.getRotation());

    // Bullet takes mass 0 as a body that forces cannot move, which a kinematic body has to be.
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
    // Object pose times principal frame gives the pose of the centre of mass. Reading an object
    // pose back from the library body needs principalInverse.
    const btTransform placed = Pose(s.lastPosition, s.lastRotation) * principal;
    rb.setWorldTransform(placed);
    // Bullet derives a kinematic body's velocity from the difference between this pose and the
    // world transform, so an old value would show up as a sudden jump.
    rb.setInterpolationWorldTransform(placed);
    rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
    s.kinematic = kinematic;
    s.mass = body.mass;
    int group = kDynamic, mask = kDynamicMask;
    if (kinematic) {
        // Replaces all flags, including the static flag that Bullet sets for mass 0.
        rb.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        group = kKinematic;
        mask = kKinematicMask;
    } else {
        rb.setCollisionFlags(0);
        // The forced call is needed after a spell as kinematic: setActivationState does not leave
        // DISABLE_DEACTIVATION.
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
        rb.setLinearVelocity(linear);
        rb.setAngularVelocity(angular);
        // Fast small bodies are swept so they do not tunnel through thin walls.
        btVector3 min, max;
        shape->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        // Sweeping starts once a step moves the body more than half its smallest extent. For an
        // extent of 0.2 the threshold is 0.1 and the swept sphere 0.08. The floor of 0.01 keeps
        // both above zero, while a body without colliders gets threshold 0, which switches
        // sweeping off.
        const btScalar smallest = std::max(btScalar(0.01), std::min({size.x(), size.y(), size.z()}));
        rb.setCcdMotionThreshold(n > 0 ? smallest * btScalar(0.5) : 0);
        rb.setCcdSweptSphereRadius(smallest * btScalar(0.4));
    }
    rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
    rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
    // Comes after setMassProps because Bullet turns gravity into a force using the mass, and
    // before addRigidBody, which reads the gravity flag. Forced, since the values remembered in
    // the slot may match while the library body is new.
    ApplySettings(s, true);
    // The world-space inertia depends on both the inertia and the rotation set above.
    rb.updateInertiaTensor();
    world.addRigidBody(&rb, group, mask);
    s.wasActive = true;
}

// Gravity and damping, which the library takes without rebuilding the body.
void PhysicsWorld::Impl::ApplySettings(BodySlot& s, bool force) {
    // The slot remembers what was last applied, so repeated calls cost only comparisons unless
    // something changed.
    RigidBody& body = *s.body;
    btRigidBody& rb = *s.rb;
    if (force || body.useGravity != s.gravity) {
        s.gravity = body.useGravity;
        if (s.gravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world.getGravity());
        } else {
            // Without this flag addRigidBody would give the body the world's gravity again.
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body would otherwise hang where it is after its gravity changed.
        rb.activate(true);
    }
    // Damping is computed for one step length, so a new step calls for new values even when the
    // drags are unchanged.
    if (force || body.drag != s.drag || body.angularDrag != s.angularDrag || step != s.dampingStep) {
        s.drag = body.drag;
        s.angularDrag = body.angularDrag;
        s.dampingStep = step;
        rb.setDamping(DampingFor(body.drag, step), DampingFor(body.angularDrag, step));
    }
}

// Builds or refreshes the kinematic capsule of a character controller. It is removed and added
// again so that the world sees the new shape and pose together.
void PhysicsWorld::Impl::BuildController(int index) {
    ControllerSlot& s = *controllers[size_t(index)];
    if (s.rb) world.removeRigidBody(s.rb.get());
    s.radius = s.controller->ScaledRadius();
    s.halfLength = s.controller->ScaledHalfLength();
    // Bullet's capsule height is the distance between the cap centres, hence twice the half length
    // without the radius. The capsule stands along y, and the identity rotation below keeps it
    // upright.
    auto shape = std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfLength);
    if (!s.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        s.rb = std::make_unique<btRigidBody>(info);
    } else {
        s.rb->setCollisionShape(shape.get());
    }
    // The earlier shape is freed here, after the body has been pointed at the new one.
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

// Gives null for a collider that belongs to another world or to none. Flush comes first so that
// pending changes are settled before the slot's body index is read; a negative index means no
// body.
RigidBody* PhysicsWorld::AttachedBody(const Collider& collider) {
    if (collider.m_slot.world != this) return nullptr;
    Impl& m = *m_impl;
    m.Flush();
    const ColliderSlot& s = *m.colliders[size_t(collider.m_slot.index)];
    return s.body >= 0 ? m.bodies[size_t(s.body)]->body : nullptr;
}

Vec3 PhysicsWorld::Velocity(const RigidBody& body) {
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    // Before a library body exists, the value stored on the component is returned.
    return s && s->rb ? ToVec(s->rb->getLinearVelocity()) : body.m_velocity;
}

void PhysicsWorld::SetVelocity(RigidBody& body, Vec3 velocity) {
    // Stored in every case, because RebuildBody starts a new body from it. A kinematic body gets
    // no further than this.
    body.m_velocity = velocity;
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    if (!s || !s->rb || s->kinematic) return;
    s->rb->setLinearVelocity(ToBt(velocity));
    s->rb->activate(true);
}

Vec3 PhysicsWorld::AngularVelocity(const RigidBody& body) {
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    return s && s->rb ? ToVec(s->rb->getAngularVelocity()) : body.m_angularVelocity;
}

void PhysicsWorld::SetAngularVelocity(RigidBody& body, Vec3 radiansPerSecond) {
    // Follows SetVelocity: stored first, then passed to a dynamic body, which is woken.
    body.m_angularVelocity = radiansPerSecond;
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    if (!s || !s->rb || s->kinematic) return;
    s->rb->setAngularVelocity(ToBt(radiansPerSecond));
    s->rb->activate(true);
}

Quat PhysicsWorld::InertiaTensorRotation(const RigidBody& body) {
    // RebuildBody writes the computed rotation, so pending rebuilds must run before it is read.
    Flush();
    return body.m_inertiaRotation;
}

void PhysicsWorld::InertiaChanged(RigidBody& body) {
    if (BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr) {
        // Only marks the slot; the rebuild that takes up the change happens later.
        s->dirty = true;
        m_impl->pending = true;
    }
}

Vec3 PhysicsWorld::WorldCenterOfMass(const RigidBody& body) {
    Flush();
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    if (!s || !s->rb) return body.Owner().GetTransform().Position();
    // The library body's origin is the centre of mass, so its position is the answer. A body
    // without one falls back to the object's position.
    return ToVec(s->rb->getCenterOfMassPosition());
}

void PhysicsWorld::AddForce(RigidBody& body, Vec3 force, ForceMode mode) {
    // Pending rebuilds run first, so the force meets the current mass and shape.
    Flush();
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    if (!s || !s->rb || s->kinematic) return;
    btRigidBody& rb = *s->rb;
    const btVector3 f = ToBt(force);
    // The same lower limit as in RebuildBody, so multiplying by it exactly cancels Bullet's
    // division by the mass.
    const btScalar mass = std::max(body.mass, kMinMass);
    // Force and Acceleration gather up until the step; Impulse and VelocityChange alter the
    // velocity at once. With mass 2 and a value of 10, Force accelerates by 5 and Acceleration by
    // 10, while Impulse adds 5 to the velocity and VelocityChange adds 10.
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(const RigidBody& body) {
    BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr;
    // A body without a library object counts as awake, and so does a kinematic one, whose state is
    // DISABLE_DEACTIVATION.
    return s && s->rb && s->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(RigidBody& body) {
    if (BodySlot* s = m_impl ? m_impl->BodyOf(body) : nullptr; s && s->rb) s->rb->activate(true);
}

}  // namespace engine
