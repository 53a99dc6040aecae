#pragma once
// A mesh: checked vertex data with an identity and a version. The renderer keeps
// the GPU copy and uploads it again when the version changes.

#include <cstdint>
#include <string>

#include "engine/core/result.h"
#include "engine/render/mesh_data.h"

namespace engine {

class Mesh {
public:
    /// An empty mesh (draws nothing).
    Mesh();
    /// A copy has its own identity: changing it leaves the original alone.
    Mesh(const Mesh& other);
    /// Takes the identity along; the source is left empty with a fresh one.
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(const Mesh&) = delete;

    /// Checked data; missing normals and texture coordinates are filled in.
    static Result<Mesh> FromData(MeshData data, std::string name = {});

    std::string name;

    const MeshData& Data() const { return m_data; }
    /// Replaces the vertex data; refused (the mesh unchanged) when it cannot be drawn.
    Status SetData(MeshData data);
    int VertexCount() const { return static_cast<int>(m_data.positions.size()); }
    int TriangleCount() const { return static_cast<int>(m_data.indices.size() / 3); }
    const MeshBounds& Bounds() const { return m_bounds; }

    /// Unique per mesh object for the life of the process, never reused.
    uint64_t Id() const { return m_id; }
    /// Rises with every change of the data.
    uint64_t Version() const { return m_version; }

private:
    MeshData m_data;
    MeshBounds m_bounds;
    uint64_t m_id;
    uint64_t m_version = 1;
};

}  // namespace engine
