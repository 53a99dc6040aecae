// Collision shapes from collider settings: boxes, spheres, capsules, meshes (exact when
// static, a convex hull on a body) and where a body's members sit in its frame.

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

// Shared vertices are read in place as three packed scalars each.
static_assert(sizeof(btScalar) == sizeof(float) && sizeof(Vec3) == 3 * sizeof(float));

namespace {

// Scaling the three rotation columns gives translation times rotation times scale, so a child
// point is scaled first, then turned, then moved. With scale 2, no rotation and position (1,0,0),
// the point (1,0,0) lands at (3,0,0).
Mat4 LocalMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.LocalRotation());
    m[0] *= t.LocalScale().x;
    m[1] *= t.LocalScale().y;
    m[2] *= t.LocalScale().z;
    m[3] = Vec4(t.LocalPosition(), 1.0f);
    return m;
}

}  // namespace

// Unites the boxes of the children, each taken in its own final pose. The base class turns one
// local box around all children instead, and that box grows loose under rotation. The price is a
// walk over every child per call.
void FittedCompound::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    const int children = getNumChildShapes();
    if (children == 0) {
        btCompoundShape::getAabb(t, aabbMin, aabbMax);
        return;
    }
    // The first child must write both corners, because setMin and setMax below compare with what
    // is already there.
    getChildShape(0)->getAabb(t * getChildTransform(0), aabbMin, aabbMax);
    for (int i = 1; i < children; ++i) {
        btVector3 min, max;
        getChildShape(i)->getAabb(t * getChildTransform(i), min, max);
        aabbMin.setMin(min);
        aabbMax.setMax(max);
    }
}

// Works from the scaled dimensions except for a mesh, where the bounding box stands in and so
// overstates the volume of most meshes. A box with half extents (1, 0.5, 2) gives 8.
float physics_internal::ShapeVolume(const ColliderDims& dims, const btCollisionShape& shape) {
    constexpr float kPi = 3.14159265f;
    switch (dims.shape) {
        case ColliderShape::Box: return 8.0f * dims.halfExtents.x * dims.halfExtents.y * dims.halfExtents.z;
        case ColliderShape::Sphere: return 4.0f / 3.0f * kPi * dims.radius * dims.radius * dims.radius;
        case ColliderShape::Capsule:
            // A cylinder plus the two half spheres at its ends: radius 0.5 and halfLength 0.5 give
            // about 1.31.
            return kPi * dims.radius * dims.radius * (2.0f * dims.halfLength + 4.0f / 3.0f * dims.radius);
        case ColliderShape::Mesh: {
            btVector3 min, max;
            // The box of a hull is widened by its collision margin, so even a flat mesh yields a
            // volume above zero.
            shape.getAabb(btTransform::getIdentity(), min, max);
            const btVector3 size = max - min;
            return size.x() * size.y() * size.z();
        }
    }
    return 0.0f;
}

