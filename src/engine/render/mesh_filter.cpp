/*
 * Holds the mesh to draw, shared with others until Mesh() first asks for one to change, which
 * makes a private copy.
 */
#include "engine/render/mesh_filter.h"

#include "engine/scene/registration.h"

namespace engine {

ENGINE_REGISTER(MeshFilter, engine::Component) { r.Property("mesh", &MeshFilter::SetSharedMesh); }

// m_own is left empty, so the new filter clones before its first change.
MeshFilter::MeshFilter(const MeshFilter& other) : Component(other), m_drawn(other.m_drawn) {}

void MeshFilter::SetSharedMesh(MeshRef mesh) {
    m_own.reset();
    m_drawn = mesh.Shared();
}

engine::Mesh& MeshFilter::Mesh() {
    if (!m_own) {
        m_own = m_drawn ? std::make_shared<engine::Mesh>(*m_drawn) : std::make_shared<engine::Mesh>();
        m_drawn = m_own;
    }
    return *m_own;
}

}  // namespace engine
