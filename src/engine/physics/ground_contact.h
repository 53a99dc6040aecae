#pragma once
// Contacts against solid ground: a triangle mesh marked as the top of the ground (a
// terrain) counts everything under it, down to kGroundDepth, as inside. The library's
// own contacts treat a triangle as a sheet of no thickness: a thin body driven more
// than half its thickness through it in one step is pushed out of the far side and
// falls through. Here each point of a body below the surface is pushed up along the
// surface normal, however deep it went.

#include <vector>

#include "engine/physics/bullet_convert.h"

namespace engine::physics_internal {

/// How far under a ground mesh's surface a body still counts as inside the ground.
constexpr float kGroundDepth = 2.0f;

/// A ground mesh: its bounds reach kGroundDepth below its triangles, so a body that
/// sank under the surface still meets it.
class GroundMeshShape : public btBvhTriangleMeshShape {
public:
    explicit GroundMeshShape(btStridingMeshInterface* mesh) : btBvhTriangleMeshShape(mesh, true) {}
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
};

/// The library's collision set-up with convex bodies against ground meshes handled by
/// the ground contact; every other pair keeps the library's own algorithm.
class CollisionConfiguration : public btDefaultCollisionConfiguration {
public:
    explicit CollisionConfiguration(const btDefaultCollisionConstructionInfo& pools);
    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int proxyType0, int proxyType1) override;

private:
    struct GroundCreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;  // for meshes that are not ground
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };
    GroundCreateFunc m_ground, m_groundSwapped;
};

}  // namespace engine::physics_internal
