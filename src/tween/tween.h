#pragma once
// The value-tween service: eases a 3-vector or a colour from a start to an end value
// over scaled game time, handing each frame's value to a callback, and shakes an
// object's rotation. Tweens belong to a scene object: they die silently with it and
// advance only while it is active in the hierarchy. The service fills the current
// engine's tween slot on the first start and advances right after the per-frame steps
// (after the UI input, whichever was used first); a tween started inside a frame first
// advances in the next one.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/math/types.h"
#include "tween/ease.h"

namespace engine {
class SceneObject;
}

namespace tween {

struct VectorTween {
    /// Required: a request without an owner is refused with a warning.
    engine::SceneObject* owner = nullptr;
    engine::Vec3 from{0.0f}, to{0.0f};
    /// Seconds of one pass; <= 0 ends the pass at the next update.
    float duration = 1.0f;
    /// easeOutExpo when not given.
    std::optional<EaseType> ease;
    LoopType loop = LoopType::none;
    /// Every frame with the current value; at the end of a pass once more with the
    /// exact value that pass ends on.
    std::function<void(const engine::Vec3&)> onUpdate;
    /// onComplete is skipped while this object is gone; the owner when not given.
    engine::SceneObject* completionTarget = nullptr;
    /// At the end of every pass, after the last onUpdate of that pass. After the last
    /// pass the tween has already ended, so this may start its successor.
    std::function<void()> onComplete;
};

struct ColorTween {
    engine::SceneObject* owner = nullptr;
    engine::Color from{0.0f}, to{0.0f};
    float duration = 1.0f;
    std::optional<EaseType> ease;
    LoopType loop = LoopType::none;
    std::function<void(const engine::Color&)> onUpdate;
    engine::SceneObject* completionTarget = nullptr;
    std::function<void()> onComplete;
};

/// Names one started tween or shake; copies name the same one. A default handle names
/// nothing.
class TweenHandle {
public:
    /// Stops the tween where it is: no further callbacks. A shake puts the rotation
    /// back first. Nothing happens when it already ended.
    void Destroy();
    bool IsRunning() const;

    uint64_t id = 0;
};

class Tweens {
public:
    static TweenHandle Start(const VectorTween& request);
    static TweenHandle Start(const ColorTween& request);
    /// Over `time` seconds offsets the object's local rotation each frame by a random
    /// rotation within +-amount degrees per axis, shrinking with the remaining time,
    /// then restores exactly the rotation it had when the shake began. A new shake of
    /// the same object restores and replaces the running one.
    static TweenHandle ShakeRotation(engine::SceneObject& target, const engine::Vec3& amount, float time);

    /// Tweens and shakes started and not yet ended (paused ones included).
    static int RunningCount();
    /// Ends every tween without callbacks (shakes restore their rotation).
    static void DestroyAll();
    /// Advances every tween by `deltaTime` seconds; the engine's tween slot calls it with
    /// engine::Time::DeltaTime(). Calls from inside a tween callback are ignored.
    static void Update(float deltaTime);
};

}  // namespace tween
