#include "engine/render/mesh.h"

#include <atomic>
#include <utility>

namespace engine {
namespace {

uint64_t NextMeshId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace

Mesh::Mesh() : m_id(NextMeshId()) {}

Mesh::Mesh(const Mesh& other)
    : name(other.name), m_data(other.m_data), m_bounds(other.m_bounds), m_id(NextMeshId()) {}

Mesh::Mesh(Mesh&& other) noexcept
    : name(std::move(other.name)),
      m_data(std::move(other.m_data)),
      m_bounds(other.m_bounds),
      m_id(std::exchange(other.m_id, NextMeshId())),
      m_version(other.m_version) {
    other.m_data = {};
    other.m_bounds = {};
}

Result<Mesh> Mesh::FromData(MeshData data, std::string meshName) {
    Mesh mesh;
    mesh.name = std::move(meshName);
    if (Status status = mesh.SetData(std::move(data)); !status) return Error{status.ErrorText()};
    return mesh;
}

Status Mesh::SetData(MeshData data) {
    if (Status status = CompleteMeshData(data); !status) return status;
    m_data = std::move(data);
    m_bounds = ComputeBounds(m_data);
    ++m_version;
    return {};
}

}  // namespace engine
