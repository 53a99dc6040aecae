#pragma once
// Colliders give an object a shape for the physics world: a box, a sphere, a capsule or
// a triangle mesh, centred at `center` in the object's space and scaled with its
// transform. A collider belongs to the rigid body on its object or nearest ancestor; with
// none it is static (it still follows its transform when game code moves it). Trigger
// colliders report overlaps and push nothing. The object's layer filters queries.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/types.h"
#include "engine/physics/bounds.h"
#include "engine/physics/physics_slot.h"
#include "engine/scene/component.h"

namespace engine {

class RigidBody;

enum class ColliderShape : int32_t { Box, Sphere, Capsule, Mesh };

/// A collider's shape at the scale of its transform, in the shape's own frame.
struct ColliderDims {
    ColliderShape shape = ColliderShape::Box;
    Vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;     // sphere, capsule
    float halfLength = 0.0f; // capsule: half the distance between the centres of its caps
    int axis = 1;            // capsule: 0 x, 1 y, 2 z
    Vec3 scale{1.0f};        // mesh: applied to the vertices
    size_t vertexCount = 0;  // mesh
    size_t indexCount = 0;   // mesh
    uint64_t meshVersion = 0;
    bool solidBelow = false; // mesh: the top of solid ground
    bool operator==(const ColliderDims&) const = default;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};

    /// The active rigid body on this object or its nearest ancestor, or nullptr (static).
    RigidBody* AttachedRigidBody() const;
    /// Appends the shape's surface as world-space triangles (indices refer to `vertices`,
    /// offset by what it held before). Faces wind so that (b - a) x (c - a) points out.
    virtual void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
    Bounds WorldBounds() const;

    virtual ColliderShape Shape() const = 0;
    /// The shape at the given scale (the world uses the transform's lossy scale).
    virtual ColliderDims Dims(const Vec3& scale) const = 0;
    ColliderDims WorldDims() const;
    /// World position of the shape's centre, and its rotation.
    Vec3 WorldCenter() const;
    Quat WorldRotation() const;

protected:
    void OnActivate() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsSlot m_slot;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
    ColliderShape Shape() const override { return ColliderShape::Box; }
    ColliderDims Dims(const Vec3& scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    ColliderDims Dims(const Vec3& scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    /// End to end, caps included.
    float height = 2.0f;
    /// 0 x, 1 y, 2 z; anything else is read as y (with a warning when it activates).
    int direction = 1;
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    ColliderDims Dims(const Vec3& scale) const override;

protected:
    void OnActivate() override;
};

/// A triangle mesh in the object's space (offset by `center`). Static, it collides as the
/// exact mesh (from both sides); on a rigid body it collides as the convex hull of its
/// vertices, with a warning. Faulty data (indices out of range or not in threes, vertices
/// not finite) is refused with an error naming the object, and the collider then has no
/// shape. The mesh is either its own (the vectors, which a scene file fills and code may
/// edit) or shared lists that never change (SetSharedMesh), which several colliders may
/// hold and the physics world reads in place instead of keeping a copy.
class MeshCollider : public Collider {
public:
    using SharedVertices = std::shared_ptr<const std::vector<Vec3>>;
    using SharedIndices = std::shared_ptr<const std::vector<int>>;

    std::vector<Vec3> vertices;
    std::vector<int> indices;
    /// The mesh is the top of solid ground, such as a terrain's surface: bodies are pushed
    /// up out of whatever lies under it, however deep one step has taken them, where an
    /// open mesh only holds what stays within half its thickness of the triangles.
    bool solidBelow = false;

    /// Replaces the mesh. Edits made directly to the vectors are noticed only when
    /// their sizes change; call this (or MarkMeshChanged) otherwise.
    void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);
    /// Replaces the mesh with shared lists (a null one reads as empty); the vectors
    /// above are emptied, and filling them again (SetMesh) lets the shared lists go.
    void SetSharedMesh(SharedVertices sharedVertices, SharedIndices sharedIndices);
    void MarkMeshChanged() { ++m_version; }
    /// The mesh in use: the shared lists when set, otherwise the vectors.
    const std::vector<Vec3>& MeshVertices() const { return m_sharedVertices ? *m_sharedVertices : vertices; }
    const std::vector<int>& MeshIndices() const { return m_sharedIndices ? *m_sharedIndices : indices; }
    /// The shared lists, null when the mesh is the collider's own.
    const SharedVertices& SharedMeshVertices() const { return m_sharedVertices; }
    const SharedIndices& SharedMeshIndices() const { return m_sharedIndices; }
    /// Empty when the data is usable; otherwise what is wrong with it.
    std::string Validate() const;

    void AppendTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const override;
    ColliderShape Shape() const override { return ColliderShape::Mesh; }
    ColliderDims Dims(const Vec3& scale) const override;

private:
    uint64_t m_version = 0;
    SharedVertices m_sharedVertices;
    SharedIndices m_sharedIndices;
};

}  // namespace engine
