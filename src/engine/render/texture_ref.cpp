#include "engine/render/texture_ref.h"

#include "engine/core/log.h"

namespace engine {

FieldStatus AssetLoader<Texture>::Load(const std::string& path, TextureRef& out, FieldReadContext& ctx) {
    // A bad path is the file's fault; a missing image only costs the picture.
    if (std::string refused = ctx.RefuseAsset(path); !refused.empty()) return FieldFail(refused);
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) {
        Log::Warning("Texture '" + path + "': " + problem + "; drawing white instead");
        out = TextureRef(Texture::White());
        return {};
    }
    out = TextureRef(TextureCache::LoadOrWhite(ctx.ResolveAsset(path)));
    return {};
}

}  // namespace engine
