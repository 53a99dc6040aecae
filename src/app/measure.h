#pragma once
// What --measure prints: when each step of the start-up ended, when the first frame was
// shown and how much memory the process holds, read from the kernel's own accounting
// (/proc/self/status).

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct ResidentMemory {
    /// Resident set now and its highest point so far, in KiB.
    long residentKiB = 0;
    long peakKiB = 0;
};

/// Reads VmRSS and VmHWM out of a /proc/<pid>/status text; none when either is missing.
std::optional<ResidentMemory> ParseResidentMemory(std::string_view status);
/// This process's figures; none where /proc cannot be read.
std::optional<ResidentMemory> ReadResidentMemory();

/// "measure: first frame 0.104 s after main, at 1766500000.123456 s" (the wall-clock time,
/// so a script that notes the launch can tell the whole start-up).
std::string FormatFirstFrame(double secondsAfterMain, double wallClockSeconds);
/// "measure: window open 0.052 s after main".
std::string FormatStep(const char* step, double secondsAfterMain);
/// "measure: resident 137.4 MiB settled, 161.0 MiB peak" (or why it is unknown).
std::string FormatMemory(const std::optional<ResidentMemory>& memory);

/// Times the start-up from main's first line and prints the measure lines once asked.
class StartupMeasure {
public:
    /// Notes the time; call first thing in main.
    static void MarkMain();
    /// Notes when a step of the start-up ended (`step` a literal, it is kept); the steps
    /// are printed, in the order noted, with the first-frame line, so printing them does
    /// not weigh on the start-up. Steps past the first frame are not noted.
    static void StepDone(const char* step);
    /// Prints the steps and the first-frame line the first time it is called (nothing
    /// when not enabled). Call once the first frame is on the screen.
    static void FirstFrameDone();
    /// Prints the memory line (nothing when not enabled).
    static void Finish();
    static void Enable(bool on);
};

}  // namespace app
