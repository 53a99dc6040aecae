/*
 * Registers the renderer's properties and manages its material, which is shared until Material()
 * is called to change it. That call clones it once and later calls return the same clone, until
 * SetSharedMaterial replaces it.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/scene/registration.h"

namespace engine {

ENGINE_REGISTER(MeshRenderer, engine::Component) {
    r.Property("color", &MeshRenderer::SetColor);
    r.Property("texture", &MeshRenderer::SetTexture);
    r.Property("textureScale", &MeshRenderer::SetTextureScale);
    r.Property("unlit", &MeshRenderer::SetUnlit);
    r.Property("worldTileSize", &MeshRenderer::SetWorldTileSize);
    r.Property("detailTexture", &MeshRenderer::SetDetailTexture);
    r.Property("detailScale", &MeshRenderer::SetDetailScale);
    r.Property("drawDistance", &MeshRenderer::SetDrawDistance);
}

MeshRenderer::MeshRenderer() : m_drawn(std::make_shared<engine::Material>()) {}

// Shares the other's material but does not take over its m_ownsCopy.
MeshRenderer::MeshRenderer(const MeshRenderer& other) : Component(other), m_drawn(other.m_drawn) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
    // Null gives a default material, so m_drawn can be dereferenced without a check in Material().
    m_drawn = material ? std::move(material) : std::make_shared<engine::Material>();
    m_ownsCopy = false;
}

engine::Material& MeshRenderer::Material() {
    if (!m_ownsCopy) {
        m_drawn = std::make_shared<engine::Material>(*m_drawn);
        m_ownsCopy = true;
    }
    return *m_drawn;
}

void MeshRenderer::OnListed(ComponentLists& lists, bool listed) { m_listed.Set(lists.Of<MeshRenderer>(), *this, listed); }

}  // namespace engine
