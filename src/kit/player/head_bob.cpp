/*
 * Computes the sway of the view while the player walks. OnFrame advances a phase by the distance
 * covered, so the rhythm follows the speed, and leaves two offsets in shared variables that
 * FirstPersonController adds to the camera position. Off the ground or at rest the offsets ease
 * back to zero.
 */
#include "kit/player/head_bob.h"

#include <cmath>

#include "kit/player/first_person_controller.h"

namespace kit {

namespace {
constexpr float kTwoPi = 6.28318530718f;
float g_horizontal = 0.0f;
float g_vertical = 0.0f;
}  // namespace

float HeadBob::Horizontal() { return g_horizontal; }
float HeadBob::Vertical() { return g_vertical; }

void HeadBob::OnDisable() {
    g_horizontal = 0.0f;
    g_vertical = 0.0f;
}

void HeadBob::OnFrame() {
    const float dt = engine::Time::DeltaTime();
    if (dt <= 0.0f) return;
    if (FirstPersonController::IsMoving() && FirstPersonController::IsGrounded()) {
        float scale = FirstPersonController::IsRunning() ? runFactor : 1.0f;
        if (FirstPersonController::IsCrouched()) scale *= crouchFactor;
        // Wraps at two full turns, not one, because the sines below take half the phase; wrapping
        // at one turn would flip the sideways offset.
        m_phase = std::fmod(m_phase + FirstPersonController::Speed() * dt * frequency * kTwoPi, 2.0f * kTwoPi);
        // Side to side once per two steps, up and down once per step.
        g_horizontal = std::sin(m_phase * 0.5f) * horizontalAmount * scale;
        g_vertical = -std::abs(std::sin(m_phase * 0.5f)) * verticalAmount * scale;
        return;
    }
    // Capped at 1, so a long frame ends at zero instead of swinging past it.
    const float ease = std::min(1.0f, restSpeed * dt);
    g_horizontal -= g_horizontal * ease;
    g_vertical -= g_vertical * ease;
}

ENGINE_REGISTER(HeadBob, engine::Behaviour) {
    r.Field("frequency", &HeadBob::frequency);
    r.Field("horizontalAmount", &HeadBob::horizontalAmount);
    r.Field("verticalAmount", &HeadBob::verticalAmount);
    r.Field("runFactor", &HeadBob::runFactor);
    r.Field("crouchFactor", &HeadBob::crouchFactor);
    r.Field("restSpeed", &HeadBob::restSpeed);
}

}  // namespace kit
