#include "engine/physics/ground_contact.h"

#include <algorithm>
#include <cmath>
#include <new>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#pragma GCC diagnostic pop

namespace engine::physics_internal {

namespace {

/// A point of the body to keep above the ground, in the ground's frame: a corner of a
/// polyhedron, or the centre of a round part of `radius`; a negative radius stands for
/// the body's lowest point towards the surface, found per triangle.
struct Probe {
    btVector3 point;
    btScalar radius;
};

/// What a probe found under it: the nearest surface, the height above it (negative
/// below) of the body's lowest point there, that point and the surface's upward normal.
struct Reading {
    bool found = false;
    btScalar height = 0;
    btVector3 onBody{0, 0, 0};
    btVector3 normal{0, 1, 0};
};

// The body's probes in the ground's frame (`toGround`: body frame to ground frame).
void GatherProbes(const btConvexShape& shape, const btTransform& toGround, std::vector<Probe>& probes) {
    probes.clear();
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            probes.push_back({toGround.getOrigin(), static_cast<const btSphereShape&>(shape).getRadius()});
            return;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 axis(0, 0, 0);
            axis[capsule.getUpAxis()] = capsule.getHalfHeight();
            probes.push_back({toGround * axis, capsule.getRadius()});
            probes.push_back({toGround * -axis, capsule.getRadius()});
            return;
        }
        default: break;
    }
    if (shape.isPolyhedral()) {
        const auto& polyhedron = static_cast<const btPolyhedralConvexShape&>(shape);
        // A box's corners lie on its surface; a hull's surface is its margin beyond them.
        const btScalar radius = shape.getShapeType() == BOX_SHAPE_PROXYTYPE ? 0 : shape.getMargin();
        for (int i = 0; i < polyhedron.getNumVertices(); ++i) {
            btVector3 corner;
            polyhedron.getVertex(i, corner);
            probes.push_back({toGround * corner, radius});
        }
        return;
    }
    probes.push_back({toGround.getOrigin(), -1});
}

// Reads each probe against the triangles under it.
class SurfaceReader : public btTriangleCallback {
public:
    SurfaceReader(const btConvexShape& shape, const btTransform& toGround, const std::vector<Probe>& probes,
                  std::vector<Reading>& readings)
        : m_shape(shape), m_toGround(toGround), m_probes(probes), m_readings(readings) {
        m_readings.assign(probes.size(), Reading{});
    }

    void processTriangle(btVector3* triangle, int, int) override {
        const btVector3& a = triangle[0];
        btVector3 normal = (triangle[1] - a).cross(triangle[2] - a);
        const btScalar length = normal.length();
        if (!(length > btScalar(1e-9))) return;
        normal /= length;
        if (normal.y() < 0) normal = -normal;
        if (normal.y() < btScalar(1e-3)) return;  // a wall of the mesh holds up nothing
        for (size_t i = 0; i < m_probes.size(); ++i) {
            const Probe& probe = m_probes[i];
            if (!Covers(triangle, probe.point)) continue;
            const btVector3 onBody = probe.radius >= 0 ? probe.point - normal * probe.radius : Lowest(normal);
            const btScalar height = normal.dot(onBody - a);
            Reading& reading = m_readings[i];
            // Where two triangles cover a probe (their shared edge), the nearer surface counts.
            if (height < -kGroundDepth || (reading.found && std::abs(height) >= std::abs(reading.height))) continue;
            reading = {true, height, onBody, normal};
        }
    }

private:
    // Whether the triangle lies under (or over) the point, seen from above.
    static bool Covers(const btVector3* t, const btVector3& p) {
        const btScalar epsilon = btScalar(1e-5);
        const auto side = [&](const btVector3& u, const btVector3& v) {
            return (v.x() - u.x()) * (p.z() - u.z()) - (v.z() - u.z()) * (p.x() - u.x());
        };
        const btScalar d0 = side(t[0], t[1]), d1 = side(t[1], t[2]), d2 = side(t[2], t[0]);
        return (d0 >= -epsilon && d1 >= -epsilon && d2 >= -epsilon) || (d0 <= epsilon && d1 <= epsilon && d2 <= epsilon);
    }

    // The body's farthest point against the normal, in the ground's frame.
    btVector3 Lowest(const btVector3& normal) const {
        const btVector3 down = m_toGround.getBasis().transpose() * -normal;
        return m_toGround * m_shape.localGetSupportingVertex(down);
    }

