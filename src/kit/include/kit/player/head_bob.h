#pragma once
// The sway of the head while walking: small horizontal and vertical offsets that swing
// with the distance walked, larger when running, smaller when crouched, easing back to
// zero at rest or in the air. The controller adds them to the camera's place; the
// weapon sway reads them. Sits on the player's body.

#include "platform/engine.h"

namespace kit {

class HeadBob : public engine::Behaviour {
public:
    /// Swings per metre walked.
    float frequency = 0.9f;
    float horizontalAmount = 0.035f;
    float verticalAmount = 0.05f;
    float runFactor = 1.5f;
    float crouchFactor = 0.5f;
    /// How fast offsets ease back to rest, per second.
    float restSpeed = 6.0f;

    // Current offsets of the scene's player, in metres, class-wide.
    static float Horizontal();
    static float Vertical();

protected:
    void OnDisable() override;
    void OnFrame() override;

private:
    float m_phase = 0.0f;
};

}  // namespace kit
