#pragma once
// What one frame draws, gathered from the running scenes in hierarchy order (loaded
// scene first): cameras by rising depth, mesh renderers with their meshes and world
// matrices, particle systems, lights and the scene's render settings. Pointers are
// valid until the end of the frame they were gathered in. The lists keep their
// storage from frame to frame.

#include <vector>

#include "engine/math/types.h"
#include "engine/render/particle_renderer.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshFilter;
class ParticleSystem;
class RenderSettings;
class Texture;
template <typename T>
class AssetRef;
using TextureRef = AssetRef<Texture>;

struct MeshDraw {
    const MeshFilter* filter;
    const Material* material;
    Mat4 model;
    /// World-space bounding sphere.
    Vec3 center;
    float radius;
    int layer;
    /// The largest axis scale of `model` (a part's radius in the world).
    float scale;
};

struct ParticleDraw {
    const ParticleSystem* system;
    ParticleBlend blend;
    const TextureRef* texture;  // nullptr: a soft dot
    /// Local particle positions to world (identity for world-space systems).
    Mat4 toWorld;
    int layer;
    /// The largest axis scale of `toWorld`.
    float scale;
};

class RenderScene {
public:
    static constexpr int kMaxPointLights = 8;

    void Gather();

    /// Active, enabled cameras by rising depth; equal depths in hierarchy order.
    const std::vector<Camera*>& Cameras() const { return m_cameras; }
    /// Active, enabled renderers whose object has a MeshFilter with a non-empty mesh.
    const std::vector<MeshDraw>& Meshes() const { return m_meshes; }
    const std::vector<ParticleDraw>& ParticleSystems() const { return m_particles; }
    /// The first enabled directional light, or nullptr.
    const Light* DirectionalLight() const { return m_directional; }
    /// Enabled point and spot lights, with their world positions and the share of
    /// their colour they shine with in a camera pass (see LimitTransientLights).
    struct LocalLight {
        const Light* light;
        Vec3 position;
        float weight = 1.0f;
    };
    const std::vector<LocalLight>& LocalLights() const { return m_localLights; }
    /// The first enabled RenderSettings, or nullptr (the defaults apply).
    const RenderSettings* Settings() const { return m_settings; }

private:
    std::vector<Camera*> m_cameras;
    std::vector<MeshDraw> m_meshes;
    std::vector<ParticleDraw> m_particles;
    std::vector<LocalLight> m_localLights;
    const Light* m_directional = nullptr;
    const RenderSettings* m_settings = nullptr;
};

using LocalLights = std::vector<RenderScene::LocalLight>;

}  // namespace engine
