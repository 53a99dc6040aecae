/*
 * Turns the command-line arguments into options and derives a few decisions from them.
 * ParseOptions makes one pass over the arguments, checking values as they are read, then refuses
 * combinations that contradict each other and fills in defaults that depend on other options. The
 * first problem found ends the parse with its text in parsed.error, and the options then hold
 * whatever was read up to that point. The order of the later checks matters, since some defaults
 * feed the checks below them.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/window/display.h"

namespace app {
namespace {

constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;
constexpr int kMaxFrameRateCap = 1000;
// Vsync was asked for but the driver refused it, and no cap was given: the loop is held
// to this instead of spinning.
constexpr int kVsyncFallbackFrameRate = 60;
constexpr const char* kDefaultDemoScene = "GameScene-1";
// The scene the bot picks when none is named.
constexpr const char* kDefaultAutoplayScene = "GameScene-1";
constexpr int kMaxAutoplayLevels = 1000;

// The whole text must be a number: "12x" stops from_chars before the end, "-5" parses but is
// negative, and empty or too large text sets the error. 0 is accepted, so a caller that needs at
// least one must check for it.
std::optional<long> ParseCount(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || value < 0) return std::nullopt;
    return value;
}

// Negative numbers pass, so callers check their own range. A leading plus sign or space is
// refused, as from_chars skips neither.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

// "0.75": a plain decimal number.
std::optional<float> ParseFraction(const std::string& text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "nan" and "inf". NaN would slip through a range test made of < and >,
    // because both comparisons are false for it, so it is stopped here.
    if (text.empty() || error != std::errc() || last != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "1280x720" (an x or X between two whole numbers).
bool ParseSize(const std::string& text, int& width, int& height) {
    // Only the first x splits: "1280x720x2" leaves "720x2" for the height, which is refused. The
    // outputs are written only when both halves parse; their range is left to the caller.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto w = ParseInt(std::string_view(text).substr(0, x));
    const auto h = ParseInt(std::string_view(text).substr(x + 1));
    if (!w || !h) return false;
    width = *w;
    height = *h;
    return true;
}

bool EndsWithPng(const std::string& path) {
    // Keeps size() - 4 from wrapping round on a shorter path.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, and a plain char holding a non-ASCII byte can be negative.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".png";
}

// Empty when `file` can be made where it is named, else why not.
std::string WritableFileFault(const std::string& option, const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code error;
    // A bare file name has no parent path and means the current folder, so there is nothing to
    // check. With the error_code form a failed lookup gives false instead of throwing, and ends in
    // the same message.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return option + ": no folder '" + folder.string() + "' to write '" + file + "' in";
    return {};
}

}  // namespace

// The arguments must come without the program's name, as the loop starts at index 0 and refuses
// what it does not know. When an option with a value is repeated, the later value replaces the
// earlier one.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    std::vector<std::string> windowOnly;  // given options that need a window
    bool levelsGiven = false;
    // Moves i on to the option's value, or sets the error and gives nullptr at the end of the
    // list. The next argument is taken whatever it looks like: in "--record --headless" the file
    // is named "--headless". In the loop, `argument` still refers to the option afterwards, so the
    // branches can push it to windowOnly.
    auto value = [&](size_t& i, const char* what) -> const std::string* {
        if (i + 1 >= arguments.size()) {
            parsed.error = arguments[i] + " needs " + what;
            return nullptr;
        }
        return &arguments[++i];
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on, so a bad argument after --help is still reported as an error.
            options.help = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--frames") {
            if (i + 1 >= arguments.size()) {
                parsed.error = "--frames needs a number of frames";
                return parsed;
            }
            options.frames = ParseCount(arguments[++i]);
            if (!options.frames) {
                // The index has already moved, so arguments[i] is the refused value here and not
                // "--frames".
                parsed.error = "--frames needs a whole number of frames, not '" + arguments[i] + "'";
                return parsed;
            }
        } else if (argument == "--window") {
            const std::string* size = value(i, "a size such as 1280x720");
            if (!size) return parsed;
            if (!ParseSize(*size, options.windowWidth, options.windowHeight)) {
                parsed.error = "--window needs a size such as 1280x720, not '" + *size + "'";
                return parsed;
            }
            if (options.windowWidth < kMinWindowSide || options.windowHeight < kMinWindowSide ||
                options.windowWidth > kMaxWindowSide || options.windowHeight > kMaxWindowSide) {
                parsed.error = "--window sides must be " + std::to_string(kMinWindowSide) + " to " +
                               std::to_string(kMaxWindowSide) + " pixels, not '" + *size + "'";
                return parsed;
            }
            options.displayGiven = true;
            windowOnly.push_back(argument);
        } else if (argument == "--fullscreen") {
            options.fullscreen = true;
            options.displayGiven = true;
            windowOnly.push_back(argument);
        } else if (argument == "--no-vsync") {
            options.vsync = false;
            options.displayGiven = true;
            windowOnly.push_back(argument);
        } else if (argument == "--max-fps") {
            const std::string* rate = value(i, "a number of frames a second");
            if (!rate) return parsed;
            const auto cap = ParseInt(*rate);
            // 0 is stored like any other cap, and FrameRateCap tells it from no --max-fps at all.
            if (!cap || *cap < 0 || *cap > kMaxFrameRateCap) {
                parsed.error = "--max-fps needs a whole number from 0 (no cap) to " + std::to_string(kMaxFrameRateCap) +
                               ", not '" + *rate + "'";
                return parsed;
            }
            options.maxFrameRate = *cap;
            windowOnly.push_back(argument);
        } else if (argument == "--screenshot") {
            const std::string* file = value(i, "a PNG file to write");
            if (!file) return parsed;
            if (!EndsWithPng(*file)) {
                parsed.error = "--screenshot writes PNG: the file must end in .png, not '" + *file + "'";
                return parsed;
            }
            if (std::string fault = WritableFileFault("--screenshot", *file); !fault.empty()) {
                parsed.error = fault;
                return parsed;
            }
            options.screenshot = *file;
            windowOnly.push_back(argument);
        } else if (argument == "--seed") {
            const std::string* text = value(i, "a whole number");
            if (!text) return parsed;
            // Parsed as 64 bits unsigned, since the signed helpers above cannot hold the upper
            // half of the range. from_chars takes no minus sign for an unsigned type, so "-1" is
            // refused instead of wrapping.
            uint64_t seed = 0;
            auto [last, error] = std::from_chars(text->data(), text->data() + text->size(), seed);
            if (text->empty() || error != std::errc() || last != text->data() + text->size()) {
                parsed.error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + *text + "'";
                return parsed;
            }
            options.seed = seed;
        } else if (argument == "--record") {
            const std::string* file = value(i, "a file to write the recording to");
            if (!file) return parsed;
            if (std::string fault = WritableFileFault("--record", *file); !fault.empty()) {
                parsed.error = fault;
                return parsed;
            }
            options.record = *file;
        } else if (argument == "--replay") {
            const std::string* file = value(i, "a recording to play back");
            if (!file) return parsed;
            std::error_code error;
            if (!std::filesystem::is_regular_file(*file, error)) {
                parsed.error = "--replay: no recording '" + *file + "'";
                return parsed;
            }
            options.replay = *file;
        } else if (argument == "--show-fps") {
            options.showFps = true;
        } else if (argument == "--render-scale") {
            const std::string* scale = value(i, "a fraction of the window from 0.25 to 1");
            if (!scale) return parsed;
            const auto fraction = ParseFraction(*scale);
            // The lower bound comes from the engine, but the messages and UsageText spell out
            // 0.25, so they have to change along with it.
            if (!fraction || *fraction < engine::kMinRenderScale || *fraction > 1.0f) {
                parsed.error = "--render-scale needs a fraction of the window from 0.25 to 1, not '" + *scale + "'";
                return parsed;
            }
            options.renderScale = *fraction;
            options.renderScaleGiven = true;
            windowOnly.push_back(argument);
        } else if (argument == "--timedemo") {
            // Not put in windowOnly, so a timed demo passes the --headless check below.
            options.timedemo = true;
        } else if (argument == "--measure") {
            options.measure = true;
        } else if (argument == "--bare-window") {
            options.bareWindow = true;
            windowOnly.push_back(argument);
        } else if (argument == "--autoplay") {
            options.autoplay = true;
        } else if (argument == "--levels") {
            const std::string* count = value(i, "a number of levels");
            if (!count) return parsed;
            const auto levels = ParseInt(*count);
            if (!levels || *levels < 1 || *levels > kMaxAutoplayLevels) {
                parsed.error = "--levels needs a whole number from 1 to " + std::to_string(kMaxAutoplayLevels) +
                               ", not '" + *count + "'";
                return parsed;
            }
            options.levels = *levels;
            // Remembered apart from the count, so that --levels without --autoplay is refused
            // whatever number it gave.
            levelsGiven = true;
        } else if (argument == "--no-ads") {
            options.noAds = true;
        } else if (argument == "--assets") {
            const std::string* folder = value(i, "a folder of assets");
            if (!folder) return parsed;
            std::error_code error;
            if (!std::filesystem::is_directory(*folder, error)) {
                parsed.error = "--assets: no folder '" + *folder + "'";
                return parsed;
            }
            options.assets = *folder;
        } else if (argument == "--scene") {
            const std::string* name = value(i, "a scene name from the build list");
            if (!name) return parsed;
            // An empty scene stands for "none given" in the checks below, so an empty name would
            // be mistaken for no --scene.
            if (name->empty()) {
                parsed.error = "--scene needs a scene name from the build list, not an empty one";
                return parsed;
            }
            options.scene = *name;
        } else {
            parsed.error = "unknown argument '" + argument + "'";
            return parsed;
        }
    }
    if (!options.record.empty() && !options.replay.empty()) {
        parsed.error = "--record and --replay cannot be used together";
        return parsed;
    }
    // Has to come before the default scenes are filled in: otherwise --replay with --timedemo
    // would be refused for a --scene that was not given.
    if (!options.replay.empty() && (options.seed || !options.scene.empty() || options.noAds || options.showFps)) {
        parsed.error = "--replay starts the way the recording did; --seed, --scene, --no-ads and --show-fps cannot be added";
        return parsed;
    }
    if (levelsGiven && !options.autoplay) {
        parsed.error = "--levels is the number of levels --autoplay plays; it needs --autoplay";
        return parsed;
    }
    if (options.autoplay && (!options.replay.empty() || options.timedemo)) {
        parsed.error = std::string("--autoplay cannot be used with ") + (options.timedemo ? "--timedemo" : "--replay");
        return parsed;
    }
    // Filled in before the --bare-window check, whose test for a scene is what refuses --autoplay
    // with --bare-window.
    if (options.autoplay && options.scene.empty()) options.scene = kDefaultAutoplayScene;
    // The message names the window option that was given first: "--no-vsync --headless
    // --fullscreen" blames --no-vsync.
    if (options.headless && !windowOnly.empty()) {
        parsed.error = windowOnly.front() + " needs a window; it cannot be used with --headless";
        return parsed;
    }
    if (options.bareWindow && (options.timedemo || !options.scene.empty() || !options.screenshot.empty() ||
                               !options.record.empty() || !options.replay.empty())) {
        parsed.error = "--bare-window only clears the screen; it runs no scene, demo, screenshot or recording";
        return parsed;
    }
    if (options.timedemo && options.scene.empty()) options.scene = kDefaultDemoScene;
    // The check after this one dereferences frames and relies on this default; only an explicit
    // --frames 0 is refused there.
    if (!options.screenshot.empty() && !options.frames) options.frames = 1;
    if (!options.screenshot.empty() && *options.frames == 0) {
        parsed.error = "--screenshot needs at least one frame to save (--frames 1 or more)";
        return parsed;
    }
    return parsed;
}

// Gives frames a second, with 0 for no cap. The first rule that fits wins: --screenshot with
// --max-fps 30 gives 0, and --max-fps 0 gives 0 even when vsync was refused.
int FrameRateCap(const Options& options, bool vsyncWanted, bool vsyncOn) {
    // Screenshots and timed demos draw every frame as soon as it is ready.
    if (options.timedemo || !options.screenshot.empty()) return 0;
    if (options.maxFrameRate) return *options.maxFrameRate;
    // Vsync turned off on purpose leaves the loop uncapped; only a refused request gets the
    // fallback.
    return vsyncWanted && !vsyncOn ? kVsyncFallbackFrameRate : 0;
}

// Recording, autoplay and headless runs are no exceptions: outside a test scene they still get
// true, unless they are also a replay or a timed demo.
bool UsesPlayerPreferences(const Options& options, bool testScene) {
    return options.replay.empty() && !options.timedemo && !testScene;
}

std::string UsageText() {
    // The limits and defaults here are typed by hand and must follow the constants above, such as
    // 60 for kVsyncFallbackFrameRate and GameScene-1 for both default scenes. The percent signs
    // are plain text, so the result must not be used as a printf format.
    return "usage: fps [options]\n"
           "  --headless         run without a window or sound device, on a fixed clock of 60 frames a second\n"
           "  --frames N         run N frames, then exit\n"
           "  --window WxH       window size in pixels (default 1280x720)\n"
           "  --fullscreen       fullscreen at the desktop's resolution\n"
           "  --no-vsync         do not wait for the display's refresh\n"
           "  --max-fps N        at most N frames a second (0: no cap; default: none, or 60 when vsync is refused)\n"
           "  --screenshot FILE  render --frames N frames (default 1) on a fixed clock, save the last as PNG, exit\n"
           "  --scene NAME       start in this scene of the build list instead of the menu (--autoplay: pick it there)\n"
           "  --show-fps         show the frame counter (the preference SHOW_FPS = 1 shows it for good)\n"
           "  --seed N           seed the random generator with N (default: from the clock)\n"
           "  --record FILE      write the seed and every frame's input events to FILE\n"
           "  --replay FILE      play a recording back; exits 1 naming the first frame that differs\n"
           "  --render-scale F   draw the world at F (0.25 to 1) of the window's size, the HUD at full size\n"
           "  --timedemo         fly the scene's camera path (default GameScene-1) as fast as it draws, print the\n"
           "                     frame count, seconds, average fps and the 50%, 99% and worst frame times, exit\n"
           "  --measure          print when the first frame was done and, at exit, the resident memory (settled, peak)\n"
           "  --bare-window      open only a window of the renderer that clears the screen (to measure against)\n"
           "  --autoplay         a bot plays from the main menu: picks --scene (default GameScene-1), wins\n"
           "                     --levels N levels (default 1), goes back to the menu and quits; exit 1 when stuck\n"
           "  --levels N         the number of levels --autoplay wins\n"
           "  --no-ads           show no ads in this run (the preference NO_ADS = 1 turns them off for good)\n"
           "  --assets DIR       read the build list, scenes and assets from DIR instead of the game's own\n"
           "  --help             show this text\n"
           "Without --headless the game opens a window; with no display, run it under xvfb-run.\n";
}

}  // namespace app
