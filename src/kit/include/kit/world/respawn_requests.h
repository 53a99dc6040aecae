#pragma once
// Where the kit asks for a body to come back (a health that died without an
// explosion, an explosion that finished, a pick-up used up): the game installs the
// mechanism once. Without one, the body is left as it is.

#include "platform/engine.h"

namespace kit {

/// Hides `body` after `delay` seconds and brings it back later, or destroys it when it
/// cannot come back.
using RespawnHandler = void (*)(engine::SceneObject& body, float delay);

class RespawnRequests {
public:
    static bool Install(RespawnHandler handler) {
        s_handler = handler;
        return true;
    }
    /// False when no mechanism is installed: the caller decides what becomes of `body`.
    static bool Request(engine::SceneObject& body, float delay = 0.0f) {
        if (!s_handler) return false;
        s_handler(body, delay);
        return true;
    }

private:
    static inline RespawnHandler s_handler = nullptr;
};

}  // namespace kit
