/*
 * Each frame turns the object by a step scaled to the frame's length: an idle step without a drag,
 * otherwise one proportional to the drag.
 */
#include "game/visual/touch_rotation.h"

namespace game {
namespace {

// Degrees per second of the spin without a drag, whatever `speed` says.
constexpr float kIdleSpin = 10.0f;

}  // namespace

void TouchRotation::OnFrame() {
    float drag = engine::Input::GetAxis("Mouse X");
    // A touch replaces the mouse reading even when the finger rests; its zero movement then gives
    // the idle spin.
    if (engine::Input::TouchCount() > 0) drag = engine::Input::GetTouch(0).deltaPosition.x;
    engine::Transform& transform = GetTransform();
    const float deltaTime = engine::Time::DeltaTime();
    // With speed 10, a drag of 2 over 0.02 s gives -0.4°; without a drag the step is +0.2°.
    const float degrees = drag == 0.0f ? deltaTime * kIdleSpin : -(deltaTime * drag * speed);
    transform.Rotate(transform.Up() * degrees);
}

ENGINE_REGISTER(TouchRotation, engine::Behaviour) {
    r.Field("speed", &TouchRotation::speed)
        .Field("cameraRotationSpeed", &TouchRotation::cameraRotationSpeed)
        .Field("perspectiveZoomSpeed", &TouchRotation::perspectiveZoomSpeed)
        .Field("orthoZoomSpeed", &TouchRotation::orthoZoomSpeed)
        .Field("isZoom", &TouchRotation::isZoom);
}

}  // namespace game
