#include "engine/render/mesh_ref.h"

#include <string>

#include "engine/render/mesh_file.h"
#include "engine/render/primitives.h"
#include "engine/scene/field_value_json.h"

namespace engine {

FieldStatus FieldCodec<MeshRef>::Read(const FieldValue& field, MeshRef& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (value.is_null()) {
        out = {};
        return {};
    }
    if (!value.is_string()) return FieldFail("expected a mesh name or path, found " + std::string(value.type_name()));
    const std::string text = value.get<std::string>();
    if (auto builtin = BuiltinMesh(text)) {
        out = MeshRef(std::move(builtin));
        return {};
    }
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
