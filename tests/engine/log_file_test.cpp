// The log file: stamped lines, a line that opens each run, and a bound on its size.

#include "engine/core/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {
namespace fs = std::filesystem;

// Gives each test an empty directory of its own. The process id keeps runs at the same time apart,
// and removing the directory first clears what a crashed run with the same id may have left.
class LogFileTest : public ::testing::Test {
protected:
    LogFileTest() : dir(fs::temp_directory_path() / ("log-file-test-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
    }
    ~LogFileTest() override { fs::remove_all(dir); }

    // A missing file gives an empty list, since the first getline already fails.
    static std::vector<std::string> Lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
    // Built from dir, so dir has to be declared first. The "state" folder does not exist when the
    // first test starts, so opening the log has to create it.
    fs::path file = dir / "state" / "fps.log";
};

TEST_F(LogFileTest, EveryLineIsStampedAndEachRunStartsWithItsLine) {
    // The log closes at the end of each pass, and the second pass must add to the file instead of
    // emptying it. The bound of 1 << 20 bytes is far beyond these few lines, so nothing is moved
    // away.
    for (const char* run : {"first", "second"}) {
        LogFileSettings settings{file, 1 << 20, std::string("fps 0.1.0 started: fps --") + run};
        auto log = LogFile::Open(settings);
        ASSERT_NE(log, nullptr);
        log->Write(LogLevel::Info, "Init Prefs");
        log->Write(LogLevel::Warning, "careful");
        log->Write(LogLevel::Error, "broken");
    }
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )";
    const std::vector<std::string> expected = {
        "fps 0.1.0 started: fps --first", "Init Prefs", "warning: careful", "error: broken",
        "fps 0.1.0 started: fps --second", "Init Prefs", "warning: careful", "error: broken",
    };
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(stamp + expected[i]))) << lines[i];
}

TEST_F(LogFileTest, TheFileStaysBoundedAndTheOlderLinesMoveToDotOne) {
    struct Case {
        const char* what;
        std::uintmax_t bigFileBefore;  // bytes of an earlier run's file; 0: none
        int lines;
    };
    const Case cases[] = {
        {"growing during a run", 0, 400},
        {"already too big when opened", 5000, 1},
    };
    constexpr std::uintmax_t kBound = 2000;
    // With the 24 characters of the stamp, a number and the line end, a line takes 66 to 68 bytes.
    // The 400 lines make about 27,000 bytes, over thirteen times the bound, so the file is
    // replaced many times.
    const std::string text(40, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(file.parent_path());
        // One byte less than the size asked for, because the line end supplies the last one.
        if (c.bigFileBefore) std::ofstream(file) << std::string(c.bigFileBefore - 1, 'o') << '\n';
        auto log = LogFile::Open({file, kBound, "run"});
        ASSERT_NE(log, nullptr);
        for (int i = 0; i < c.lines; ++i) log->Write(LogLevel::Info, text + std::to_string(i));

        EXPECT_LE(fs::file_size(file), kBound);
        ASSERT_TRUE(fs::exists(log->OlderFile()));
        // A file that was too big from the start is moved as it is, so the older file may be as
        // large as that one.
        EXPECT_LE(fs::file_size(log->OlderFile()), std::max(kBound, c.bigFileBefore));
        // Nothing is lost between the two files: the newest line is last in the current one,
        // and the current file continues where the older one stopped.
        const std::vector<std::string> current = Lines(file);
        ASSERT_FALSE(current.empty());
        EXPECT_TRUE(current.back().ends_with(text + std::to_string(c.lines - 1))) << current.back();
        if (c.lines > 1) {
            // The number follows the last 'x', so a line ending in "x123" gives 123 and the
            // current file has to begin with 124. With a single line the older file holds just the
            // earlier run's filler and no number.
            const std::string last = Lines(log->OlderFile()).back();
            const int lastOlder = std::stoi(last.substr(last.rfind('x') + 1));
            EXPECT_TRUE(current.front().ends_with(text + std::to_string(lastOlder + 1))) << current.front();
        }
    }
}

}  // namespace
}  // namespace engine
