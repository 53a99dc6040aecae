#pragma once
// Frame times of a timed run and the one line that sums them up.

#include <string>
#include <vector>

namespace app {

struct FrameTimeSummary {
    long frames = 0;
    double seconds = 0.0;
    double averageFps = 0.0;
    /// Frame times in seconds: the median, the 99th percentile (nearest rank) and the longest.
    double median = 0.0;
    double percentile99 = 0.0;
    double worst = 0.0;
};

class FrameTimes {
public:
    /// Room for `frames` frames, so recording allocates nothing on the way.
    explicit FrameTimes(size_t frames) { m_seconds.reserve(frames); }
    void Record(double seconds) { m_seconds.push_back(seconds); }
    /// All zeros when nothing was recorded.
    FrameTimeSummary Summarise() const;

private:
    std::vector<double> m_seconds;
};

/// "<label>: 1800 frames in 28.42 s, 63.3 fps; frame times 50% 15.10 ms, 99% 21.04 ms, worst 30.21 ms"
std::string FormatSummary(const std::string& label, const FrameTimeSummary& summary);

}  // namespace app
