#include "engine/audio/audio_clip_ref.h"

#include <string>

namespace engine {

FieldStatus FieldCodec<AudioClipRef>::Read(const Json& value, AudioClipRef& out, FieldReadContext& ctx) {
    if (value.is_null()) {
        out = {};
        return {};
    }
    if (!value.is_string()) return FieldFail("expected a sound clip path, found " + JsonTypeName(value));
    const std::string path = value.get<std::string>();
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
    auto loaded = AudioClipCache::Load(ctx.ResolveAsset(path));
    if (!loaded) return FieldFail("cannot load sound clip '" + path + "': " + loaded.ErrorText());
    out = AudioClipRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
