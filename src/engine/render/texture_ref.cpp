#include "engine/render/texture_ref.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/scene/field_value_json.h"

namespace engine {

FieldStatus FieldCodec<TextureRef>::Read(const FieldValue& field, TextureRef& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (value.is_null()) {
        out = {};
        return {};
    }
    if (!value.is_string()) return FieldFail("expected a texture path, found " + std::string(value.type_name()));
    const std::string path = value.get<std::string>();
    const std::filesystem::path relative(path);
    bool leaves = path.empty() || relative.is_absolute() || relative.has_root_name();
    for (const auto& part : relative) leaves = leaves || part == "..";
    // A bad path is the file's fault; a missing image only costs the picture.
    if (leaves) return FieldFail(ctx.CheckAsset(path));
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) {
        Log::Warning("Texture '" + path + "': " + problem + "; drawing white instead");
        out = TextureRef(Texture::White());
        return {};
    }
    out = TextureRef(TextureCache::LoadOrWhite(ctx.ResolveAsset(path)));
    return {};
}

}  // namespace engine
