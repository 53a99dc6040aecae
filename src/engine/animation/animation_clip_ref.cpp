#include "engine/animation/animation_clip_ref.h"

#include "engine/animation/animation_clip_cache.h"

namespace engine {

FieldStatus FieldCodec<AnimationClipRef>::Read(const Json& value, AnimationClipRef& out, FieldReadContext& ctx) {
    if (value.is_null()) {
        out = {};
        return {};
    }
    if (!value.is_string()) return FieldFail("expected an animation clip path, found " + JsonTypeName(value));
    const std::string path = value.get<std::string>();
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
    auto loaded = AnimationClipCache::Load(ctx.ResolveAsset(path), path);
    if (!loaded) return FieldFail("cannot load animation clip '" + path + "': " + loaded.ErrorText());
    out = AnimationClipRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
