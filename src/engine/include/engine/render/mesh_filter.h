#pragma once
// Which mesh an object draws. The shared mesh may be drawn by many objects (a
// built-in or a file's mesh); Mesh() gives this object a copy of its own on first
// use, so changes to it stay local.

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/mesh_ref.h"
#include "engine/scene/component.h"

namespace engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    /// A copy draws what the original draws now (its own mesh included) as its
    /// shared mesh; it makes its own copy on its first Mesh() call.
    MeshFilter(const MeshFilter& other);

    /// What is drawn: the own copy once Mesh() was called, else the shared mesh.
    const std::shared_ptr<const engine::Mesh>& SharedMesh() const { return m_drawn; }
    /// Draws `mesh` from now on, dropping any own copy.
    void SetSharedMesh(MeshRef mesh);
    /// This object's own copy of the mesh, made from the shared one on first use (an
    /// empty mesh when there was none).
    engine::Mesh& Mesh();
    bool HasOwnMesh() const { return m_own != nullptr; }

private:
    std::shared_ptr<const engine::Mesh> m_drawn;
    std::shared_ptr<engine::Mesh> m_own;
};

}  // namespace engine
