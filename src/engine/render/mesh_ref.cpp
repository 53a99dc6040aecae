/*
 * Turns the text of a mesh field into a MeshRef, trying the built-in names first and then a file
 * through MeshCache.
 */
#include "engine/render/mesh_ref.h"

#include <string>

#include "engine/render/mesh_file.h"
#include "engine/render/primitives.h"

namespace engine {

FieldStatus AssetLoader<Mesh>::Load(const std::string& text, MeshRef& out, FieldReadContext& ctx) {
    if (auto builtin = BuiltinMesh(text)) {
        out = MeshRef(std::move(builtin));
        return {};
    }
    // Text with neither a slash nor a dot is taken for a misspelt name: "Bix" gets the list of
    // names, "crate.json" goes on as a path.
    if (text.find('/') == std::string::npos && text.find('.') == std::string::npos)
        return FieldFail("no built-in mesh named '" + text +
                         "' (Box, Sphere, Capsule, Cylinder, Plane, Quad; or a mesh file path)");
    if (std::string problem = ctx.CheckAsset(text); !problem.empty()) return FieldFail(problem);
    auto loaded = MeshCache::Load(ctx.ResolveAsset(text));
    if (!loaded) return FieldFail("cannot load mesh '" + text + "': " + loaded.ErrorText());
    out = MeshRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
