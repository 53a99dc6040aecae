#include "engine/animation/animation_clip_ref.h"

#include "engine/animation/animation_clip_cache.h"
#include "engine/scene/field_value_json.h"

namespace engine {

FieldStatus FieldCodec<AnimationClipRef>::Read(const FieldValue& field, AnimationClipRef& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (value.is_null()) {
        out = {};
        return {};
    }
    if (!value.is_string()) return FieldFail("expected an animation clip path, found " + std::string(value.type_name()));
    const std::string path = value.get<std::string>();
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
    auto loaded = AnimationClipCache::Load(ctx.ResolveAsset(path), path);
    if (!loaded) return FieldFail("cannot load animation clip '" + path + "': " + loaded.ErrorText());
    out = AnimationClipRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
