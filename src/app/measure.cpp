/*
 * Collects start-up timings in one process-wide state and prints them, along with the resident
 * memory figures. Steps go into a fixed array while the start-up runs; the first finished frame
 * prints them together and closes the collection. Memory is read from the kernel's status text
 * only when Finish asks for it. Enable(true) has to come before the steps that should be noted, as
 * a step that arrives while measuring is off is dropped.
 */
#include "app/measure.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {
namespace {

// "VmRSS:	  137472 kB": the number after the key, none when the key is missing or bad.
std::optional<long> StatusKiB(std::string_view status, std::string_view key) {
    size_t at = 0;
    while ((at = status.find(key, at)) != std::string_view::npos) {
        // A match counts only at the start of a line, so a key that is the tail of a longer name
        // is passed over.
        if (at == 0 || status[at - 1] == '\n') break;
        at += key.size();
    }
    if (at == std::string_view::npos) return std::nullopt;
    at += key.size();
    while (at < status.size() && (status[at] == ' ' || status[at] == '\t')) ++at;
    long value = 0;
    // Tells a real 0 from a key with no number after it, which gives none.
    bool digits = false;
    for (; at < status.size() && status[at] >= '0' && status[at] <= '9'; ++at) {
        value = value * 10 + (status[at] - '0');
        digits = true;
    }
    if (!digits) return std::nullopt;
    return value;
}

std::string Mebibytes(long kib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024.0);
    return text;
}

// The start-up has fewer steps than this; more are dropped.
constexpr size_t kMaxSteps = 16;

struct Step {
    // Only the pointer is kept, so the text must live until FirstFrameDone prints it.
    const char* name;
    double secondsAfterMain;
};

struct MeasureState {
    bool enabled = false;
    bool firstFrameSaid = false;
    // Starts as the time of the first State() call; MarkMain overwrites it, and the seconds after
    // main are counted from it.
    std::chrono::steady_clock::time_point main = std::chrono::steady_clock::now();
    std::array<Step, kMaxSteps> steps{};
    size_t stepCount = 0;
};

MeasureState& State() {
    static MeasureState state;
    return state;
}

double SecondsAfterMain(const MeasureState& state) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - state.main).count();
}

}  // namespace

std::optional<ResidentMemory> ParseResidentMemory(std::string_view status) {
    const auto resident = StatusKiB(status, "VmRSS:");
    const auto peak = StatusKiB(status, "VmHWM:");
    if (!resident || !peak) return std::nullopt;
    return ResidentMemory{*resident, *peak};
}

std::optional<ResidentMemory> ReadResidentMemory() {
    std::ifstream file("/proc/self/status");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return ParseResidentMemory(text.str());
}

std::string FormatFirstFrame(double secondsAfterMain, double wallClockSeconds) {
    char text[96];
    std::snprintf(text, sizeof text, "measure: first frame %.3f s after main, at %.6f s", secondsAfterMain,
                  wallClockSeconds);
    return text;
}

std::string FormatStep(const char* step, double secondsAfterMain) {
    char text[96];
    std::snprintf(text, sizeof text, "measure: %s %.3f s after main", step, secondsAfterMain);
    return text;
}

std::string FormatMemory(const std::optional<ResidentMemory>& memory) {
    if (!memory) return "measure: resident memory unknown (no /proc/self/status)";
    return "measure: resident " + Mebibytes(memory->residentKiB) + " settled, " + Mebibytes(memory->peakKiB) + " peak";
}

void StartupMeasure::MarkMain() { State().main = std::chrono::steady_clock::now(); }

void StartupMeasure::Enable(bool on) { State().enabled = on; }

void StartupMeasure::StepDone(const char* step) {
    MeasureState& state = State();
    if (!state.enabled || state.firstFrameSaid || state.stepCount == kMaxSteps) return;
    state.steps[state.stepCount++] = {step, SecondsAfterMain(state)};
}

void StartupMeasure::FirstFrameDone() {
    MeasureState& state = State();
    if (!state.enabled || state.firstFrameSaid) return;
    state.firstFrameSaid = true;
    // Both clocks are read before anything is printed, so the output does not add to the figures.
    // The steady clock does not jump when the system time is set; the system clock gives a time
    // other programs can compare with.
    const double afterMain = SecondsAfterMain(state);
    const double wallClock =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (size_t i = 0; i < state.stepCount; ++i)
        std::cout << FormatStep(state.steps[i].name, state.steps[i].secondsAfterMain) << "\n";
    std::cout << FormatFirstFrame(afterMain, wallClock) << std::endl;
}

void StartupMeasure::Finish() {
    if (State().enabled) std::cout << FormatMemory(ReadResidentMemory()) << std::endl;
}

}  // namespace app
