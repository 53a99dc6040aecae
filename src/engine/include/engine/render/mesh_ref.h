#pragma once
// A mesh as a component field: a built-in name ("Box", "Sphere", "Capsule",
// "Cylinder", "Plane", "Quad") or a mesh file under the assets.

#include <string>

#include "engine/render/mesh.h"
#include "engine/scene/asset_ref.h"

namespace engine {

using MeshRef = AssetRef<Mesh>;

/// Null: no mesh. An unknown name, a missing or bad file is a fault of the scene file.
template <>
struct AssetLoader<Mesh> {
    static constexpr const char* kExpected = "a mesh name or path";
    static FieldStatus Load(const std::string& text, MeshRef& out, FieldReadContext& ctx);
};

}  // namespace engine
