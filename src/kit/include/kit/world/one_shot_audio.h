#pragma once
// A clip played once at a point by an object of its own, which goes when the clip ends.

#include "platform/engine.h"

namespace kit {

class OneShotAudio {
public:
    /// Makes a sound object at `position` playing `clip` (none: silent) and destroys it
    /// after `lifetime` seconds, or after the clip's length when `lifetime` is 0 (at the
    /// end of the frame for no clip). With a `parent` the object is made under it (still
    /// at the world `position`) and goes with it: made there rather than moved there, so
    /// the engine's ordered lists need not sort again. Always returns the new object's
    /// transform.
    static engine::Transform& Play(const engine::AudioClipRef& clip, engine::Vec3 position, float lifetime = 0.0f,
                                   engine::SceneObject* parent = nullptr);
};

}  // namespace kit
