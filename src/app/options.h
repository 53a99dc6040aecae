#pragma once
// The command line of the fps program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    /// Frames to run before exiting; none: run until the game quits.
    std::optional<long> frames;

    // Window mode only.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool vsync = true;
    /// Frames a second at most; 0: no cap beyond vsync.
    int maxFrameRate = 0;
    /// Save the last frame as PNG here, rendering on a fixed clock (empty: none).
    std::string screenshot;
    /// A scene of the build list to enter as the loading screen would (empty: the menu).
    std::string scene;
    /// Every ad reads as not ready (automation, players who prefer no ads).
    bool noAds = false;
    /// The folder of the build list, scenes and other assets (empty: the game's own).
    std::string assets;
    /// Show the frame counter overlay (the preference SHOW_FPS = 1 shows it for good).
    bool showFps = false;
    /// The random generator's seed; none: the clock picks one.
    std::optional<uint64_t> seed;
    /// Write the seed, the start and every frame's input events here (empty: none).
    std::string record;
    /// Play a recording back and check each frame's world digest (empty: none).
    std::string replay;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the arguments were understood
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);
std::string UsageText();

}  // namespace app
