#include "engine/render/draw_queue.h"

#include <algorithm>
#include <array>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

struct Frustum {
    std::array<Vec4, 6> planes;

    explicit Frustum(const Mat4& m) {
        // Rows of the view-projection matrix (glm is column-major: m[column][row]).
        auto row = [&m](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
        planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
        for (Vec4& plane : planes) {
            const float length = glm::length(Vec3(plane));
            if (length > 0.0f) plane /= length;
        }
    }
    bool Touches(const Vec3& center, float radius) const {
        for (const Vec4& plane : planes)
            if (glm::dot(Vec3(plane), center) + plane.w < -radius) return false;
        return true;
    }
};

// The sort key: variant in the top 6 bits, then 26 bits of texture id, then the mesh id.
uint64_t OrderOf(unsigned variant, const MeshDraw& draw) {
    const Texture* texture = draw.material->mainTexture.Get();
    const uint64_t textureId = texture ? texture->Id() & 0x3ffffffu : 0u;
    return (uint64_t{variant} << 58) | (textureId << 32) | (draw.filter->SharedMesh()->Id() & 0xffffffffu);
}

}  // namespace

unsigned MeshVariantOf(const Material& material, bool pointLights, bool fog) {
    unsigned variant = 0;
    if (material.IsSplatted()) variant |= shaders::kMeshSplat;
    else if (material.mainTexture) variant |= shaders::kMeshTextured;
    if (material.detailTexture) variant |= shaders::kMeshDetail;
    if (!material.unlit) variant |= shaders::kMeshLit | (pointLights ? shaders::kMeshPointLights : 0u);
    if (fog) variant |= shaders::kMeshFog;
    return variant;
}

void DrawQueue::Cull(const RenderScene& scene, const Camera& camera, const Mat4& viewProjection, const Vec3& eye,
                     bool fog) {
    const Frustum frustum(viewProjection);
    m_opaque.clear();
    m_blended.clear();
    for (const MeshDraw& draw : scene.Meshes()) {
        if (!camera.SeesLayer(draw.layer) || !frustum.Touches(draw.center, draw.radius)) continue;
        const Vec3 offset = draw.center - eye;
        const float distance = glm::dot(offset, offset);
        if (const float reach = draw.material->drawDistance + draw.radius;
            draw.material->drawDistance > 0.0f && distance > reach * reach)
            continue;
        const unsigned variant = MeshVariantOf(*draw.material, scene.AnyLightReaches(draw.center, draw.radius), fog);
        if (draw.material->IsTransparent()) m_blended.push_back({&draw, distance, 0, variant});
        else m_opaque.push_back({&draw, distance, OrderOf(variant, draw), variant});
    }
}

void DrawQueue::Sort() {
    std::sort(m_opaque.begin(), m_opaque.end(), [](const QueuedMesh& a, const QueuedMesh& b) {
        return a.order < b.order || (a.order == b.order && a.key < b.key);
    });
    std::sort(m_blended.begin(), m_blended.end(), [](const QueuedMesh& a, const QueuedMesh& b) { return a.key > b.key; });
}

}  // namespace engine
