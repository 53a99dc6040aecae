/*
 * Loads the clip an asset field names through AudioClipCache, checking the path before resolving
 * it; a failure is reported with the path and leaves `out` unchanged.
 */
#include "engine/audio/audio_clip_ref.h"

#include <string>

namespace engine {

FieldStatus AssetLoader<AudioClip>::Load(const std::string& path, AudioClipRef& out, FieldReadContext& ctx) {
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
    auto loaded = AudioClipCache::Load(ctx.ResolveAsset(path));
    if (!loaded) return FieldFail("cannot load sound clip '" + path + "': " + loaded.ErrorText());
    out = AudioClipRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
