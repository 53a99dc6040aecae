#pragma once
// The GPU copies of meshes and textures, made on first use and kept by the
// identity of their CPU object (a mesh with a source then drops its CPU data, a file
// texture its pixels): a mesh is uploaded again when its version changed,
// a UI texture when its version changed or another texture took its address. Copies
// whose CPU object died are released by Sweep. A texture upload leaves the active
// unit holding the texture it held before. Needs the GL context current throughout,
// its destructor included.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class GpuResources {
public:
    struct MeshBuffers {
        unsigned int vao = 0;
        unsigned int vertexBuffer = 0;
        unsigned int indexBuffer = 0;
        int indexCount = 0;
    };

    /// `addAttributes` is called once for each new mesh vertex array, bound, after its
    /// own attributes: what it adds there (the renderer's per-copy attributes) stays,
    /// as a driver may compile a draw's vertex fetch anew once a vertex array's layout
    /// has changed.
    explicit GpuResources(std::function<void()> addAttributes = {});
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    const MeshBuffers& MeshOf(const std::shared_ptr<const Mesh>& mesh);
    /// A mesh texture: mipmapped, repeating, rows flipped so v = 0 is the image's bottom.
    unsigned int TextureOf(const std::shared_ptr<const Texture>& texture);
    /// A UI texture: linear, clamped, rows as given so v = 0 is the image's top. A
    /// texture whose pixel count does not match its size draws white (logged once).
    unsigned int UiTextureOf(const std::shared_ptr<const UiTexture>& texture);
    unsigned int White() const { return m_white; }

    /// Releases the copies of CPU objects that are gone.
    void Sweep();

private:
    struct MeshEntry {
        MeshBuffers buffers;
        uint64_t version = 0;
        std::weak_ptr<const Mesh> owner;
    };
    struct TextureEntry {
        unsigned int texture = 0;
        std::weak_ptr<const Texture> owner;
    };
    struct UiTextureEntry {
        unsigned int texture = 0;
        uint64_t version = 0;
        int width = 0;
        int height = 0;
        bool coverage = false;  // one byte a pixel (UiTexture::coverage)
        std::weak_ptr<const UiTexture> owner;
        bool reported = false;
    };

    std::unordered_map<uint64_t, MeshEntry> m_meshes;
    std::unordered_map<uint64_t, TextureEntry> m_textures;
    std::unordered_map<const UiTexture*, UiTextureEntry> m_uiTextures;
    unsigned int m_white = 0;
    std::function<void()> m_addAttributes;
};

}  // namespace engine