// Reads s.dims, which must already hold the scaled sizes; Place fills them just before. Only the
// mesh case can fail, and callers then find a null shape. A trigger on a body also arrives with
// onBody set, so its mesh becomes a hull too.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(ColliderSlot& s, bool onBody) {
    const Collider& c = *s.collider;
    const ColliderDims& d = s.dims;
    switch (d.shape) {
        case ColliderShape::Box: {
            const btVector3 half = ToBt(glm::max(d.halfExtents, Vec3(1e-4f)));
            // With a smallest half extent of 0.05 the margin becomes 0.01; from 0.2 upwards it
            // stays at 0.04.
            auto box = std::make_unique<btBoxShape>(half);
            // The margin lies inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(btScalar(0.04), half[half.minAxis()] * btScalar(0.2)));
            return box;
        }
        case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
        case ColliderShape::Capsule: {
            const float r = std::max(d.radius, 1e-4f);
            // The library wants the distance between the two end sphere centers, not the full
            // height: radius 0.5 and halfLength 0.5 pass 1 for a capsule 2 tall.
            const float h = 2.0f * d.halfLength;
            if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ColliderShape::Mesh: return BuildMesh(s, static_cast<const MeshCollider&>(c), onBody);
    }
    return nullptr;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildMesh(ColliderSlot& s, const MeshCollider& mesh, bool onBody) {
    if (const std::string fault = mesh.Validate(); !fault.empty()) {
        Log::Error("MeshCollider on '" + mesh.Owner().name + "': " + fault + "; the collider has no shape");
        return nullptr;
    }
    const std::vector<Vec3>& vertices = mesh.MeshVertices();
    // A mesh without triangles gets no shape and no error, on a body as well, although a hull
    // would need only the vertices.
    if (mesh.MeshIndices().empty()) return nullptr;
    const Vec3 scale = s.dims.scale;
    if (onBody) {
        // The flag lives in the slot, so a rebuild after a change of scale does not repeat the
        // warning.
        if (!s.hullWarned) {
            s.hullWarned = true;
            Log::Warning("MeshCollider on '" + mesh.Owner().name +
                         "' belongs to a rigid body: it collides as the convex hull of its vertices");
        }
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds until all points are in; recalcLocalAabb then computes
        // them once.
        for (const Vec3& v : vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    auto storage = std::make_unique<MeshStorage>();
    // Shared lists never change: the library reads them where they are (the vertices
    // when unscaled) instead of holding a second copy of the whole mesh.
    const btScalar* points = nullptr;
    if (mesh.SharedMeshVertices() && scale == Vec3(1.0f)) {
        storage->sharedVertices = mesh.SharedMeshVertices();
        points = &storage->sharedVertices->front().x;
    } else {
        storage->vertices.reserve(vertices.size() * 3);
        for (const Vec3& v : vertices) {
            const Vec3 p = v * scale;
            storage->vertices.insert(storage->vertices.end(), {p.x, p.y, p.z});
        }
        // Taken only after the last insert, since a growing vector would move its buffer.
        points = storage->vertices.data();
    }
    // Three corners make a triangle: 36 indices become 12 triangles, with 12 bytes from one to the
    // next.
    const int* corners = nullptr;
    size_t cornerCount = 0;
    if (mesh.SharedMeshIndices()) {
        storage->sharedIndices = mesh.SharedMeshIndices();
        corners = storage->sharedIndices->data();
        cornerCount = storage->sharedIndices->size();
    } else {
        // A copy, so later edits of the component's list cannot change triangles under the
        // finished tree.
        storage->indices = mesh.indices;
        corners = storage->indices.data();
        cornerCount = storage->indices.size();
    }
    // The library's index array takes writable pointers; it only reads them.
    storage->array = std::make_unique<btTriangleIndexVertexArray>(
        int(cornerCount / 3), const_cast<int*>(corners), int(3 * sizeof(int)), int(vertices.size()),
        const_cast<btScalar*>(points), int(3 * sizeof(btScalar)));
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    if (mesh.solidBelow)
        shape = std::make_unique<GroundMeshShape>(storage->array.get());
    else
        shape = std::make_unique<btBvhTriangleMeshShape>(storage->array.get(), true);
    // The shape keeps a plain pointer to the array inside the storage, so the slot must own the
    // storage for as long as the shape lives. Moving the owner leaves the addresses unchanged.
    s.mesh = std::move(storage);
    return shape;
}

// Pose of a body member in the body object's frame, from the local transforms between
// them (independent of where the body is, so it compares equal step after step).
btTransform PhysicsWorld::Impl::RelativePose(const Collider& c, const SceneObject& bodyObject) {
    const Vec3 bodyScale = bodyObject.GetTransform().LossyScale();
    const SceneObject& owner = c.Owner();
    if (&owner == &bodyObject) return btTransform(btQuaternion::getIdentity(), ToBt(bodyScale * c.center));
    Mat4 m(1.0f);
    Quat r = kQuatIdentity;
    // Climbs from the owner and puts each parent's transform in front, stopping before the body
    // object, whose scale is applied afterwards. Rotation is gathered separately because m also
    // carries scale.
    for (const SceneObject* o = &owner; o && o != &bodyObject; o = o->Parent()) {
        m = LocalMatrix(o->GetTransform()) * m;
        r = o->GetTransform().LocalRotation() * r;
    }
    // A child at local (1,0,0) with a zero center under a body scaled by 2 sits at (2,0,0).
    const Vec3 position = bodyScale * Vec3(m * Vec4(c.center, 1.0f));
    return btTransform(ToBt(glm::normalize(r)), ToBt(position));
}

}  // namespace engine
