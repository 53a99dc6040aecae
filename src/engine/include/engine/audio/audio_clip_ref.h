#pragma once
// A sound clip as a component field: set from an asset path in scene files, decoded
// once through the clip cache while the scene is read.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/asset_ref.h"

namespace engine {

using AudioClipRef = AssetRef<AudioClip>;

/// A path under the assets (null: no clip). A missing or undecodable file is a fault
/// of the scene file.
template <>
struct AssetLoader<AudioClip> {
    static constexpr const char* kExpected = "a sound clip path";
    static FieldStatus Load(const std::string& path, AudioClipRef& out, FieldReadContext& ctx);
};

}  // namespace engine
