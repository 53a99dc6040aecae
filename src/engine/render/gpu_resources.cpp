#include "engine/render/gpu_resources.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
static_assert(sizeof(Vertex) == 36);

uint8_t ColorByte(float channel) { return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

template <typename T>
bool SameOwner(const std::weak_ptr<T>& weak, const std::shared_ptr<T>& shared) {
    return !weak.owner_before(shared) && !shared.owner_before(weak) && !weak.expired();
}

void UploadMesh(GpuResources::MeshBuffers& buffers, const Mesh& mesh, const std::function<void()>& addAttributes) {
    const MeshData& data = mesh.Data();
    std::vector<Vertex> vertices(data.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& p = data.positions[i];
        const Vec3& n = data.normals[i];
        const Vec2& uv = data.uvs[i];
        const Color c = data.colors.empty() ? Color(1.0f) : data.colors[i];
        vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y},
                       {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)}};
    }
    const bool made = !buffers.vao;
    if (made) {
        glGenVertexArrays(1, &buffers.vao);
        glGenBuffers(1, &buffers.vertexBuffer);
        glGenBuffers(1, &buffers.indexBuffer);
    }
    glBindVertexArray(buffers.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    if (made && addAttributes) addAttributes();
    glBindVertexArray(0);
    buffers.indexCount = static_cast<int>(data.indices.size());
}

void DeleteMesh(GpuResources::MeshBuffers& buffers) {
    glDeleteVertexArrays(1, &buffers.vao);
    glDeleteBuffers(1, &buffers.vertexBuffer);
    glDeleteBuffers(1, &buffers.indexBuffer);
    buffers = {};
}

// An upload binds the texture it fills on the active unit. The renderer keeps track of
// what each unit holds and does not bind a texture again that it takes as bound, so
// the texture it bound there is put back once the upload is done.
class KeptTextureBinding {
public:
    KeptTextureBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture); }
    ~KeptTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture)); }
    KeptTextureBinding(const KeptTextureBinding&) = delete;
    KeptTextureBinding& operator=(const KeptTextureBinding&) = delete;

private:
    GLint m_texture = 0;
};

// The bound texture's filtering: mipmapped and repeating (surfaces), or linear and
// clamped (the UI).
void SetSampling(bool mipmapped) {
    if (mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A new texture, bound on the active unit for filling, its rows read byte-aligned.
GLuint NewBoundTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return texture;
}

unsigned int MakeTexture(int width, int height, const uint8_t* rgba, bool mipmapped) {
    const KeptTextureBinding kept;
    const GLuint texture = NewBoundTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    SetSampling(mipmapped);
    return texture;
}

// One byte a pixel, sampled as white with that byte for alpha, like the RGBA texture
// it stands for.
unsigned int MakeCoverageTexture(int width, int height, const uint8_t* coverage) {
    const KeptTextureBinding kept;
    const GLuint texture = NewBoundTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    SetSampling(false);
    return texture;
}

}  // namespace

GpuResources::GpuResources(std::function<void()> addAttributes) : m_addAttributes(std::move(addAttributes)) {
    const uint8_t white[4] = {255, 255, 255, 255};
    m_white = MakeTexture(1, 1, white, false);
}

GpuResources::~GpuResources() {
    for (auto& [id, entry] : m_meshes) DeleteMesh(entry.buffers);
    for (auto& [id, entry] : m_textures) glDeleteTextures(1, &entry.texture);
    for (auto& [key, entry] : m_uiTextures)
        if (entry.texture) glDeleteTextures(1, &entry.texture);
    glDeleteTextures(1, &m_white);
}

const GpuResources::MeshBuffers& GpuResources::MeshOf(const std::shared_ptr<const Mesh>& mesh) {
    MeshEntry& entry = m_meshes[mesh->Id()];
    if (entry.version != mesh->Version() || entry.owner.expired()) {
        UploadMesh(entry.buffers, *mesh, m_addAttributes);
        entry.version = mesh->Version();
        entry.owner = mesh;
        // The GPU holds the mesh now; one that can make its data again frees the CPU copy.
        mesh->DropData();
    }
    return entry.buffers;
}

unsigned int GpuResources::TextureOf(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return m_white;
    auto found = m_textures.find(texture->Id());
    if (found != m_textures.end()) return found->second.texture;
    // Rows bottom first: mesh texture coordinates have v = 0 at the image's bottom.
    // Uploads happen as things load, not every frame: the flipped copy goes with it.
    const size_t row = static_cast<size_t>(texture->Width()) * 4u;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(texture->Height()));
    const uint8_t* pixels = texture->Pixels().data();
    for (int y = 0; y < texture->Height(); ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    pixels + static_cast<size_t>(texture->Height() - 1 - y) * row, row);
    TextureEntry entry{MakeTexture(texture->Width(), texture->Height(), flipped.data(), true), texture};
    m_textures.emplace(texture->Id(), entry);
    // The GPU holds the picture now; a later reader decodes it from its file again.
    texture->ReleasePixels();
    return entry.texture;
}

unsigned int GpuResources::UiTextureOf(const std::shared_ptr<const UiTexture>& texture) {
    if (!texture) return m_white;
    UiTextureEntry& entry = m_uiTextures[texture.get()];
    if (entry.texture && entry.version == texture->version && SameOwner(entry.owner, texture)) return entry.texture;
    const size_t pixels = texture->width > 0 && texture->height > 0
                              ? static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height)
                              : 0;
    const bool coverage = !texture->coverage.empty();
    // Pixels read from a file are decoded again here if they were dropped before (a
    // texture that took another's address, or a renderer made anew).
    const std::vector<uint8_t>& rgba = texture->rgba.Get();
    const size_t bytes = coverage ? texture->coverage.size() : rgba.size();
    const bool sized = pixels > 0 && bytes == pixels * (coverage ? 1u : 4u);
    entry.owner = texture;
    entry.version = texture->version;
    if (!sized) {
        if (!entry.reported)
            Log::Error("UI texture " + std::to_string(texture->width) + "x" + std::to_string(texture->height) +
                       " holds " + std::to_string(bytes) + " bytes; drawing white");
        entry.reported = true;
        if (entry.texture) glDeleteTextures(1, &entry.texture);
        entry.texture = 0;
        return m_white;
    }
    if (entry.texture && entry.width == texture->width && entry.height == texture->height &&
        entry.coverage == coverage) {
        // Same size and kind (a glyph atlas that gained glyphs): refill in place.
        const KeptTextureBinding kept;
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, coverage ? GL_RED : GL_RGBA,
                        GL_UNSIGNED_BYTE, coverage ? texture->coverage.data() : rgba.data());
    } else {
        if (entry.texture) glDeleteTextures(1, &entry.texture);
        entry.texture = coverage ? MakeCoverageTexture(texture->width, texture->height, texture->coverage.data())
                                 : MakeTexture(texture->width, texture->height, rgba.data(), false);
        entry.width = texture->width;
        entry.height = texture->height;
        entry.coverage = coverage;
    }
    // The GPU holds the picture now; a later reader decodes it from its file again.
    texture->rgba.Release();
    return entry.texture;
}

void GpuResources::Sweep() {
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (it->second.owner.expired()) {
            DeleteMesh(it->second.buffers);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_uiTextures.begin(); it != m_uiTextures.end();) {
        if (it->second.owner.expired()) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = m_uiTextures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
