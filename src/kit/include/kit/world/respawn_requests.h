#pragma once
// Where the kit asks for a body to come back (a health that died without an
// explosion, an explosion that finished): the game installs the mechanism once.
// Without one, the body is left as it is.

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
    static void Request(engine::SceneObject& body, float delay = 0.0f) {
        if (s_handler) s_handler(body, delay);
    }

private:
    static inline RespawnHandler s_handler = nullptr;
};

}  // namespace kit
