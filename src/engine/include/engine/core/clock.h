#pragma once
// What drives the frames: a fixed clock for tests and headless runs, the real clock
// (with the frame time capped, so a stall does not become a giant step) with a window.

#include <functional>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    /// Unscaled time of the frame about to run, in seconds.
    virtual double NextFrameTime() = 0;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(double frameTime = 1.0 / 60.0) : m_frameTime(frameTime) {}
    double NextFrameTime() override { return m_frameTime; }

private:
    double m_frameTime;
};

class RealClock : public Clock {
public:
    /// `now` reads seconds from a steady source (replaceable for tests).
    explicit RealClock(double maxFrameTime = 1.0 / 3.0, std::function<double()> now = {});
    /// Time since the previous call (since construction the first time), capped.
    double NextFrameTime() override;

private:
    double m_maxFrameTime;
    std::function<double()> m_now;
    double m_last;
};

}  // namespace engine
