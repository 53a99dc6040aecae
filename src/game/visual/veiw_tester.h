#pragma once
// The follow camera's obstruction test: looks along the camera's view, and when
// something other than the player blocks it, eases the follow distance in; when the
// player is seen again and the camera has left the blocked spot, eases it back out.

#include <string>

#include "game/visual/smooth_follow_camera.h"

namespace game {

class VeiwTester : public engine::Behaviour {
public:
    /// Tag of the object the camera must keep in view.
    std::string objectTagToSee = "Player";
    /// Follow distances while blocked and while clear.
    float minimumDistance = 2.0f;
    float maximumDistance = 6.5f;
    /// Seconds; smoothing of the distance change, whose velocity state `velocity` is.
    float smoothTime = 0.3f;
    float velocity = 100.0f;
    /// The follow camera on the same object, taken at creation; without one the test
    /// adjusts nothing.
    engine::Ref<SmoothFollowCamera> FollowBehavoiur;
    /// Where the view was last found blocked.
    engine::Vec3 interruptedPoint{0.0f};

    void OnCreate() override;
    void OnFrame() override;

private:
    bool Blocks(const engine::SceneObject& hit, const SmoothFollowCamera& follow) const;
    void Report(engine::SceneObject& hit);

    engine::Ref<engine::SceneObject> m_reported;  // the hit last written to the log
};

}  // namespace game
