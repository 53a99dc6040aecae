#pragma once
// A mesh: checked vertex data with an identity and a version. The renderer keeps
// the GPU copy and uploads it again when the version changes. A mesh that can make its
// data again (a terrain chunk from its height field) drops the CPU copy once the GPU
// holds it, and makes it again when something reads it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/render/mesh_data.h"

namespace engine {

class Mesh {
public:
    /// An empty mesh (draws nothing).
    Mesh();
    /// A copy has its own identity and no coarser levels: changing it leaves the original alone.
    Mesh(const Mesh& other);
    /// Takes the identity along; the source is left empty with a fresh one.
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(const Mesh&) = delete;

    /// Checked data; missing normals and texture coordinates are filled in.
    static Result<Mesh> FromData(MeshData data, std::string name = {});

    std::string name;

    /// The vertex data; made again from the source if it was dropped (reads and drops
    /// come from the thread that draws).
    const MeshData& Data() const;
    /// Replaces the vertex data; refused (the mesh unchanged) when it cannot be drawn.
    /// The new data has no source: it is kept.
    Status SetData(MeshData data);
    /// Where the data can be made again: a function giving data equal to the mesh's own.
    /// With one, DropData frees the CPU copy.
    void SetSource(std::function<MeshData()> source);
    /// Frees the CPU copy when the mesh has a source (the renderer, once the GPU holds
    /// it); a mesh without one keeps its data.
    void DropData() const;
    /// Whether the CPU copy is held now (false once dropped, until read again).
    bool HoldsData() const { return !m_dropped; }
    int VertexCount() const { return static_cast<int>(m_vertexCount); }
    int TriangleCount() const { return static_cast<int>(m_indexCount / 3); }
    uint32_t IndexCount() const { return m_indexCount; }
    const MeshBounds& Bounds() const { return m_bounds; }

    /// A part of the mesh as the renderer draws it: its triangles, their bounds, which
    /// vertex-colour channels are above zero in them (bit 0 red, 1 green, 2 blue; all
    /// three without colours), so a splatted part fetches only the layers it shows, and
    /// how far apart its vertices lie where most of its surface is (the side of a right
    /// triangle of the area-weighted mean area), so the renderer can light it per vertex
    /// where that cannot show.
    struct Part {
        MeshSection section;
        MeshBounds bounds;
        unsigned channels;
        float spacing = 0.0f;
    };
    /// The data's sections, or one part of every triangle; none when there are none.
    const std::vector<Part>& Parts() const { return m_parts; }

    /// A coarser version of the mesh, drawn in its place while its bounding sphere covers
    /// fewer than `belowPixels` of radius on screen: hundreds of far spheres cost the
    /// triangles they can show, not the ones they have.
    struct Coarser {
        std::shared_ptr<const Mesh> mesh;
        float belowPixels;
    };
    /// Replaces the coarser levels (each a mesh of one part); new data drops them.
    void SetCoarser(std::vector<Coarser> levels);
    /// The coarsest level to draw at this radius on screen (pixels); nullptr: this mesh.
    const std::shared_ptr<const Mesh>* CoarserFor(float pixels) const;
    const std::vector<Coarser>& CoarserLevels() const { return m_coarser; }

    /// Unique per mesh object for the life of the process, never reused.
    uint64_t Id() const { return m_id; }
    /// Rises with every change of the data.
    uint64_t Version() const { return m_version; }

private:
    mutable MeshData m_data;
    std::function<MeshData()> m_source;
    mutable bool m_dropped = false;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    MeshBounds m_bounds;
    std::vector<Part> m_parts;
    std::vector<Coarser> m_coarser;  // finest first
    uint64_t m_id;
    uint64_t m_version = 1;
};

}  // namespace engine
