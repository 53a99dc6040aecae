#pragma once
// Spins its object about its own vertical axis: 10° a second by itself, or after a
// horizontal mouse drag or the first touch's movement.

#include "platform/engine.h"

namespace game {

class TouchRotation : public engine::Behaviour {
public:
    /// Degrees per unit of drag per second.
    float speed = 10.0f;
    // Scene values that no behaviour depends on.
    float cameraRotationSpeed = 5.0f;
    float perspectiveZoomSpeed = 0.5f;
    float orthoZoomSpeed = 0.5f;
    bool isZoom = false;

    /// A drag to the right turns it against the idle spin; frames without a drag spin.
    void OnFrame() override;
};

}  // namespace game
