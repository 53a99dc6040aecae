#pragma once
// Caps the frame rate by waiting out the rest of each frame's time slot. Slots are
// kept on a steady grid; after a long stall the grid restarts from now instead of
// rushing frames to catch up.

#include <functional>

namespace engine {

class FrameLimiter {
public:
    /// `maxFramesPerSecond` 0 or less: no cap. `now` reads seconds from a steady
    /// source and `sleep` waits a number of seconds (both replaceable for tests).
    explicit FrameLimiter(double maxFramesPerSecond, std::function<double()> now = {},
                          std::function<void(double)> sleep = {});

    void SetMaxFrameRate(double maxFramesPerSecond);
    double MaxFrameRate() const { return m_period > 0.0 ? 1.0 / m_period : 0.0; }
    /// Call once per frame: returns when the next frame may start.
    void Wait();
    /// Seconds Wait would sleep if called now (0: none).
    double TimeLeft() const;

private:
    double m_period = 0.0;
    double m_next = -1.0;
    std::function<double()> m_now;
    std::function<void(double)> m_sleep;
};

}  // namespace engine
