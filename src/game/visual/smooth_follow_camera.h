#pragma once
// A third-person camera: trails its target at a distance behind and a height above,
// turning smoothly after the target's heading, and can turn the target a quarter turn
// on request (a scene binding), at most once a second.

#include "platform/engine.h"

namespace game {

class SmoothFollowCamera : public engine::Behaviour {
public:
    /// None: the camera stays where it is.
    engine::Ref<engine::Transform> target;
    /// Horizontal distance behind the target; VeiwTester shortens and lengthens it.
    float distance = 10.0f;
    /// Above the target's position.
    float height = 5.0f;
    /// Follow rates per second of the height and of the heading.
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    /// False during the second after a view change.
    bool isReadyToChange = true;
    /// Added to the target's height for the point looked at.
    float heightOffset = 0.0f;

    /// Follows the target after every frame's steps.
    void OnAfterFrame() override;
    /// Turns the target to its yaw + 90° (pitch and roll cleared); ignored during the
    /// second after the last change.
    void ChangeCameraView();
    void ResetChanger();
};

}  // namespace game
