/*
 * Holds a mesh's geometry with the bounds and parts derived from it, and can free the geometry
 * while a source function is able to make it again. SetData validates, derives and raises the
 * version; DropData empties the arrays, and the next Data call refills them from the source.
 * Counts, bounds and parts outlive a drop, so they can be read without a rebuild. The id and
 * version together tell GpuResources whether its uploaded copy still matches.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// Atomic, so meshes made on different threads get different ids.
uint64_t NextMeshId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

Mesh::Part PartOf(const MeshData& data, MeshSection section) {
    // Without vertex colours all three channel bits are set (7); with them the bits are gathered
    // from the vertices the section uses.
    Mesh::Part part{section, {}, data.colors.empty() ? 7u : 0u};
    const uint32_t end = section.firstIndex + section.indexCount;
    for (uint32_t i = section.firstIndex; i < end; ++i) {
        const uint32_t vertex = data.indices[i];
        const Vec3& p = data.positions[vertex];
        if (i == section.firstIndex) part.bounds = {p, p};
        part.bounds.min = glm::min(part.bounds.min, p);
        part.bounds.max = glm::max(part.bounds.max, p);
        if (!data.colors.empty()) part.channels |= ShownChannels(data.colors[vertex]);
    }
    // Weighted by area, a few large triangles among many small ones count as large.
    double area = 0.0, areaSquared = 0.0;
    for (uint32_t i = section.firstIndex; i + 2 < end; i += 3) {
        const Vec3& a = data.positions[data.indices[i]];
        const double triangle = 0.5 * glm::length(glm::cross(data.positions[data.indices[i + 1]] - a,
                                                            data.positions[data.indices[i + 2]] - a));
        area += triangle;
        areaSquared += triangle * triangle;
    }
    // This is the leg of a right isosceles triangle with the area-weighted mean area. Two halves
    // of a unit square give area 1 and areaSquared 0.5, so the spacing is 1. With no area at all
    // it keeps its default.
    if (area > 0.0) part.spacing = static_cast<float>(std::sqrt(2.0 * areaSquared / area));
    return part;
}

std::vector<Mesh::Part> PartsOf(const MeshData& data, const MeshBounds& bounds) {
    std::vector<Mesh::Part> parts;
    if (data.sections.empty()) {
        if (data.indices.empty()) return parts;
        parts.push_back(PartOf(data, {0, static_cast<uint32_t>(data.indices.size())}));
        // The whole mesh's box also covers vertices that no index uses, unlike the one PartOf
        // found.
        parts.back().bounds = bounds;
        return parts;
    }
    // Empty sections are skipped, so a part's index can differ from its section's index.
    for (const MeshSection& section : data.sections)
        if (section.indexCount > 0) parts.push_back(PartOf(data, section));
    return parts;
}

}  // namespace

Mesh::Mesh() : m_id(NextMeshId()) {}

// A copy takes a new id, as the two can change separately and must not share one GPU entry.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      m_data(other.m_data),
      m_source(other.m_source),
      m_dropped(other.m_dropped),
      m_vertexCount(other.m_vertexCount),
      m_indexCount(other.m_indexCount),
      m_bounds(other.m_bounds),
      m_parts(other.m_parts),
      m_id(NextMeshId()) {}

// The id and version go along with the contents, and the emptied mesh takes a new id, so the two
// never answer to the same GPU entry. The counts, bounds and parts are reset with the data so that
// `other` is a consistent empty mesh.
Mesh::Mesh(Mesh&& other) noexcept
    : name(std::move(other.name)),
      m_data(std::move(other.m_data)),
      m_source(std::move(other.m_source)),
      m_dropped(std::exchange(other.m_dropped, false)),
      m_vertexCount(std::exchange(other.m_vertexCount, 0u)),
      m_indexCount(std::exchange(other.m_indexCount, 0u)),
      m_bounds(other.m_bounds),
      m_parts(std::move(other.m_parts)),
      m_coarser(std::move(other.m_coarser)),
      m_id(std::exchange(other.m_id, NextMeshId())),
      m_version(other.m_version) {
    other.m_data = {};
    other.m_source = nullptr;
    other.m_bounds = {};
    other.m_parts.clear();
    other.m_coarser.clear();
}

Result<Mesh> Mesh::FromData(MeshData data, std::string meshName) {
    Mesh mesh;
    mesh.name = std::move(meshName);
    if (Status status = mesh.SetData(std::move(data)); !status) return Error{status.ErrorText()};
    return mesh;
}

Status Mesh::SetData(MeshData data) {
    // Checked before any member is touched: rejected data leaves the mesh as it was.
    if (Status status = CompleteMeshData(data); !status) return status;
    m_data = std::move(data);
    // The old source and coarser levels belong to the old shape; a source kept here could bring
    // that shape back after a drop.
    m_source = nullptr;
    m_dropped = false;
    m_vertexCount = static_cast<uint32_t>(m_data.positions.size());
    m_indexCount = static_cast<uint32_t>(m_data.indices.size());
    m_bounds = ComputeBounds(m_data);
    m_parts = PartsOf(m_data, m_bounds);
    m_coarser.clear();
    ++m_version;
    return {};
}

// Const, yet it may rebuild the arrays. The version stays the same, since the rebuilt data is what
// the GPU copy was made from.
const MeshData& Mesh::Data() const {
    if (!m_dropped) return m_data;
    m_dropped = false;
    MeshData made = m_source();
    // The source gives what the mesh held; anything else would not match its parts.
    if (Status status = CompleteMeshData(made); !status || made.positions.size() != m_vertexCount ||
                                                 made.indices.size() != m_indexCount) {
        Log::Error("Mesh '" + name + "': its source no longer gives its data (" +
                   (status ? std::string("other sizes") : status.ErrorText()) + "); it draws nothing");
        // Degenerate triangles of the sizes its parts and GPU copy were made for.
        m_data = {};
        m_data.positions.assign(m_vertexCount, m_bounds.Center());
        // All corners share one point, so the triangles have no area, while the index ranges of
        // the parts stay valid.
        m_data.indices.assign(m_indexCount, 0u);
        (void)CompleteMeshData(m_data);
        return m_data;
    }
    m_data = std::move(made);
    return m_data;
}

void Mesh::SetSource(std::function<MeshData()> source) { m_source = std::move(source); }

void Mesh::DropData() const {
    // Without a source the data could not be made again, so it is kept. After a drop, a reference
    // obtained earlier from Data sees empty arrays.
    if (!m_source || m_dropped) return;
    m_data = {};
    m_dropped = true;
}

void Mesh::SetCoarser(std::vector<Coarser> levels) {
    // The negated comparison also removes a NaN threshold, which would break the ordering the sort
    // relies on.
    std::erase_if(levels, [](const Coarser& level) {
        return !level.mesh || level.mesh->Parts().size() != 1 || !(level.belowPixels > 0.0f);
    });
    std::sort(levels.begin(), levels.end(),
              [](const Coarser& a, const Coarser& b) { return a.belowPixels > b.belowPixels; });
    m_coarser = std::move(levels);
}

// Levels run from the largest threshold down, and the last one still above `pixels` wins: with
// 200, 100 and 50, a size of 80 picks the 100 level. Null means no level applies. The pointer
// leads into m_coarser, so it holds only until the levels are replaced.
const std::shared_ptr<const Mesh>* Mesh::CoarserFor(float pixels) const {
    const std::shared_ptr<const Mesh>* chosen = nullptr;
    for (const Coarser& level : m_coarser) {
        if (pixels >= level.belowPixels) break;
        chosen = &level.mesh;
    }
    return chosen;
}

}  // namespace engine
