#pragma once
// A sound clip as a component field: set from an asset path in scene files, decoded
// once through the clip cache while the scene is read.

#include <memory>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/scene/field_codec.h"

namespace engine {

class AudioClipRef {
public:
    AudioClipRef() = default;
    AudioClipRef(std::shared_ptr<const AudioClip> clip) : m_clip(std::move(clip)) {}
    AudioClipRef(std::shared_ptr<AudioClip> clip) : m_clip(std::move(clip)) {}
    const AudioClip* Get() const { return m_clip.get(); }
    const AudioClip* operator->() const { return m_clip.get(); }
    const std::shared_ptr<const AudioClip>& Shared() const { return m_clip; }
    explicit operator bool() const { return m_clip != nullptr; }

private:
    std::shared_ptr<const AudioClip> m_clip;
};

/// A path under the assets (null: no clip). A missing or undecodable file is a fault
/// of the scene file.
template <>
struct FieldCodec<AudioClipRef> {
    static FieldStatus Read(const FieldValue& value, AudioClipRef& out, FieldReadContext& ctx);
};

}  // namespace engine
