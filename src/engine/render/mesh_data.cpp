/*
 * Validates raw mesh arrays, fills in the optional ones and derives bounds and colour channels
 * from them. CompleteMeshData runs MeshDataProblem before anything else, because its normal
 * computation indexes positions without checks of its own. After it succeeds, normals and texture
 * coordinates match the positions in number, which the vertex upload depends on; colours may
 * remain empty.
 */
#include "engine/render/mesh_data.h"

#include <cmath>

namespace engine {

// Returns the first problem found, or an empty string for usable data. A mesh with no positions
// and no indices passes.
std::string MeshDataProblem(const MeshData& data) {
    if (data.indices.size() % 3 != 0)
        return "index count " + std::to_string(data.indices.size()) + " is not a multiple of 3";
    if (!data.normals.empty() && data.normals.size() != data.positions.size())
        return std::to_string(data.normals.size()) + " normals for " + std::to_string(data.positions.size()) +
               " positions";
    if (!data.uvs.empty() && data.uvs.size() != data.positions.size())
        return std::to_string(data.uvs.size()) + " texture coordinates for " +
               std::to_string(data.positions.size()) + " positions";
    if (!data.colors.empty() && data.colors.size() != data.positions.size())
        return std::to_string(data.colors.size()) + " colours for " + std::to_string(data.positions.size()) +
               " positions";
    for (size_t i = 0; i < data.sections.size(); ++i) {
        const MeshSection& section = data.sections[i];
        // Summed at 64 bits: a first index of 4294967295 plus a count of 3 would wrap to 2 and
        // seem to fit.
        if (section.firstIndex % 3 != 0 || section.indexCount % 3 != 0 ||
            uint64_t{section.firstIndex} + section.indexCount > data.indices.size())
            return "section " + std::to_string(i) + " (indices " + std::to_string(section.firstIndex) + " + " +
                   std::to_string(section.indexCount) + ") is not whole triangles within the " +
                   std::to_string(data.indices.size()) + " indices";
    }
    for (size_t i = 0; i < data.indices.size(); ++i)
        if (data.indices[i] >= data.positions.size())
            return "index " + std::to_string(i) + " is " + std::to_string(data.indices[i]) + ", past the " +
                   std::to_string(data.positions.size()) + " positions";
    for (size_t i = 0; i < data.positions.size(); ++i) {
        const Vec3& p = data.positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "position " + std::to_string(i) + " is not a finite number";
    }
    return {};
}

Status CompleteMeshData(MeshData& data) {
    if (std::string problem = MeshDataProblem(data); !problem.empty()) return Error{problem};
    if (data.normals.empty()) {
        data.normals.assign(data.positions.size(), Vec3(0.0f));
        for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            const uint32_t a = data.indices[i], b = data.indices[i + 1], c = data.indices[i + 2];
            // Unnormalised: larger faces weigh more.
            const Vec3 face = glm::cross(data.positions[b] - data.positions[a], data.positions[c] - data.positions[a]);
            data.normals[a] += face;
            data.normals[b] += face;
            data.normals[c] += face;
        }
        for (Vec3& normal : data.normals) {
            const float length = glm::length(normal);
            // A vertex that no triangle uses, or whose faces cancel out or have no area, has no
            // direction to normalise; it gets up instead of a division by zero.
            normal = length > 0.0f ? normal / length : kVecUp;
        }
    }
    if (data.uvs.empty()) data.uvs.assign(data.positions.size(), Vec2(0.0f));
    return {};
}

// Bits 1, 2 and 4 stand for red, green and blue, so (0.5, 0, 1) gives 5; alpha is ignored. The
// threshold matches the rounding to bytes at upload: 0.002 × 255 = 0.51 becomes 1 and counts,
// 0.001 becomes 0 and does not.
unsigned ShownChannels(const Color& color) {
    constexpr float kPresent = 0.5f / 255.0f;  // rounds to a byte above zero
    return (color.r > kPresent ? 1u : 0u) | (color.g > kPresent ? 2u : 0u) | (color.b > kPresent ? 4u : 0u);
}

MeshBounds ComputeBounds(const MeshData& data) {
    if (data.positions.empty()) return {};
    // Starting from the first point keeps the origin out of the box of a mesh that lies away from
    // it.
    MeshBounds bounds{data.positions[0], data.positions[0]};
    for (const Vec3& p : data.positions) {
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
    return bounds;
}

}  // namespace engine
