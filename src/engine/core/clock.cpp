/*
 * Measures the seconds between successive calls from a replaceable time source, which must count
 * in seconds.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <chrono>

namespace engine {

RealClock::RealClock(double maxFrameTime, std::function<double()> now)
    : m_maxFrameTime(maxFrameTime), m_now(std::move(now)) {
    if (!m_now) {
        m_now = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
    m_last = m_now();
}

double RealClock::NextFrameTime() {
    const double now = m_now();
    // Time running backwards gives 0; a long stall counts as at most m_maxFrameTime.
    const double elapsed = std::clamp(now - m_last, 0.0, m_maxFrameTime);
    m_last = now;
    return elapsed;
}

}  // namespace engine
