/*
 * Looks up the main camera at the moment of the call and starts a tween on it, so this component
 * can sit on another object.
 */
#include "game/visual/main_camera.h"

#include "platform/tween.h"

namespace game {
namespace {

constexpr engine::Vec3 kShakeDegrees{3.0f, 5.0f, 0.0f};
constexpr float kShakeSeconds = 0.5f;

}  // namespace

void MainCamera::ShakeCamera() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        engine::Log::Warning("ShakeCamera: no main camera to shake. Error in: " + Owner().name);
        return;
    }
    // The shake goes to the camera's object, not this component's Owner(); the zero z component
    // leaves that axis out.
    tween::Tweens::ShakeRotation(camera->Owner(), kShakeDegrees, kShakeSeconds);
}

ENGINE_REGISTER(MainCamera, engine::Behaviour) { r.Operation("ShakeCamera", &MainCamera::ShakeCamera); }

}  // namespace game
