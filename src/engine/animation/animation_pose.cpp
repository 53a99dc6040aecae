/*
 * Blends samples of several clips into the local transforms at and below a root object. A frame
 * calls Begin to clear the sums, Add for each playing clip, then Apply to write the result. Curves
 * with the same path and property share a channel, which is where clips mix. Channels outlive the
 * frame, so bindings, rest values and warnings already given carry over.
 */
#include "engine/animation/animation_pose.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/math/rotation.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

bool IsUnder(const Transform& target, const SceneObject& root) {
    const SceneObject& object = target.Owner();
    return &object == &root || object.IsDescendantOf(root);
}

const char* PropertyName(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position: return "position";
        case AnimatedProperty::Rotation: return "rotation";
        case AnimatedProperty::Scale: return "scale";
    }
    return "property";
}

}  // namespace

// Clears the frame's sums alone. Dropping the rest values too would make Apply capture an animated
// pose as the rest pose.
void AnimationPose::Begin() {
    for (Channel& channel : m_channels) {
        channel.sampled = false;
        channel.weight = 0.0f;
        channel.sum = Vec3{0.0f};
        channel.mixed = kQuatIdentity;
    }
}

void AnimationPose::Add(const std::shared_ptr<const AnimationClip>& clip, float clipTime, float weight) {
    // The negated comparison refuses NaN along with negative weights; 0 is let through on purpose.
    if (!clip || !(weight >= 0.0f)) return;
    const ClipChannels& channels = ChannelsOf(clip);
    for (size_t i = 0; i < clip->curves.size(); ++i) {
        const AnimationCurve& curve = clip->curves[i];
        if (curve.Empty()) continue;
        // channelOfCurve runs parallel to the clip's curves, so the curve list must not change
        // once the clip has been added.
        Channel& channel = m_channels[static_cast<size_t>(channels.channelOfCurve[i])];
        // Set even for weight 0, so that Apply writes the rest value, as on the last frame of a
        // clip that has faded out.
        channel.sampled = true;
        if (weight == 0.0f) continue;
        const float total = channel.weight + weight;
        if (curve.IsRotation()) {
            // Incremental slerp: with two samples this is exactly slerp(a, b, wb / (wa + wb)).
            const Quat sample = curve.EvaluateRotation(clipTime);
            // With three or more samples the result depends on the order in which they are added.
            channel.mixed = channel.weight > 0.0f ? Slerp(channel.mixed, sample, weight / total) : sample;
        } else {
            channel.sum += curve.EvaluateVector(clipTime) * weight;
        }
        channel.weight = total;
    }
}

void AnimationPose::Apply(SceneObject& root, const char* component) {
    for (Channel& channel : m_channels) {
        if (!channel.sampled) continue;
        Transform* target = channel.target.Get();
        // A target that was destroyed or moved out of the root is looked up again by path.
        // Clearing `bound` makes the new target supply its own rest values.
        if (!target || target->IsPendingDestroy() || !IsUnder(*target, root)) {
            target = Resolve(root, channel.path);
            channel.target = target;
            channel.bound = false;
        }
        if (!target) {
            if (!channel.warned)
                Log::Warning(std::string(component) + " on '" + root.name + "': clip '" + channel.clipName +
                             "' animates the " + PropertyName(channel.property) + " of '" + channel.path +
                             "', which is not there");
            // Limits the warning to one per channel. The lookup is still repeated on later frames,
            // so an object that appears afterwards is animated.
            channel.warned = true;
            continue;
        }
        if (!channel.bound) {
            // Captured before the first write to this target, while it still has its own values;
            // later frames blend against them.
            channel.restVector = channel.property == AnimatedProperty::Scale ? target->LocalScale()
                                                                             : target->LocalPosition();
            channel.restRotation = target->LocalRotation();
            channel.bound = true;
        }
        const float weight = channel.weight;
        switch (channel.property) {
            case AnimatedProperty::Rotation:
                // Below full weight the rest rotation fills the remainder: at 0.25 the object
                // turns a quarter of the way from rest to the mix.
                target->SetLocalRotation(weight >= 1.0f ? channel.mixed
                                                        : Slerp(channel.restRotation, channel.mixed, weight));
                break;
            case AnimatedProperty::Position:
            case AnimatedProperty::Scale: {
                // Weights 1 and 1 with samples 2 and 4 give 6 / 2 = 3. A weight of 0.25 with
                // sample 4 and rest 2 gives 1 + 2 * 0.75 = 2.5.
                const Vec3 value = weight >= 1.0f ? channel.sum / weight
                                                  : channel.sum + channel.restVector * (1.0f - weight);
                if (channel.property == AnimatedProperty::Position) target->SetLocalPosition(value);
                else target->SetLocalScale(value);
                break;
            }
        }
    }
}

// Both lists must go together, since m_clips holds indices into m_channels.
void AnimationPose::Reset() {
    m_channels.clear();
    m_clips.clear();
}

// Maps a clip's curves to channels once, then finds it again by pointer. The entry shares
// ownership, so the address cannot pass to another clip meanwhile. The reference is good until
// another clip is added.
const AnimationPose::ClipChannels& AnimationPose::ChannelsOf(const std::shared_ptr<const AnimationClip>& clip) {
    for (const ClipChannels& known : m_clips)
        if (known.clip == clip) return known;
    ClipChannels added;
    added.clip = clip;
    added.channelOfCurve.reserve(clip->curves.size());
    for (const AnimationCurve& curve : clip->curves) added.channelOfCurve.push_back(ChannelIndex(curve, clip->name));
    m_clips.push_back(std::move(added));
    return m_clips.back();
}

int AnimationPose::ChannelIndex(const AnimationCurve& curve, const std::string& clipName) {
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].property == curve.property && m_channels[i].path == curve.path) return static_cast<int>(i);
    Channel& added = m_channels.emplace_back();
    added.path = curve.path;
    // A shared channel keeps the name of the clip that created it, which is the one the warning
    // shows.
    added.clipName = clipName;
    added.property = curve.property;
    return static_cast<int>(m_channels.size() - 1);
}

// "Arm/Hand" goes from the root to its child Arm and on to Hand; an empty path is the root itself.
// A missing part ends the walk with null.
Transform* AnimationPose::Resolve(SceneObject& root, const std::string& path) const {
    SceneObject* object = &root;
    std::string_view rest = path;
    while (object && !rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Empty parts ("Arm//Hand", a trailing slash) are skipped.
        if (!part.empty()) object = object->FindChild(part);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return object && !object->IsPendingDestroy() ? &object->GetTransform() : nullptr;
}

}  // namespace engine
