#pragma once
// The engine's side of Time: only the frame loop advances the clock.

namespace engine {

class TimeDriver {
public:
    static void Reset();
    /// Advances game time by `unscaledDelta` times the time scale.
    static void BeginFrame(double unscaledDelta);
    /// While set, Time::DeltaTime reads the fixed step.
    static void SetInFixedStep(bool inFixedStep);
};

}  // namespace engine
