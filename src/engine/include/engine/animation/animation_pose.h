#pragma once
// Mixes weighted clip samples into one pose and writes it to the transforms under an
// animated object. Animation and Animator both drive their objects through it.
//
// Each frame: Begin, Add every playing clip with its weight, Apply. A property gets
// the weighted mean of the clips that animate it (rotations slerped); when their
// weights add up to less than 1, the rest is made up by the property's rest value, the
// value the transform had before this pose first wrote it (so a property sampled only
// at weight 0 goes back to its rest value). A property no clip sampled this frame is
// left alone.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine_object.h"
#include "engine/math/types.h"

namespace engine {

class SceneObject;
class Transform;

class AnimationPose {
public:
    AnimationPose() = default;
    /// Bindings belong to one object: a copy starts unbound.
    AnimationPose(const AnimationPose&) {}
    AnimationPose& operator=(const AnimationPose&) = delete;

    /// Forgets the samples of the previous frame.
    void Begin();
    /// Samples every curve of `clip` at `clipTime` (already wrapped) with `weight`, 0 or
    /// more (a clip fading out ends at 0). Keeps the clip alive while the pose knows it.
    void Add(const std::shared_ptr<const AnimationClip>& clip, float clipTime, float weight);
    /// Writes the mixed values to the transforms under `root`. A path that names no
    /// transform is skipped, with one warning per path and property.
    /// `component` names the driving component in the warning.
    void Apply(SceneObject& root, const char* component);
    /// Forgets bindings and rest values (another object, say).
    void Reset();

private:
    struct Channel {
        std::string path;
        std::string clipName;  // the first clip that animated it, for the warning
        AnimatedProperty property = AnimatedProperty::Position;
        Ref<Transform> target;
        bool bound = false;   // rest value taken
        bool warned = false;  // missing path reported
        Vec3 restVector{0.0f};
        Quat restRotation = kQuatIdentity;
        bool sampled = false;  // this frame
        float weight = 0.0f;
        Vec3 sum{0.0f};
        Quat mixed = kQuatIdentity;
    };
    struct ClipChannels {
        std::shared_ptr<const AnimationClip> clip;
        std::vector<int> channelOfCurve;
    };

    const ClipChannels& ChannelsOf(const std::shared_ptr<const AnimationClip>& clip);
    int ChannelIndex(const AnimationCurve& curve, const std::string& clipName);
    Transform* Resolve(SceneObject& root, const std::string& path) const;

    std::vector<Channel> m_channels;
    std::vector<ClipChannels> m_clips;
};

}  // namespace engine
