#pragma once
// Vertex data of a mesh on the CPU side: positions, normals, texture coordinates and
// triangle indices. Front faces: cross(b - a, c - a) points along the outward normal
// (clockwise on screen in the engine's left-handed frame).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/math/types.h"

namespace engine {

struct MeshData {
    std::vector<Vec3> positions;
    /// One per position, or empty (then computed from the faces).
    std::vector<Vec3> normals;
    /// One per position, or empty (then all zero). (0, 0) is the image's bottom-left.
    std::vector<Vec2> uvs;
    /// Three per triangle.
    std::vector<uint32_t> indices;
    /// One per position, or empty (then white). Splatted materials read rgb as the
    /// weights of their three layer textures.
    std::vector<Color> colors;
};

/// Empty when the data can be drawn; otherwise what is wrong with it.
std::string MeshDataProblem(const MeshData& data);

/// Fills missing normals (area-weighted face normals per vertex) and texture
/// coordinates, after checking the data.
Status CompleteMeshData(MeshData& data);

/// Axis-aligned bounds of the positions (zero at the origin when there are none).
struct MeshBounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
};
MeshBounds ComputeBounds(const MeshData& data);

}  // namespace engine
