#pragma once
// An animation clip as a component field: set from an asset path in scene files
// ("anim/Recoil.json"), read once through the clip cache while the scene is read.

#include <memory>
#include <string>
#include <utility>

#include "engine/animation/animation_clip.h"
#include "engine/scene/field_codec.h"

namespace engine {

class AnimationClipRef {
public:
    AnimationClipRef() = default;
    AnimationClipRef(std::shared_ptr<const AnimationClip> clip) : m_clip(std::move(clip)) {}
    AnimationClipRef(std::shared_ptr<AnimationClip> clip) : m_clip(std::move(clip)) {}
    const AnimationClip* Get() const { return m_clip.get(); }
    const AnimationClip* operator->() const { return m_clip.get(); }
    const std::shared_ptr<const AnimationClip>& Shared() const { return m_clip; }
    explicit operator bool() const { return m_clip != nullptr; }

private:
    std::shared_ptr<const AnimationClip> m_clip;
};

/// A path under the assets (null: no clip). A missing or faulty clip file is a fault
/// of the scene file, reported with the clip file's own faults.
template <>
struct FieldCodec<AnimationClipRef> {
    static FieldStatus Read(const FieldValue& value, AnimationClipRef& out, FieldReadContext& ctx);
};

}  // namespace engine
