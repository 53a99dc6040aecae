#include "engine/audio/audio_clip_ref.h"

#include <string>

#include "engine/scene/field_value_json.h"

namespace engine {

FieldStatus FieldCodec<AudioClipRef>::Read(const FieldValue& field, AudioClipRef& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (value.is_null()) {
        out = {};
        return {};
    }
    if (!value.is_string()) return FieldFail("expected a sound clip path, found " + std::string(value.type_name()));
    const std::string path = value.get<std::string>();
    if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
    auto loaded = AudioClipCache::Load(ctx.ResolveAsset(path));
    if (!loaded) return FieldFail("cannot load sound clip '" + path + "': " + loaded.ErrorText());
    out = AudioClipRef(std::move(loaded.Value()));
    return {};
}

}  // namespace engine
