#include "engine/render/draw_queue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/lights/light.h"
#include "engine/render/camera.h"
#include "engine/render/light_choice.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// The sort key: variant in the top 10 bits, then 22 bits of texture id, then the mesh id.
uint64_t OrderOf(unsigned variant, const MeshDraw& draw, const Mesh& mesh) {
    static_assert(shaders::kMeshInstanced == 1u << 10, "queued variants fit in 10 bits");
    const Texture* texture = draw.material->mainTexture.Get();
    const uint64_t textureId = texture ? texture->Id() & 0x3fffffu : 0u;
    return (uint64_t{variant} << 54) | (textureId << 32) | (mesh.Id() & 0xffffffffu);
}

// Grows the sphere (center, radius) to hold the other one too.
void EncloseSphere(Vec3& center, float& radius, Vec3 otherCenter, float otherRadius) {
    const float apart = glm::length(otherCenter - center);
    if (apart + otherRadius <= radius) return;
    if (apart + radius <= otherRadius) {
        center = otherCenter;
        radius = otherRadius;
        return;
    }
    const float grown = (apart + radius + otherRadius) * 0.5f;
    center += (otherCenter - center) * ((grown - radius) / apart);
    radius = grown;
}

// Whether two materials draw alike but for their colour, which instanced copies carry
// each on their own.
bool AlikeButColour(const Material& a, const Material& b) {
    if (&a == &b) return true;
    for (size_t layer = 0; layer < a.splatTextures.size(); ++layer)
        if (a.splatTextures[layer].Get() != b.splatTextures[layer].Get()) return false;
    return a.mainTexture.Get() == b.mainTexture.Get() && a.detailTexture.Get() == b.detailTexture.Get() &&
           a.textureScale == b.textureScale && a.textureOffset == b.textureOffset &&
           a.worldTileSize == b.worldTileSize && a.detailScale == b.detailScale && a.unlit == b.unlit;
}

// A hash of what AlikeButColour compares but the main texture (in the sort key already):
// sorted by it, alike materials lie next to each other. Materials that draw otherwise
// and share a hash only interleave, and are still not drawn as one.
uint64_t LookOf(const Material& m) {
    uint64_t hash = 0xcbf29ce484222325u;
    auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 0x100000001b3u; };
    auto bits = [](float value) { return uint64_t{std::bit_cast<uint32_t>(value)}; };
    for (const TextureRef& layer : m.splatTextures) mix(reinterpret_cast<uintptr_t>(layer.Get()));
    mix(reinterpret_cast<uintptr_t>(m.detailTexture.Get()));
    mix(bits(m.textureScale.x) << 32 | bits(m.textureScale.y));
    mix(bits(m.textureOffset.x) << 32 | bits(m.textureOffset.y));
    mix(bits(m.worldTileSize) << 32 | bits(m.detailScale));
    return hash;
}

}  // namespace

Frustum::Frustum(const Mat4& m) {
    // Rows of the view-projection matrix (glm is column-major: m[column][row]).
    auto row = [&m](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& plane : planes) {
        const float length = glm::length(Vec3(plane));
        if (length > 0.0f) plane /= length;
    }
}

bool Frustum::Touches(const Vec3& center, float radius) const {
    for (const Vec4& plane : planes)
        if (glm::dot(Vec3(plane), center) + plane.w < -radius) return false;
    return true;
}

unsigned MeshVariantOf(const Material& material, bool pointLights, bool fog, unsigned channels) {
    unsigned variant = 0;
    if (material.IsSplatted()) {
        variant |= shaders::kMeshSplat;
        // A part that shows no layer at all (black weights) keeps all three.
        const unsigned layers = (channels & 7u) ? channels & 7u : 7u;
        variant |= layers * shaders::kMeshLayer0;
    } else if (material.mainTexture) {
        variant |= shaders::kMeshTextured;
    }
    if (material.detailTexture) variant |= shaders::kMeshDetail;
    if (!material.unlit) variant |= shaders::kMeshLit | (pointLights ? shaders::kMeshPointLights : 0u);
    if (fog) variant |= shaders::kMeshFog;
    return variant;
}

