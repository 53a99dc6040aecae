#pragma once
// Mesh files: JSON with flat number arrays,
//   { "positions": [x, y, z, ...], "normals": [...], "uvs": [u, v, ...], "indices": [...] }
// ("normals" and "uvs" optional), read once each through the cache.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/result.h"
#include "engine/render/mesh.h"

namespace engine {

/// Reads a mesh file; faults name the file and the JSON pointer of the bad value.
Result<Mesh> LoadMeshFile(const std::filesystem::path& file);
/// Parses the text of a mesh file; `file` names it in errors and gives the mesh's name.
Result<Mesh> ParseMeshFile(const std::string& text, const std::string& file);

class MeshCache {
public:
    /// The file's mesh, read again only when the file changed since.
    static Result<std::shared_ptr<const Mesh>> Load(const std::filesystem::path& file);
    static void Clear();
};

}  // namespace engine
