#pragma once
// An animation clip as a component field: set from an asset path in scene files
// ("anim/Recoil.json"), read once through the clip cache while the scene is read.

#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/scene/asset_ref.h"

namespace engine {

using AnimationClipRef = AssetRef<AnimationClip>;

/// A path under the assets (null: no clip). A missing or faulty clip file is a fault
/// of the scene file, reported with the clip file's own faults.
template <>
struct AssetLoader<AnimationClip> {
    static constexpr const char* kExpected = "an animation clip path";
    static FieldStatus Load(const std::string& path, AnimationClipRef& out, FieldReadContext& ctx);
};

}  // namespace engine
