// The figures --measure prints.

#include <gtest/gtest.h>

#include "app/measure.h"

namespace {

// Checks the memory figures from parsing to printing: made-up status texts with known answers,
// then the running process, then the exact wording of the lines. Both the resident and the peak
// value must be found, or the parser returns nothing.
TEST(MeasureTest, ResidentMemoryIsReadFromTheStatusText) {
    struct Case {
        const char* name;
        const char* status;
        std::optional<app::ResidentMemory> expected;
    };
    // The two keys come in either order, and the expected pair is always resident first, then
    // peak.
    const Case cases[] = {
        {"both keys", "Name:\tfps\nVmHWM:\t  164888 kB\nVmRSS:\t  137472 kB\n", app::ResidentMemory{137472, 164888}},
        // A key inside another key's name must not be taken for it.
        {"look-alike key", "XVmRSS:\t1 kB\nVmRSS:\t2 kB\nVmHWM:\t3 kB\n", app::ResidentMemory{2, 3}},
        {"no peak", "VmRSS:\t2 kB\n", std::nullopt},
        {"no number", "VmRSS:\t kB\nVmHWM:\t3 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto memory = app::ParseResidentMemory(c.status);
        // Stopping on a mismatch makes the dereferences below valid for both sides.
        ASSERT_EQ(memory.has_value(), c.expected.has_value());
        if (!memory) continue;
        EXPECT_EQ(memory->residentKiB, c.expected->residentKiB);
        EXPECT_EQ(memory->peakKiB, c.expected->peakKiB);
    }
}

TEST(MeasureTest, OwnProcessHasAResidentSetNoLargerThanItsPeak) {
    const auto memory = app::ReadResidentMemory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(memory->residentKiB, 0);
    EXPECT_LE(memory->residentKiB, memory->peakKiB);
}

TEST(MeasureTest, LinesAreInMebibytesAndSeconds) {
    // 137472 / 1024 is 134.25, printed as 134.2; 164888 / 1024 is about 161.02.
    EXPECT_EQ(app::FormatMemory(app::ResidentMemory{137472, 164888}),
              "measure: resident 134.2 MiB settled, 161.0 MiB peak");
    EXPECT_EQ(app::FormatMemory(std::nullopt), "measure: resident memory unknown (no /proc/self/status)");
    // Elapsed time is rounded to milliseconds, while the clock time keeps six decimals.
    EXPECT_EQ(app::FormatFirstFrame(0.1044, 1766500000.25), "measure: first frame 0.104 s after main, at 1766500000.250000 s");
    EXPECT_EQ(app::FormatStep("window open", 0.0521), "measure: window open 0.052 s after main");
}

}  // namespace
