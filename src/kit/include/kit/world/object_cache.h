#pragma once
// A scene-wide holder for objects that must outlive what made them (debris, shells,
// timers): moved under it, they no longer die with their maker.

#include "platform/engine.h"

namespace kit {

class ObjectCache {
public:
    /// Moves `object` under the holder object "LevelCache" of the loaded scene (made on
    /// first use), keeping its world placement; returns the same transform.
    static engine::Transform& Add(engine::Transform& object);
};

}  // namespace kit
