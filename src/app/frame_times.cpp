/*
 * Turns the recorded frame times into a summary and prints it as one line. Summarise sorts a copy,
 * so the recorded order is kept and more frames can be added afterwards. Times stay in seconds
 * until FormatSummary turns the per-frame ones into milliseconds.
 */
#include "app/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace app {
namespace {

// Nearest rank: the smallest time that at least `fraction` of the frames do not exceed.
double Percentile(const std::vector<double>& sorted, double fraction) {
    // For 150 frames and 0.99, 148.5 rounds up to rank 149, which is index 148. The median of 4
    // frames is the second, not a mean of the middle two.
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

FrameTimeSummary FrameTimes::Summarise() const {
    FrameTimeSummary summary;
    // Percentile and back() both need at least one frame.
    if (m_seconds.empty()) return summary;
    std::vector<double> sorted = m_seconds;
    std::sort(sorted.begin(), sorted.end());
    summary.frames = static_cast<long>(sorted.size());
    summary.seconds = std::accumulate(sorted.begin(), sorted.end(), 0.0);
    summary.averageFps = summary.seconds > 0.0 ? static_cast<double>(summary.frames) / summary.seconds : 0.0;
    summary.median = Percentile(sorted, 0.5);
    summary.percentile99 = Percentile(sorted, 0.99);
    summary.worst = sorted.back();
    return summary;
}

std::string FormatSummary(const std::string& label, const FrameTimeSummary& summary) {
    char line[256];
    // A very long label gets the line cut at 255 characters rather than overrunning the buffer.
    std::snprintf(line, sizeof line,
                  "%s: %ld frames in %.2f s, %.1f fps; frame times 50%% %.2f ms, 99%% %.2f ms, worst %.2f ms",
                  label.c_str(), summary.frames, summary.seconds, summary.averageFps, summary.median * 1e3,
                  summary.percentile99 * 1e3, summary.worst * 1e3);
    return line;
}

}  // namespace app
