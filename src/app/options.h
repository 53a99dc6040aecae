#pragma once
// The command line of the fps program.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    /// Frames to run before exiting; none: run until the game quits.
    std::optional<long> frames;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the arguments were understood
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);
std::string UsageText();

}  // namespace app
