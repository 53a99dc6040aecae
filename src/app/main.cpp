// The fps program: reads the command line, boots the first scene of the build list
// and runs the main loop, headless or in a window.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/boot.h"
#include "app/frame_times.h"
#include "app/options.h"
#include "app/timed_demo.h"
#include "engine/audio/openal_device.h"
#include "engine/core/engine.h"
#include "engine/core/log_file.h"
#include "engine/render/renderer.h"
#include "engine/window/device_events.h"
#include "engine/window/frame_limiter.h"
#include "engine/window/url_opener.h"
#include "engine/window/window.h"
#include "platform/ads.h"
#include "platform/engine.h"

namespace {

constexpr const char* kGameName = "fps";
constexpr double kHeadlessFrameTime = 1.0 / 60.0;
// Screenshots render on a fixed clock, so the same frame count shows the same moment.
constexpr double kScreenshotFrameTime = 1.0 / 60.0;
// The real clock never hands the game a longer frame than this.
constexpr double kMaxFrameTime = 1.0 / 3.0;
// While unfocused the loop wakes this often to look for events.
constexpr int kPausedWaitMilliseconds = 100;
// While the picture stands still (nothing drawn last frame) the loop waits this long for
// input before the next frame: at most 10 frames a second until something moves.
constexpr int kStillWaitMilliseconds = 100;

// The log file keeps this much, and as much again in fps.log.1.
constexpr std::uintmax_t kLogFileBytes = 1024 * 1024;

// Shell-like: an argument with spaces or quotes (or none at all) is quoted.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool plain = !argument.empty() && argument.find_first_of(" \t'\"\\$") == std::string::npos;
        std::string quoted = argument;
        if (!plain) {
            quoted = "'";
            for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            quoted += "'";
        }
        line += (i ? " " : "") + quoted;
    }
    return line;
}

void OpenLogFile(const std::string& commandLine) {
    engine::LogFileSettings settings;
    settings.path = engine::Application::StateDirectory(kGameName) / "fps.log";
    settings.maxBytes = kLogFileBytes;
    settings.runLine = std::string(kGameName) + " " + FPS_VERSION + " started: " + commandLine;
    if (engine::Log::AddFileSink(settings) < 0)
        engine::Log::Warning("Cannot write the log file " + settings.path.string());
}

engine::EngineSettings GameSettings(const app::Options& options) {
    engine::EngineSettings settings;
    settings.preferencesFile = engine::Application::DataDirectory(kGameName) / "prefs.db";
    if (!options.assets.empty()) settings.assetDirectory = options.assets;
    return settings;
}

