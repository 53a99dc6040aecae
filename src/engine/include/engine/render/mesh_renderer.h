#pragma once
// Draws the object's MeshFilter mesh with a material, while enabled and active. A
// new renderer has a white lit material of its own; template copies share it as
// their shared material. Material() gives a copy a material of its own on first
// use, so changes to it stay local.

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/component_list.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer();
    /// A copy uses what the original uses now (its own material included) as its
    /// shared material.
    MeshRenderer(const MeshRenderer& other);

    /// What is drawn: the own copy once Material() was called, else the shared
    /// material. Changing it changes every renderer that shares it.
    const std::shared_ptr<engine::Material>& SharedMaterial() const { return m_drawn; }
    /// Uses `material` from now on (nullptr: a fresh white one), dropping any own copy.
    void SetSharedMaterial(std::shared_ptr<engine::Material> material);
    /// This renderer's own copy of its material, made on first use.
    engine::Material& Material();

    // Scene-file fields; they change the shared material.
    void SetColor(Color color) { m_drawn->color = color; }
    void SetTexture(TextureRef texture) { m_drawn->mainTexture = std::move(texture); }
    void SetUnlit(bool unlit) { m_drawn->unlit = unlit; }
    void SetTextureScale(Vec2 scale) { m_drawn->textureScale = scale; }
    void SetWorldTileSize(float metres) { m_drawn->worldTileSize = metres > 0.0f ? metres : 0.0f; }
    void SetDetailTexture(TextureRef texture) { m_drawn->detailTexture = std::move(texture); }
    void SetDetailScale(float repeats) { m_drawn->detailScale = repeats; }
    void SetDrawDistance(float metres) { m_drawn->drawDistance = metres > 0.0f ? metres : 0.0f; }

private:
    std::shared_ptr<engine::Material> m_drawn;
    bool m_ownsCopy = false;

protected:
    void OnListed(ComponentLists& lists, bool listed) override;

private:
    ListEntry m_listed;  // in the engine's list of active, enabled MeshRenderers
};

}  // namespace engine
