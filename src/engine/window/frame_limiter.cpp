/*
 * Paces frames against the planned time of the next slot: Wait sleeps until then and moves it on
 * by one period, and TimeLeft works out the same delay without changing anything. A negative slot
 * time means no grid has started.
 */
#include "engine/window/frame_limiter.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

FrameLimiter::FrameLimiter(double maxFramesPerSecond, std::function<double()> now, std::function<void(double)> sleep)
    : m_now(std::move(now)), m_sleep(std::move(sleep)) {
    if (!m_now)
        m_now = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    if (!m_sleep) m_sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    SetMaxFrameRate(maxFramesPerSecond);
}

void FrameLimiter::SetMaxFrameRate(double maxFramesPerSecond) {
    m_period = maxFramesPerSecond > 0.0 ? 1.0 / maxFramesPerSecond : 0.0;
    // Forgets the old grid, so the next Wait starts one with the new period and returns without
    // sleeping.
    m_next = -1.0;
}

double FrameLimiter::TimeLeft() const {
    if (m_period <= 0.0 || m_next < 0.0) return 0.0;
    const double now = m_now();
    if (now > m_next + m_period) return 0.0;  // Wait restarts the grid
    return std::max(m_next - now, 0.0);
}

void FrameLimiter::Wait() {
    if (m_period <= 0.0) return;
    const double now = m_now();
    if (m_next < 0.0 || now > m_next + m_period) {
        // First frame, or a stall longer than a slot: restart the grid.
        m_next = now + m_period;
        return;
    }
    if (now < m_next) m_sleep(m_next - now);
    // Steps from the planned time, not the clock: at 50 frames per second, a frame 5 ms late still
    // leaves the next slot 20 ms after the planned one.
    m_next += m_period;
}

}  // namespace engine
