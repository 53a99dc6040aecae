#pragma once
// The description of an animator's state machine: states that play clips, and
// transitions between them on triggers. Scene files give them as
//
//   "states": [{"name": "Idle", "clip": "anim/Idle.json", "speed": 1, "loop": true}],
//   "transitions": [{"from": "Idle", "to": "Walk", "trigger": "Walk", "duration": 0.2},
//                   {"from": "Any", "to": "Death", "trigger": "Death"}]

#include <string>

#include "engine/animation/animation_clip_ref.h"
#include "engine/scene/field_codec.h"

namespace engine {

struct AnimatorState {
    /// Unique within its animator; "Any" is reserved for transitions from any state.
    std::string name;
    /// May be empty: the state then moves nothing.
    AnimationClipRef clip;
    /// Playback speed (2: twice as fast; negative: backwards).
    float speed = 1.0f;
    /// A looping state starts its clip again at the end (a ping-pong clip runs back);
    /// otherwise it holds the clip's last pose.
    bool loop = true;
};

/// The `from` of a transition that may leave any state.
inline constexpr const char* kAnyState = "Any";

struct AnimatorTransition {
    /// A state's name, or kAnyState.
    std::string from;
    std::string to;
    /// The trigger's name; triggers are matched by its hash (Animator::StringToHash).
    std::string trigger;
    /// Seconds of cross-fade from the pose of the state left; 0 switches at once.
    float duration = 0.0f;
};

/// An object with "name" (required), "clip", "speed", "loop".
template <>
struct FieldCodec<AnimatorState> {
    static FieldStatus Read(const FieldValue& value, AnimatorState& out, FieldReadContext& ctx);
};

/// An object with "from", "to", "trigger" (required) and "duration".
template <>
struct FieldCodec<AnimatorTransition> {
    static FieldStatus Read(const FieldValue& value, AnimatorTransition& out, FieldReadContext& ctx);
};

}  // namespace engine
