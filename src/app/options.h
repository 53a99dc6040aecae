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
    /// --window, --fullscreen or --no-vsync was given: the command line, not the
    /// player's stored choice, decides the window for this run.
    bool displayGiven = false;
    /// Frames a second at most, 0 for none; not given: 60 when vsync was asked for and
    /// the driver refused it, else none.
    std::optional<int> maxFrameRate;
    /// The world is drawn at this fraction of the window's size and stretched over it
    /// (the HUD and menus stay sharp): 0.25 to 1.
    float renderScale = 1.0f;
    /// --render-scale was given: it, not the player's stored choice, holds for this run.
    bool renderScaleGiven = false;
    /// Save the last frame as PNG here, rendering on a fixed clock (empty: none).
    std::string screenshot;
    /// A scene of the build list to enter as the loading screen would (empty: the menu).
    std::string scene;
    /// Fly the scene's camera path as fast as frames can be drawn and print the timings.
    bool timedemo = false;
    /// Print when the first frame was done and, at exit, the resident memory (settled, peak).
    bool measure = false;
    /// Open only a window of the renderer that clears the screen: what the game's own
    /// memory and start-up are measured against.
    bool bareWindow = false;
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

    /// The bot plays from the main menu: it picks `scene` (default the first game scene)
    /// and wins `levels` levels, then quits.
    bool autoplay = false;
    int levels = 1;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the arguments were understood
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);
/// Frames a second the windowed loop is held to (0: none), from the vsync the window
/// was asked for (at start or since, on the options screen) and whether its swaps
/// wait for the display.
int FrameRateCap(const Options& options, bool vsyncWanted, bool vsyncOn);
/// Whether the run reads and writes the player's own preference store. A replay starts
/// from the recording's preferences; a timed demo and a test scene (`testScene`: the
/// --scene is one of the build list's test scenes) start from an empty scratch store:
/// they must run the same on every machine and leave the player's progress and
/// options as they were.
bool UsesPlayerPreferences(const Options& options, bool testScene);
std::string UsageText();

}  // namespace app
