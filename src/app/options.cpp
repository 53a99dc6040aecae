#include "app/options.h"

#include <charconv>

namespace app {
namespace {

std::optional<long> ParseCount(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || value < 0) return std::nullopt;
    return value;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            parsed.options.help = true;
        } else if (argument == "--headless") {
            parsed.options.headless = true;
        } else if (argument == "--frames") {
            if (i + 1 >= arguments.size()) {
                parsed.error = "--frames needs a number of frames";
                return parsed;
            }
            parsed.options.frames = ParseCount(arguments[++i]);
            if (!parsed.options.frames) {
                parsed.error = "--frames needs a whole number of frames, not '" + arguments[i] + "'";
                return parsed;
            }
        } else {
            parsed.error = "unknown argument '" + argument + "'";
            return parsed;
        }
    }
    return parsed;
}

std::string UsageText() {
    return "usage: fps [options]\n"
           "  --headless     run without a window or sound device, on a fixed clock of 60 frames a second\n"
           "  --frames N     run N frames, then exit\n"
           "  --help         show this text\n";
}

}  // namespace app
