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

/// A run of whole triangles of a mesh (offsets into its indices).
struct MeshSection {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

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
    /// Parts of a large surface the renderer culls, lights and shades on their own
    /// (a terrain chunk split into blocks). Empty: the mesh is one part.
    std::vector<MeshSection> sections;
};

/// Empty when the data can be drawn; otherwise what is wrong with it.
std::string MeshDataProblem(const MeshData& data);

/// Fills missing normals (area-weighted face normals per vertex) and texture
/// coordinates, after checking the data.
Status CompleteMeshData(MeshData& data);

/// The channels of a vertex colour above zero in the GPU's 8-bit copy (bit 0 red,
/// 1 green, 2 blue): the splat layers it shows.
unsigned ShownChannels(const Color& color);

/// Axis-aligned bounds of the positions (zero at the origin when there are none).
struct MeshBounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
};
MeshBounds ComputeBounds(const MeshData& data);

}  // namespace engine