void SeedRandom() {
    engine::Random::Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

/// Boots the menu (or the --scene) and says why not on failure: 1 for a game that
/// cannot start, 0 when it started.
int BootGame(engine::Engine& engine, const app::Options& options, double frameTime) {
    if (engine::Status status = app::Boot(engine, options.scene, frameTime); !status) {
        std::cerr << "fps: cannot start the game: " << status.ErrorText() << "\n";
        return 1;
    }
    return 0;
}

/// The scene's camera path for --timedemo, or why there is none (said on standard error).
std::unique_ptr<app::TimedDemo> LoadDemo(const app::Options& options) {
    auto demo = app::TimedDemo::Load(GameSettings(options).assetDirectory, options.scene, kScreenshotFrameTime);
    if (!demo) {
        std::cerr << "fps: --timedemo: " << demo.ErrorText() << "\n";
        return nullptr;
    }
    return std::move(demo.Value());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The demo's frames on a fixed clock, each timed from its start to the next one's.
/// `frame` runs one frame.
void RunDemoFrames(const app::Options& options, long frames, const std::string& where,
                   const std::function<void()>& frame) {
    app::FrameTimes times(static_cast<size_t>(frames));
    for (long i = 0; i < frames && !engine::Application::QuitRequested(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.Record(SecondsSince(start));
    }
    std::cout << app::FormatSummary("timedemo " + options.scene + " " + where, times.Summarise()) << "\n";
}

int RunHeadlessDemo(const app::Options& options) {
    std::unique_ptr<app::TimedDemo> demo = LoadDemo(options);
    if (!demo) return 2;
    engine::Engine engine(GameSettings(options));
    engine::Random::Seed(demo->Seed());
    if (int failed = BootGame(engine, options, kHeadlessFrameTime)) return failed;
    demo->Attach(engine);
    engine::FixedClock clock(kScreenshotFrameTime);
    RunDemoFrames(options, options.frames.value_or(demo->FrameCount()), "headless",
                  [&] { engine.RunFrame(clock.NextFrameTime()); });
    demo->Detach();
    return 0;
}

int RunHeadless(const app::Options& options) {
    if (options.timedemo) return RunHeadlessDemo(options);
    engine::Engine engine(GameSettings(options));
    SeedRandom();
    if (int failed = BootGame(engine, options, kHeadlessFrameTime)) return failed;

    engine::FixedClock clock(kHeadlessFrameTime);
    long frames = 0;
    auto next = std::chrono::steady_clock::now();
    while (!engine::Application::QuitRequested() && (!options.frames || frames < *options.frames)) {
        engine.RunFrame(clock.NextFrameTime());
        ++frames;
        if (!options.frames) {
            // Without a frame count the headless game keeps real-time pace.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(kHeadlessFrameTime));
            std::this_thread::sleep_until(next);
        }
    }
    std::cout << "fps: ran " << frames << " frames\n";
    return 0;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

/// Every frame drawn and presented, on the fixed clock, the camera on the demo's path.
int RunWindowedDemo(const app::Options& options, engine::Engine& engine, app::TimedDemo& demo,
                    engine::Renderer& renderer, engine::DeviceEvents& events) {
    // The demo places the camera before the renderer draws it.
    renderer.Detach();
    demo.Attach(engine);
    renderer.Attach(engine);
    engine::FixedClock clock(kScreenshotFrameTime);
    engine::Window& window = *engine::Window::Main();
    const long frames = options.frames.value_or(demo.FrameCount());
    long frame = 0;
    RunDemoFrames(options, frames, SizeText(window.Width(), window.Height()), [&] {
        events.Poll();
        // A screenshot shows the demo's last frame: a path is checked by looking at it.
        if (!options.screenshot.empty() && ++frame == frames) renderer.RequestScreenshot(options.screenshot);
        renderer.InvalidateFrame();
        engine.RunFrame(clock.NextFrameTime());
    });
    renderer.Detach();
    demo.Detach();
    if (!options.screenshot.empty() && !renderer.ScreenshotStatus()) {
        std::cerr << "fps: " << renderer.ScreenshotStatus().ErrorText() << "\n";
        return 1;
    }
    return 0;
}

int RunWindowed(const app::Options& options) {
    const bool screenshot = !options.screenshot.empty();
    std::unique_ptr<app::TimedDemo> demo;
    if (options.timedemo && !(demo = LoadDemo(options))) return 2;

    engine::WindowSettings windowSettings;
    windowSettings.title = kGameName;
    windowSettings.width = options.windowWidth;
    windowSettings.height = options.windowHeight;
    windowSettings.fullscreen = options.fullscreen;
    // A screenshot run or a timed demo has no reason to wait for the display.
    windowSettings.vsync = options.vsync && !screenshot && !demo;
    engine::WindowFailure failure;
    std::unique_ptr<engine::Window> window = engine::Window::Open(windowSettings, &failure);
    if (!window) {
        if (failure.kind == engine::WindowFailure::Kind::NoDisplay) {
            std::cerr << "fps: no display to open a window on (" << failure.reason
                      << "); run with --headless, or under xvfb-run\n";
            return 2;
        }
        std::cerr << "fps: " << failure.reason << "\n";
        return 1;
    }
    engine::InstallSdlUrlOpener();
    engine::Engine engine(GameSettings(options));
    engine::InstallOpenAlDevice();
    if (demo) engine::Random::Seed(demo->Seed());
    else SeedRandom();

    auto renderer = engine::Renderer::Create(*window);
    if (!renderer) {
        std::cerr << "fps: cannot start the renderer: " << renderer.ErrorText() << "\n";
        return 1;
    }
    renderer.Value()->SetRenderScale(options.renderScale);
    renderer.Value()->Attach(engine);
    engine::DeviceEvents events(window.get());
    // A screenshot or a demo runs whatever the focus: the window may never get it (Xvfb).
    events.pauseOnFocusLoss = !screenshot && !demo;

    if (int failed = BootGame(engine, options, kScreenshotFrameTime)) return failed;
    if (demo) return RunWindowedDemo(options, engine, *demo, *renderer.Value(), events);

    engine::FrameLimiter limiter(app::FrameRateCap(options, window->VsyncOn()));
    engine::RealClock realClock(kMaxFrameTime);
    engine::FixedClock fixedClock(kScreenshotFrameTime);
    engine::Clock& clock = screenshot ? static_cast<engine::Clock&>(fixedClock) : realClock;

    long frames = 0;
    while (!engine::Application::QuitRequested() && (!options.frames || frames < *options.frames)) {
        events.Poll();
        if (engine::Application::QuitRequested()) break;
        if (!events.ShouldRunFrames()) {
            // Unfocused: the game stands still; the time away is not handed to it.
            events.WaitAndPoll(kPausedWaitMilliseconds);
            clock.NextFrameTime();
            continue;
        }
        if (screenshot && options.frames && frames + 1 == *options.frames)
            renderer.Value()->RequestScreenshot(options.screenshot);
        if (events.TakeExposed()) renderer.Value()->InvalidateFrame();
        engine.RunFrame(clock.NextFrameTime());
        ++frames;
        limiter.Wait();
        if (!screenshot && !renderer.Value()->Redraws().DrewLastFrame()) events.WaitAndPoll(kStillWaitMilliseconds);
    }
    renderer.Value()->Detach();
    if (screenshot) {
        if (renderer.Value()->ScreenshotPending()) {
            std::cerr << "fps: the game quit before the frame to save\n";
            return 1;
        }
        if (const engine::Status& saved = renderer.Value()->ScreenshotStatus(); !saved) {
            std::cerr << "fps: " << saved.ErrorText() << "\n";
            return 1;
        }
        std::cout << "fps: saved frame " << frames << " to " << options.screenshot << "\n";
        return 0;
    }
    std::cout << "fps: ran " << frames << " frames\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const app::ParsedOptions parsed = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "fps: " << parsed.error << "\n" << app::UsageText();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    // A wrong --scene is refused before a window, a sound device or the store is opened.
    if (engine::Status scene = app::CheckSceneName(GameSettings(parsed.options).assetDirectory, parsed.options.scene);
        !scene) {
        std::cerr << "fps: --scene: " << scene.ErrorText() << "\n";
        return 2;
    }
    OpenLogFile(CommandLine(argc, argv));
    adnet::AdSettings::SetSwitchedOff(parsed.options.noAds);
    if (!parsed.options.headless) return RunWindowed(parsed.options);
    return RunHeadless(parsed.options);
}
