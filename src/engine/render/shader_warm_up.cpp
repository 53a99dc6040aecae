#include "engine/render/shader_warm_up.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/render/draw_queue.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shaders.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

float LargestAxis(Vec3 scale) { return std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}); }

// The fewest triangles the mesh is drawn with: its coarsest level, when it has levels.
uint32_t FewestTriangles(const Mesh& mesh) {
    uint32_t fewest = static_cast<uint32_t>(mesh.TriangleCount());
    for (const Mesh::Coarser& level : mesh.CoarserLevels())
        fewest = std::min(fewest, static_cast<uint32_t>(level.mesh->TriangleCount()));
    return fewest;
}

// What the driver compiles a mesh draw for, besides the program: blending and the
// textures the variant samples.
using DrawKey = std::tuple<unsigned, bool, const Texture*, const Texture*, const Texture*, const Texture*,
                           const Texture*>;

DrawKey KeyOf(const WarmUpMesh& draw) {
    const Material& m = *draw.material;
    const bool textured = draw.variant & shaders::kMeshTextured && !(draw.variant & shaders::kMeshSplat);
    const bool splat = draw.variant & shaders::kMeshSplat;
    return {draw.variant,
            draw.blended,
            textured ? m.mainTexture.Get() : nullptr,
            draw.variant & shaders::kMeshDetail ? m.detailTexture.Get() : nullptr,
            splat ? m.splatTextures[0].Get() : nullptr,
            splat ? m.splatTextures[1].Get() : nullptr,
            splat ? m.splatTextures[2].Get() : nullptr};
}

}  // namespace

void ShaderWarmUp::AddTree(const SceneObject& root, bool isTemplate) {
    AddObject(root, isTemplate);
    for (const auto& child : root.Children()) AddTree(*child, isTemplate);
}

void ShaderWarmUp::AddObject(const SceneObject& object, bool isTemplate) {
    for (int i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        if (component.IsPendingDestroy()) continue;
        if (const auto* light = dynamic_cast<const Light*>(&component)) {
            if (light->type != LightType::Directional) m_lamps = true;
        } else if (const auto* renderer = dynamic_cast<const MeshRenderer*>(&component)) {
            const MeshFilter* filter = object.GetComponent<MeshFilter>();
            if (!filter || !filter->SharedMesh() || filter->SharedMesh()->TriangleCount() == 0) continue;
            m_surfaces.push_back({renderer->SharedMaterial(), filter->SharedMesh(),
                                  LargestAxis(object.GetTransform().LossyScale()), isTemplate});
        } else if (dynamic_cast<const ParticleSystem*>(&component)) {
            // As the renderer draws it: a disabled look is no look.
            const ParticleRenderer* look = object.GetComponent<ParticleRenderer>();
            const bool useLook = look && look->Enabled();
            m_particles.push_back({useLook ? look->blend : ParticleBlend::Alpha,
                                   useLook ? look->texture.Shared() : nullptr});
        }
    }
}

void ShaderWarmUp::Finish(bool fog) {
    // Meshes of one part that may meet a copy of themselves can be drawn instanced.
    std::map<const Mesh*, int> uses;
    for (const Surface& surface : m_surfaces) uses[surface.mesh.get()] += surface.fromTemplate ? 2 : 1;
    m_meshes.clear();
    for (const Surface& surface : m_surfaces)
        AddSurfaceDraws(surface, fog, surface.mesh->Parts().size() == 1 && uses[surface.mesh.get()] > 1);

    for (std::vector<WarmUpMesh>* list : {&m_meshes, &m_firstFrameMeshes}) {
        std::sort(list->begin(), list->end(),
                  [](const WarmUpMesh& a, const WarmUpMesh& b) { return KeyOf(a) < KeyOf(b); });
        list->erase(std::unique(list->begin(), list->end(),
                                [](const WarmUpMesh& a, const WarmUpMesh& b) { return KeyOf(a) == KeyOf(b); }),
                    list->end());
    }
    auto particleKey = [](const WarmUpParticles& p) { return std::pair{p.blend, p.texture.get()}; };
    std::sort(m_particles.begin(), m_particles.end(),
              [&](const WarmUpParticles& a, const WarmUpParticles& b) { return particleKey(a) < particleKey(b); });
    m_particles.erase(std::unique(m_particles.begin(), m_particles.end(),
                                  [&](const WarmUpParticles& a, const WarmUpParticles& b) {
                                      return particleKey(a) == particleKey(b);
                                  }),
                      m_particles.end());
    m_foresees = !m_particles.empty() || AnyDrawAfterFirstFrame();
    m_surfaces.clear();
    m_firstFrameMeshes.clear();
}

bool ShaderWarmUp::AnyDrawAfterFirstFrame() const {
    // Both lists are sorted by key and the first-frame one is a part of the whole.
    return m_meshes.size() > m_firstFrameMeshes.size();
}

void ShaderWarmUp::AddSurfaceDraws(const Surface& surface, bool fog, bool instanceable) {
    const Mesh& mesh = *surface.mesh;
    const bool single = mesh.Parts().size() == 1;
    for (const Mesh::Part& part : mesh.Parts()) {
        const MeshBounds& bounds = single ? mesh.Bounds() : part.bounds;
        const float radius = glm::length(bounds.Extents()) * surface.scale;
        const uint32_t triangles = single ? FewestTriangles(mesh) : part.section.indexCount / 3;
        // A lit surface is lit per vertex where it is small on screen, and per pixel
        // elsewhere unless it is small in the world or finely cut; so with lamps.
        const unsigned plain = MeshVariantOf(*surface.material, false, fog, part.channels);
        const unsigned lamps = MeshVariantOf(*surface.material, m_lamps, fog, part.channels);
        std::vector<unsigned> variants;
        auto add = [&](unsigned lighting) {
            if (!(lighting & shaders::kMeshLit)) {
                variants.push_back(lighting);
                return;
            }
            variants.push_back(lighting | shaders::kMeshVertexLights);
            if (!DrawQueue::AlwaysLitPerVertex(radius, triangles)) variants.push_back(lighting);
        };
        add(plain);
        if (lamps != plain) add(lamps);
        for (unsigned variant : variants) {
            // Lit per vertex or per pixel, the scene's own surfaces without lamps are
            // drawn on the first frame in one of the two, the other mostly not at all.
            const bool onFirstFrame = !surface.fromTemplate && (variant & ~shaders::kMeshVertexLights) == plain;
            AddMesh(surface, variant, onFirstFrame);
            if (instanceable) AddMesh(surface, variant | shaders::kMeshInstanced, onFirstFrame);
        }
    }
}

void ShaderWarmUp::AddMesh(const Surface& surface, unsigned variant, bool onFirstFrame) {
    const WarmUpMesh draw{variant, surface.material->IsTransparent(), surface.material, surface.mesh};
    m_meshes.push_back(draw);
    if (onFirstFrame) m_firstFrameMeshes.push_back(draw);
}

}  // namespace engine
