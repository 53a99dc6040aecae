/*
 * Rebuilds the flat lists a frame is drawn from by walking the component lists of the current
 * engine. Gather clears the previous results first, so without an engine the lists stay empty.
 * Components awaiting destruction are skipped. World matrices, bounding spheres and scales are
 * worked out here once and copied into the draw records, while materials, textures and lights are
 * referred to by pointer.
 */
#include "engine/render/render_scene.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// The first three columns of a model matrix are its scaled axes, so their lengths are the axis
// scales: a scale of (2, 1, 3) gives 3.
float MaxScale(const Mat4& model) {
    return std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

}  // namespace

void RenderScene::Gather() {
    m_cameras.clear();
    m_meshes.clear();
    m_particles.clear();
    m_localLights.clear();
    m_directional = nullptr;
    m_settings = nullptr;

    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    ComponentLists& lists = engine->Lists();
    lists.Of<MeshRenderer>().ForEach([this](MeshRenderer& renderer) {
        if (renderer.IsPendingDestroy()) return;
        const SceneObject& object = renderer.Owner();
        const MeshFilter* filter = object.GetComponent<MeshFilter>();
        // An object without a filter, a mesh or triangles adds no draw, so the mesh can be
        // dereferenced below.
        if (!filter || !filter->SharedMesh() || filter->SharedMesh()->TriangleCount() == 0) return;
        const Mesh& mesh = *filter->SharedMesh();
        const Mat4 model = object.GetTransform().LocalToWorld();
        const MeshBounds& bounds = mesh.Bounds();
        const float scale = MaxScale(model);
        // Extents of (1, 2, 2) have length 3, so at scale 2 the radius is 6. Taking the largest
        // axis scale keeps the sphere big enough under uneven scaling.
        m_meshes.push_back({filter, renderer.SharedMaterial().get(), model, Vec3(model * Vec4(bounds.Center(), 1.0f)),
                            glm::length(bounds.Extents()) * scale, object.layer, scale});
    });
    lists.Of<Camera>().ForEach([this](Camera& camera) {
        if (!camera.IsPendingDestroy()) m_cameras.push_back(&camera);
    });
    lists.Of<Light>().ForEach([this](Light& light) {
        if (light.IsPendingDestroy()) return;
        if (light.type != LightType::Directional) m_localLights.push_back({&light, light.GetTransform().Position()});
        else if (!m_directional) m_directional = &light;
    });
    lists.Of<ParticleSystem>().ForEach([this](ParticleSystem& system) {
        if (system.IsPendingDestroy()) return;
        const SceneObject& object = system.Owner();
        const ParticleRenderer* look = object.GetComponent<ParticleRenderer>();
        const bool useLook = look && look->Enabled();
        const Mat4 toWorld = system.simulateInWorldSpace ? Mat4(1.0f) : object.GetTransform().LocalToWorld();
        // A missing or disabled ParticleRenderer falls back to alpha blending without a texture.
        m_particles.push_back({&system, useLook ? look->blend : ParticleBlend::Alpha,
                               useLook && look->texture ? &look->texture : nullptr, toWorld, object.layer,
                               MaxScale(toWorld)});
    });
    m_settings = RenderSettings::Active();
    // Insertion sort: stable, allocation-free, and there are only a few cameras.
    for (size_t i = 1; i < m_cameras.size(); ++i)
        for (size_t j = i; j > 0 && m_cameras[j - 1]->depth > m_cameras[j]->depth; --j)
            std::swap(m_cameras[j - 1], m_cameras[j]);
}

}  // namespace engine