    const btConvexShape& m_shape;
    const btTransform& m_toGround;
    const std::vector<Probe>& m_probes;
    std::vector<Reading>& m_readings;
};

// A convex shape against a ground mesh: one contact for each probe within the contact
// distance of the surface or under it.
class GroundContactAlgorithm : public btActivatingCollisionAlgorithm {
public:
    GroundContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                           const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_swapped(swapped) {
        const btCollisionObjectWrapper* convex = swapped ? body1 : body0;
        const btCollisionObjectWrapper* ground = swapped ? body0 : body1;
        m_manifold = m_dispatcher->getNewManifold(convex->getCollisionObject(), ground->getCollisionObject());
    }

    ~GroundContactAlgorithm() override { m_dispatcher->releaseManifold(m_manifold); }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        const btCollisionObjectWrapper* convex = m_swapped ? body1 : body0;
        const btCollisionObjectWrapper* ground = m_swapped ? body0 : body1;
        const auto& shape = static_cast<const btConvexShape&>(*convex->getCollisionShape());
        const auto& mesh = static_cast<const btConcaveShape&>(*ground->getCollisionShape());
        result->setPersistentManifold(m_manifold);
        const btTransform& groundPose = ground->getWorldTransform();
        const btTransform toGround = groundPose.inverse() * convex->getWorldTransform();
        const btScalar reach = m_manifold->getContactBreakingThreshold();

        GatherProbes(shape, toGround, m_probes);
        btVector3 min, max;
        shape.getAabb(toGround, min, max);
        // Surfaces from just under the body to kGroundDepth over its top.
        min.setY(min.y() - reach);
        max.setY(max.y() + kGroundDepth);
        SurfaceReader reader(shape, toGround, m_probes, m_readings);
        mesh.processAllTriangles(&reader, min, max);

        for (size_t i = 0; i < m_probes.size(); ++i) {
            const Reading& reading = m_readings[i];
            if (!reading.found || reading.height >= reach) continue;
            const btVector3 normal = groundPose.getBasis() * reading.normal;
            const btVector3 onGround = groundPose * (reading.onBody - reading.normal * reading.height);
            result->addContactPoint(normal, onGround, reading.height);
        }
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_manifold) manifolds.push_back(m_manifold);
    }

private:
    btPersistentManifold* m_manifold = nullptr;
    bool m_swapped;
    // Kept between steps so a settled pair allocates nothing.
    std::vector<Probe> m_probes;
    std::vector<Reading> m_readings;
};

// The dispatcher's pool holds algorithms up to the size of the library's largest.
static_assert(sizeof(GroundContactAlgorithm) <= sizeof(btConvexConcaveCollisionAlgorithm));

}  // namespace

void GroundMeshShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    btVector3 localMin = getLocalAabbMin();
    localMin.setY(localMin.y() - kGroundDepth);
    btTransformAabb(localMin, getLocalAabbMax(), getMargin(), t, aabbMin, aabbMax);
}

CollisionConfiguration::CollisionConfiguration(const btDefaultCollisionConstructionInfo& pools)
    : btDefaultCollisionConfiguration(pools) {
    m_ground.fallback = btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE,
                                                                                         TRIANGLE_MESH_SHAPE_PROXYTYPE);
    m_groundSwapped.fallback = btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(
        TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    m_groundSwapped.m_swapped = true;
}

btCollisionAlgorithmCreateFunc* CollisionConfiguration::getCollisionAlgorithmCreateFunc(int proxyType0, int proxyType1) {
    if (btBroadphaseProxy::isConvex(proxyType0) && proxyType1 == TRIANGLE_MESH_SHAPE_PROXYTYPE) return &m_ground;
    if (proxyType0 == TRIANGLE_MESH_SHAPE_PROXYTYPE && btBroadphaseProxy::isConvex(proxyType1)) return &m_groundSwapped;
    return btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(proxyType0, proxyType1);
}

btCollisionAlgorithm* CollisionConfiguration::GroundCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    const btCollisionObjectWrapper* mesh = m_swapped ? body0 : body1;
    if (!dynamic_cast<const GroundMeshShape*>(mesh->getCollisionShape()))
        return fallback->CreateCollisionAlgorithm(info, body0, body1);
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(GroundContactAlgorithm));
    return new (memory) GroundContactAlgorithm(info, body0, body1, m_swapped);
}

}  // namespace engine::physics_internal
