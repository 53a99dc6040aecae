/*
 * Places the camera behind and above its target, then aims it. Heading and height are smoothed by
 * closing part of the remaining gap each frame, while the distance applies in full. The previous
 * heading and height are read back from the camera's transform, so whatever else moves it affects
 * the next step. Separately, ChangeCameraView turns the target, and isReadyToChange blocks repeats
 * until a delayed call resets it.
 */
#include "game/visual/smooth_follow_camera.h"

namespace game {
namespace {

constexpr float kQuarterTurn = 90.0f;
constexpr float kChangeInterval = 1.0f;

}  // namespace

void SmoothFollowCamera::OnAfterFrame() {
    const engine::Transform* followed = target.Get();
    if (!followed) return;
    engine::Transform& self = GetTransform();
    const float deltaTime = engine::Time::DeltaTime();
    const engine::Vec3 targetPosition = followed->Position();

    // At a damping of 3 and a frame of 0.02 s this closes 6% of the gap, so 3° of a 50°
    // difference. An angle-aware blend is needed because headings wrap at 360°.
    const float heading = engine::LerpAngle(self.EulerAngles().y, followed->EulerAngles().y, rotationDamping * deltaTime);
    const float currentHeight = engine::Lerp(self.Position().y, targetPosition.y + height, heightDamping * deltaTime);
    // Only the yaw is used, so the offset stays horizontal whatever the target's pitch; y is then
    // replaced by the smoothed height.
    engine::Vec3 position = targetPosition - engine::FromEuler({0.0f, heading, 0.0f}) * engine::kVecForward * distance;
    position.y = currentHeight;
    self.SetPosition(position);
    // Has to follow the move, since the view direction depends on the new position. The resulting
    // yaw is the heading read back next frame.
    self.LookAt({targetPosition.x, targetPosition.y + heightOffset, targetPosition.z});
}

void SmoothFollowCamera::ChangeCameraView() {
    engine::Transform* followed = target.Get();
    // A request made during the wait is dropped, not queued.
    if (!isReadyToChange || !followed) return;
    followed->SetLocalEulerAngles({0.0f, followed->LocalEulerAngles().y + kQuarterTurn, 0.0f});
    isReadyToChange = false;
    CallLater("ResetChanger", kChangeInterval);
}

void SmoothFollowCamera::ResetChanger() { isReadyToChange = true; }

ENGINE_REGISTER(SmoothFollowCamera, engine::Behaviour) {
    r.Field("target", &SmoothFollowCamera::target)
        .Field("distance", &SmoothFollowCamera::distance)
        .Field("height", &SmoothFollowCamera::height)
        .Field("heightDamping", &SmoothFollowCamera::heightDamping)
        .Field("rotationDamping", &SmoothFollowCamera::rotationDamping)
        .Field("isReadyToChange", &SmoothFollowCamera::isReadyToChange)
        .Field("heightOffset", &SmoothFollowCamera::heightOffset);
    // ResetChanger is registered because CallLater refers to it by this name; if the two differed,
    // the view could not be changed again.
    r.Operation("ChangeCameraView", &SmoothFollowCamera::ChangeCameraView)
        .Operation("ResetChanger", &SmoothFollowCamera::ResetChanger);
}

}  // namespace game