void DrawQueue::Cull(const RenderScene& scene, const Camera& camera, const Mat4& viewProjection, const Vec3& eye,
                     bool fog) {
    m_frustum = engine::Frustum(viewProjection);
    const engine::Frustum& frustum = m_frustum;
    m_opaque.clear();
    m_blended.clear();
    m_lights.clear();
    for (const RenderScene::LocalLight& local : scene.LocalLights())
        if (frustum.Touches(local.position, std::max(local.light->range, 0.0f))) m_lights.push_back(local);
    LimitTransientLights(m_lights, eye, kTransientLightBudget, m_byDistance);

    for (const MeshDraw& draw : scene.Meshes()) {
        if (!camera.SeesLayer(draw.layer) || !frustum.Touches(draw.center, draw.radius)) continue;
        const Vec3 offset = draw.center - eye;
        const float distance = glm::dot(offset, offset);
        if (const float reach = draw.material->drawDistance + draw.radius;
            draw.material->drawDistance > 0.0f && distance > reach * reach)
            continue;
        if (const float pixels = draw.radius * m_pixelScale;
            m_pixelScale > 0.0f && pixels * pixels < kSmallestPixels * kSmallestPixels * distance)
            continue;  // less than a pixel or so on screen
        const std::shared_ptr<const Mesh>& mesh = draw.filter->SharedMesh();
        const std::vector<Mesh::Part>& parts = mesh->Parts();
        if (parts.size() == 1) {
            const std::shared_ptr<const Mesh>& level = LevelFor(draw, distance);
            Queue(draw, level, level->Parts()[0], draw.center, draw.radius, distance, fog);
            continue;
        }
        for (const Mesh::Part& part : parts) {
            const Vec3 center = Vec3(draw.model * Vec4(part.bounds.Center(), 1.0f));
            const float radius = glm::length(part.bounds.Extents()) * draw.scale;
            if (!frustum.Touches(center, radius)) continue;
            const Vec3 toPart = center - eye;
            Queue(draw, mesh, part, center, radius, glm::dot(toPart, toPart), fog);
        }
    }
}

const std::shared_ptr<const Mesh>& DrawQueue::LevelFor(const MeshDraw& draw, float distance) const {
    const std::shared_ptr<const Mesh>& mesh = draw.filter->SharedMesh();
    if (m_pixelScale <= 0.0f || mesh->CoarserLevels().empty()) return mesh;
    const float pixels = draw.radius * m_pixelScale / std::sqrt(std::max(distance, 1e-6f));
    const std::shared_ptr<const Mesh>* coarser = mesh->CoarserFor(pixels);
    return coarser ? *coarser : mesh;
}

void DrawQueue::Queue(const MeshDraw& draw, const std::shared_ptr<const Mesh>& mesh, const Mesh::Part& part,
                      Vec3 center, float radius, float distance, bool fog) {
    const MeshBounds box = WorldBox(draw.model, part.bounds);
    const uint64_t lamps = LampsOnBox(box);
    const bool lit = lamps != 0;
    unsigned variant = MeshVariantOf(*draw.material, lit, fog, part.channels);
    if (variant & shaders::kMeshLit)
        variant |= LightingBits(radius, distance, part.section.indexCount / 3, part.spacing * draw.scale);
    std::vector<QueuedMesh>& list = draw.material->IsTransparent() ? m_blended : m_opaque;
    if (!list.empty()) {
        // The next run of the same mesh, drawn alike: one draw call for both.
        QueuedMesh& last = list.back();
        if (last.draw == &draw && last.mesh == &mesh && last.variant == variant &&
            last.section.firstIndex + last.section.indexCount == part.section.firstIndex &&
            MayShareLamps(variant, last.lamps, lamps)) {
            last.section.indexCount += part.section.indexCount;
            last.key = std::min(last.key, distance);
            EncloseSphere(last.center, last.radius, center, radius);
            last.box = {glm::min(last.box.min, box.min), glm::max(last.box.max, box.max)};
            last.lamps |= lamps;
            return;
        }
    }
    const uint64_t order = OrderOf(variant, draw, *mesh);
    list.push_back({&draw, &mesh, distance, order, LookOf(*draw.material), variant, part.section, center, radius, box,
                    1, lamps});
}

uint64_t DrawQueue::LampsOnBox(const MeshBounds& box) const {
    uint64_t lamps = 0;
    for (size_t i = 0; i < m_lights.size(); ++i) {
        if (!LightTouchesBox(m_lights[i].position, m_lights[i].light->range, box)) continue;
        if (i >= 64) return kAllLamps;
        lamps |= uint64_t{1} << i;
    }
    return lamps;
}

