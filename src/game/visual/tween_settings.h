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

/// Sends the completion message of a tween component: `message` to `target`, which may
/// have no receiver for it. An empty target does nothing.
void SendTweenCallback(const engine::Ref<engine::SceneObject>& target, const std::string& message);

}  // namespace game
