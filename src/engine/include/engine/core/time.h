#pragma once
// Game time as the current frame sees it. The engine advances it once per frame;
// behaviours read it. All values in seconds.

#include <cstdint>

namespace engine {

class Time {
public:
    /// Scaled time of this frame (the fixed step while a fixed step runs).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    /// Frame time smoothed over recent frames.
    static float SmoothDeltaTime();
    static float TimeScale();
    /// Negative scales are treated as 0.
    static void SetTimeScale(float scale);
    /// Scaled time since start, in double precision (what scaled waits compare).
    static double GameTime();
    static float Now() { return static_cast<float>(GameTime()); }
    static double UnscaledTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static uint64_t FrameCount();
    /// True while the current engine runs a frame (its steps, routines, callbacks); false
    /// between frames and outside any engine.
    static bool InFrame();
    /// Real time since the engine started.
    static double RealtimeSinceStartup();
};

}  // namespace engine
