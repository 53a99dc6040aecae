#pragma once
// A mesh as a component field: a built-in name ("Box", "Sphere", "Capsule",
// "Cylinder", "Plane", "Quad") or a mesh file under the assets.

#include <memory>
#include <utility>

#include "engine/render/mesh.h"
#include "engine/scene/field_codec.h"

namespace engine {

class MeshRef {
public:
    MeshRef() = default;
    MeshRef(std::shared_ptr<const Mesh> mesh) : m_mesh(std::move(mesh)) {}
    const Mesh* Get() const { return m_mesh.get(); }
    const std::shared_ptr<const Mesh>& Shared() const { return m_mesh; }
    explicit operator bool() const { return m_mesh != nullptr; }

private:
    std::shared_ptr<const Mesh> m_mesh;
};

/// Null: no mesh. An unknown name, a missing or bad file is a fault of the scene file.
template <>
struct FieldCodec<MeshRef> {
    static FieldStatus Read(const FieldValue& value, MeshRef& out, FieldReadContext& ctx);
};

}  // namespace engine
