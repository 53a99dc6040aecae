#pragma once
// The meshes one camera draws in a frame, in the order they are drawn. Culling keeps
// what the camera's layer mask sees, whose bounding sphere touches its frustum and that
// lies within its material's draw distance, and picks each mesh's shader variant (the
// features its material uses, the point-light loop only where a lamp reaches it).
// Sorting groups opaque meshes by variant, texture and mesh, so the renderer changes
// state as seldom as it can, nearest first within a group so the depth test rejects
// hidden pixels before they are shaded; blended meshes go farthest first. The lists
// keep their storage from frame to frame; entries point into the RenderScene and are
// valid as long as its gathering is.

#include <cstdint>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/render_scene.h"

namespace engine {

class Camera;
class Material;

struct QueuedMesh {
    const MeshDraw* draw;
    float key;       // squared distance from the eye
    uint64_t order;  // shader variant, texture and mesh (opaque meshes)
    unsigned variant;
};

/// The mesh shader variant (shaders::MeshFeature bits) a material is drawn with.
unsigned MeshVariantOf(const Material& material, bool pointLights, bool fog);

class DrawQueue {
public:
    /// Replaces the lists with `scene`'s meshes that the camera at `eye` with this
    /// view-projection would draw.
    void Cull(const RenderScene& scene, const Camera& camera, const Mat4& viewProjection, const Vec3& eye, bool fog);
    void Sort();

    const std::vector<QueuedMesh>& Opaque() const { return m_opaque; }
    const std::vector<QueuedMesh>& Blended() const { return m_blended; }
    bool Empty() const { return m_opaque.empty() && m_blended.empty(); }

private:
    std::vector<QueuedMesh> m_opaque, m_blended;
};

}  // namespace engine
