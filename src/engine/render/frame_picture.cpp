#include "engine/render/frame_picture.h"

#include <cstring>
#include <type_traits>

#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {
namespace {

// FNV-1a over the bytes of plain values.
class Digest {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) m_value = (m_value ^ bytes[i]) * 0x100000001b3ull;
    }
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};

void AddCameras(Digest& d, const RenderScene& scene) {
    d.Add(scene.Cameras().size());
    for (const Camera* camera : scene.Cameras()) {
        d.Add(camera);
        d.Add(camera->GetTransform().LocalToWorld());
        d.Add(camera->fieldOfView);
        d.Add(camera->depth);
        d.Add(camera->cullingMask);
        d.Add(camera->nearClip);
        d.Add(camera->farClip);
        d.Add(camera->clearDepthOnly);
    }
}

void AddMeshes(Digest& d, const RenderScene& scene) {
    d.Add(scene.Meshes().size());
    for (const MeshDraw& draw : scene.Meshes()) {
        const Mesh* mesh = draw.filter->SharedMesh().get();
        d.Add(mesh ? mesh->Id() : 0);
        d.Add(mesh ? mesh->Version() : 0);
        const Material& material = *draw.material;
        d.Add(material.color);
        const Texture* texture = material.mainTexture.Get();
        d.Add(texture ? texture->Id() : 0);
        d.Add(material.textureScale);
        d.Add(material.textureOffset);
        d.Add(material.unlit);
        d.Add(draw.model);
        d.Add(draw.layer);
    }
}

void AddParticles(Digest& d, const RenderScene& scene) {
    d.Add(scene.ParticleSystems().size());
    for (const ParticleDraw& draw : scene.ParticleSystems()) {
        d.Add(draw.system);
        d.Add(draw.blend);
        d.Add(draw.texture);
        d.Add(draw.toWorld);
        d.Add(draw.layer);
        const auto& particles = draw.system->Particles();
        d.Add(particles.size());
        if (!particles.empty()) d.Bytes(particles.data(), particles.size() * sizeof particles[0]);
    }
}

void AddLight(Digest& d, const Light& light) {
    d.Add(&light);
    d.Add(light.type);
    d.Add(light.color);
    d.Add(light.intensity);
    d.Add(light.range);
    d.Add(light.spotAngle);
    d.Add(light.Direction());
}

void AddLights(Digest& d, const RenderScene& scene) {
    if (const Light* sun = scene.DirectionalLight()) AddLight(d, *sun);
    d.Add(scene.LocalLights().size());
    for (const RenderScene::LocalLight& local : scene.LocalLights()) {
        AddLight(d, *local.light);
        d.Add(local.position);
    }
}

void AddSettings(Digest& d, const RenderSettings* settings) {
    d.Add(settings);
    if (!settings) return;
    d.Add(settings->ambientColor);
    d.Add(settings->fog);
    d.Add(settings->fogColor);
    d.Add(settings->fogStart);
    d.Add(settings->fogEnd);
    d.Add(settings->sky);
    d.Add(settings->skyColor);
    d.Add(settings->skyTopColor);
    d.Add(settings->skyHorizonColor);
    d.Add(settings->skyBottomColor);
}

void AddUi(Digest& d, const UiDrawList* ui) {
    d.Add(ui != nullptr);
    if (!ui) return;
    d.Add(ui->width);
    d.Add(ui->height);
    d.Add(ui->quads.size());
    for (const UiQuad& quad : ui->quads) {
        d.Add(quad.corners);
        d.Add(quad.uv);
        d.Add(quad.color);
        d.Add(quad.texture.get());
        d.Add(quad.texture ? quad.texture->version : 0);
        d.Add(quad.alphaOnly);
    }
}

}  // namespace

uint64_t PictureSignature(const RenderScene& scene, const UiDrawList* ui, int width, int height) {
    Digest d;
    d.Add(width);
    d.Add(height);
    AddCameras(d, scene);
    AddMeshes(d, scene);
    AddParticles(d, scene);
    AddLights(d, scene);
    AddSettings(d, scene.Settings());
    AddUi(d, ui);
    return d.Value();
}

uint64_t FramePicture::Gather(int width, int height) {
    m_scene.Gather();
    const Renderer::UiSource& source = Renderer::CurrentUiSource();
    m_ui = source && width > 0 && height > 0 ? source(width, height) : nullptr;
    return PictureSignature(m_scene, m_ui, width, height);
}

bool RedrawGate::ShouldDraw(uint64_t signature) {
    m_drewLast = !m_valid || signature != m_last;
    m_last = signature;
    m_valid = true;
    ++(m_drewLast ? m_drawn : m_skipped);
    return m_drewLast;
}

}  // namespace engine
