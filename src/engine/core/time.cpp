/*
 * Keeps the frame clock: TimeDriver::BeginFrame advances one shared state, and the Time getters
 * read it until the next frame. Scaled and unscaled time run side by side, so a scale of 0 stops
 * game time while unscaled time goes on.
 */
#include "engine/core/time.h"
#include "engine/core/time_driver.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

struct TimeState {
    double gameTime = 0.0;
    double unscaledTime = 0.0;
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    float smoothDelta = 0.0f;
    float scale = 1.0f;
    float fixedDelta = 0.02f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TimeState& State() {
    static TimeState state;
    return state;
}

// Weight of the newest frame in the smoothed frame time.
constexpr float kSmoothing = 0.2f;

}  // namespace

// Inside a fixed step, callers get the fixed step length, so the same code works in both kinds of
// update.
float Time::DeltaTime() { return State().inFixedStep ? State().fixedDelta : State().delta; }
float Time::UnscaledDeltaTime() { return State().unscaledDelta; }
float Time::SmoothDeltaTime() { return State().smoothDelta; }
float Time::TimeScale() { return State().scale; }
// A negative scale becomes 0, so scaling cannot turn time backwards.
void Time::SetTimeScale(float scale) { State().scale = std::max(0.0f, scale); }
double Time::GameTime() { return State().gameTime; }
double Time::UnscaledTime() { return State().unscaledTime; }
float Time::FixedDeltaTime() { return State().fixedDelta; }
void Time::SetFixedDeltaTime(float step) { State().fixedDelta = std::max(0.0001f, step); }
uint64_t Time::FrameCount() { return State().frameCount; }

double Time::RealtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - State().start).count();
}

// Also restores the scale and fixed step to their defaults and restarts the real-time clock.
void TimeDriver::Reset() { State() = TimeState{}; }

void TimeDriver::BeginFrame(double unscaledDelta) {
    TimeState& s = State();
    s.unscaledDelta = static_cast<float>(unscaledDelta);
    s.delta = static_cast<float>(unscaledDelta * s.scale);
    // The first frame sets the value outright instead of easing up from 0. After that, a smoothed
    // 0.010 followed by a delta of 0.020 gives 0.012.
    s.smoothDelta = s.frameCount == 0 ? s.delta : s.smoothDelta + (s.delta - s.smoothDelta) * kSmoothing;
    // Summed in double from the unrounded product, not from the float delta, so rounding does not
    // build up.
    s.gameTime += unscaledDelta * s.scale;
    s.unscaledTime += unscaledDelta;
    ++s.frameCount;
}

void TimeDriver::SetInFixedStep(bool inFixedStep) { State().inFixedStep = inFixedStep; }

}  // namespace engine
