#include "engine/render/texture_ref.h"

#include <filesystem>

#include "engine/core/log.h"

namespace engine {

FieldStatus AssetLoader<Texture>::Load(const std::string& path, TextureRef& out, FieldReadContext& ctx) {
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
