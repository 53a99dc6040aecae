#pragma once
// What the three tween components share: which part of a transform a tweened vector
// drives, and the request that runs a component's tween on its own object.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/tween.h"

namespace game {

/// What a tweened 3-vector drives.
enum class TWEEN_TYPE : int32_t { TRANSLATE = 0, ROTATE = 1, SCALE = 2 };

/// The request every tween component sends: on `owner`, its completion called on
/// `owner` as well; the caller adds the update and completion callbacks.
template <typename Request, typename Value>
Request ComponentTween(engine::SceneObject& owner, const Value& from, const Value& to, float duration,
                       tween::EaseType ease, tween::LoopType loop) {
    Request request;
    request.owner = &owner;
    request.from = from;
    request.to = to;
    request.duration = duration;
    request.ease = ease;
    request.loop = loop;
    request.completionTarget = &owner;
    return request;
}

/// Applies a tweened vector: the local (isLocal) or world position, the local or world
/// Euler angles in degrees, or the local scale (whatever isLocal says).
void ApplyTweenValue(engine::Transform& transform, TWEEN_TYPE type, const engine::Vec3& value, bool isLocal);

/// Sends the completion message of a tween component: `message` to `target`, which may
/// have no receiver for it. An empty target does nothing.
void SendTweenCallback(const engine::Ref<engine::SceneObject>& target, const std::string& message);

}  // namespace game