unsigned DrawQueue::LightingBits(float radius, float distance, uint32_t triangles, float spacing) const {
    // Lit at its vertices, the pixels between blending those, where that cannot show:
    // a surface small in the world or on screen, or one finely cut (ground), whose
    // vertices lie closer than a lamp's pool is wide and whose normals turn little from
    // one vertex to the next (a flat face has one normal: the sun lights it alike either
    // way). Coarse large surfaces (walls, containers: a few big triangles) show the round
    // shape of each pool per pixel.
    const float pixels = radius * m_pixelScale;
    const bool smallOnScreen =
        m_pixelScale > 0.0f && pixels * pixels < kVertexLitPixels * kVertexLitPixels * distance;
    return smallOnScreen || AlwaysLitPerVertex(radius, triangles, spacing) ? shaders::kMeshVertexLights : 0u;
}

bool DrawQueue::AlwaysLitPerVertex(float radius, uint32_t triangles) {
    // About the distance between neighbouring vertices of a surface spread over the sphere.
    const bool fine = triangles >= kFineTriangles &&
                      2.0f * radius <= kFineSpacing * std::sqrt(static_cast<float>(triangles) * 0.5f);
    return radius <= kVertexLitRadius || fine;
}

bool DrawQueue::AlwaysLitPerVertex(float radius, uint32_t triangles, float spacing) {
    // The count over the sphere misjudges parts whose triangles lie scattered over their
    // bounds (ground cells of one layer among others); their measured spacing does not.
    return AlwaysLitPerVertex(radius, triangles) || spacing <= kFineSpacing;
}

bool DrawQueue::MayShareLamps(unsigned variant, uint64_t lamps, uint64_t otherLamps) {
    if (lamps == kAllLamps || otherLamps == kAllLamps) return false;
    const uint64_t both = lamps | otherLamps;
    if (std::popcount(both) > RenderScene::kMaxPointLights) return false;
    return lamps == otherLamps || (variant & shaders::kMeshVertexLights);
}

void DrawQueue::LightsOn(const QueuedMesh& queued, std::vector<const RenderScene::LocalLight*>& out) const {
    if (queued.lamps == kAllLamps || std::popcount(queued.lamps) > RenderScene::kMaxPointLights) {
        LightsOnBox(m_lights, queued.box, m_byDistance, out);
        return;
    }
    out.clear();
    for (uint64_t rest = queued.lamps; rest != 0; rest &= rest - 1)
        out.push_back(&m_lights[static_cast<size_t>(std::countr_zero(rest))]);
}

void DrawQueue::Sort() {
    // Copies of materials alike lit by the same lamps sit together, so they can be drawn as one.
    std::sort(m_opaque.begin(), m_opaque.end(), [](const QueuedMesh& a, const QueuedMesh& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.look != b.look) return a.look < b.look;
        return a.lamps < b.lamps || (a.lamps == b.lamps && a.key < b.key);
    });
    std::sort(m_blended.begin(), m_blended.end(), [](const QueuedMesh& a, const QueuedMesh& b) { return a.key > b.key; });
    MarkCopies(m_opaque);
    MarkCopies(m_blended);
}

void DrawQueue::MarkCopies(std::vector<QueuedMesh>& list) {
    auto instanceable = [](const QueuedMesh& queued) {
        return queued.lamps != kAllLamps && std::popcount(queued.lamps) <= RenderScene::kMaxPointLights &&
               queued.section.firstIndex == 0 && queued.section.indexCount == (*queued.mesh)->IndexCount();
    };
    for (size_t first = 0; first < list.size();) {
        QueuedMesh& head = list[first];
        size_t end = first + 1;
        if (instanceable(head))
            while (end < list.size() && list[end].order == head.order && instanceable(list[end]) &&
                   MayShareLamps(head.variant, head.lamps, list[end].lamps) &&
                   AlikeButColour(*list[end].draw->material, *head.draw->material)) {
                head.lamps |= list[end].lamps;
                list[end++].copies = 0;
            }
        head.copies = static_cast<uint32_t>(end - first);
        first = end;
    }
}

}  // namespace engine
