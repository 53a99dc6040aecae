/*
 * Loads the clip a scene field names by asset path, through the shared clip cache.
 */
#include "engine/animation/animation_clip_ref.h"

#include "engine/animation/animation_clip_cache.h"

namespace engine {

FieldStatus AssetLoader<AnimationClip>::Load(const std::string& path, AnimationClipRef& out, FieldReadContext& ctx) {
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
    auto loaded = AnimationClipCache::Load(ctx.ResolveAsset(path), path);
    if (!loaded) return FieldFail("cannot load animation clip '" + path + "': " + loaded.ErrorText());
    // Reached only after a successful load, so a failure leaves `out` as it was.
    out = AnimationClipRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
