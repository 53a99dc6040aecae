#pragma once
// Offers a short rotation shake of the main camera to scene bindings.

#include "platform/engine.h"

namespace game {

class MainCamera : public engine::Behaviour {
public:
    /// Shakes the main camera's rotation for half a second (up to 3° about x, 5° about
    /// y); without a main camera, warns and does nothing.
    void ShakeCamera();
};

}  // namespace game
