// The fps program: reads the command line, boots the first scene of the build list
// and runs the main loop, headless or in a window.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/asset_location.h"
#include "app/bare_window.h"
#include "app/autoplay/autoplay.h"
#include "app/boot.h"
#include "app/frame_times.h"
#include "app/measure.h"
#include "app/options.h"
#include "app/run_recorder.h"
#include "app/screenshot_key.h"
#include "app/timed_demo.h"
#include "engine/audio/openal_device.h"
#include "engine/core/engine.h"
#include "engine/core/log_file.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/frame_counter.h"
#include "engine/window/device_events.h"
#include "engine/window/frame_limiter.h"
#include "engine/window/url_opener.h"
#include "engine/window/window.h"
#include "game/core/player_options.h"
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

// The --assets folder, else the game's own.
std::filesystem::path AssetsOf(const app::Options& options) {
    return options.assets.empty() ? app::AssetDirectory() : std::filesystem::path(options.assets);
}

// The player's store, or a scratch one in memory (a replay, a timed demo, a test scene:
// see UsesPlayerPreferences).
engine::EngineSettings GameSettings(const app::Options& options) {
    engine::EngineSettings settings;
    settings.assetDirectory = AssetsOf(options);
    if (app::UsesPlayerPreferences(options, app::IsTestScene(settings.assetDirectory, options.scene)))
        settings.preferencesFile = engine::Application::DataDirectory(kGameName) / "prefs.db";
    return settings;
}

uint64_t ChooseSeed(const app::Options& options) {
    if (options.seed) return *options.seed;
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a run records, replays or plays by itself around each frame.
class FrameHooks {
public:
    FrameHooks(const app::Options& options, std::unique_ptr<app::Replayer> replayer)
        : m_options(options), m_replayer(std::move(replayer)) {}

    app::Replayer* Replaying() const { return m_replayer.get(); }

    /// Seeds the generator and, for a replay, restores the recorded preferences; for a
    /// recording, opens the file. False (said on standard error) when it cannot be made.
    bool Begin(engine::Engine& engine) {
        if (m_replayer) {
            engine::Random::Seed(m_replayer->Start().seed);
            for (const auto& [key, value] : m_replayer->Start().preferences) engine.Prefs().SetInt(key, value);
            return true;
        }
        const uint64_t seed = ChooseSeed(m_options);
        engine::Random::Seed(seed);
        if (m_options.autoplay) {
            // The bot draws from a generator of its own: a replay, which does not run it,
            // draws from the game's exactly as the recorded run did.
            app::autoplay::AutoplaySettings bot{m_options.scene, m_options.levels, seed,
                                                engine.AssetPath(kit::InputBindings::kDefaultFile)};
            m_bot = std::make_unique<app::autoplay::Autoplay>(std::move(bot));
            m_started = std::chrono::steady_clock::now();
        }
        if (m_options.record.empty()) return true;
        app::RecordingStart start{seed, Scene(), m_options.noAds, m_options.showFps, engine.Prefs().Snapshot()};
        auto writer = app::RecordingWriter::Create(m_options.record, start);
        if (!writer) {
            std::cerr << "fps: --record: " << writer.ErrorText() << "\n";
            return false;
        }
        m_recorder = std::make_unique<app::Recorder>(std::move(writer.Value()));
        return true;
    }
    /// The scene to boot: the recorded one when replaying, the menu for the bot.
    std::string Scene() const {
        if (m_replayer) return m_replayer->Start().scene;
        return m_options.autoplay ? std::string() : m_options.scene;
    }
    /// --show-fps, or the recording's when replaying.
    bool ShowFps() const { return m_replayer ? m_replayer->Start().frameCounter : m_options.showFps; }
    /// True when the frames should stop (a replay played to its end).
    bool Over() const {
        if (m_bot && !m_bot->Failure().empty()) return true;
        return m_replayer && (m_replayer->Done() || m_replayer->FirstDifference());
    }

    /// Before a frame: the frame time to run (the recorded one when replaying).
    double Before(double frameTime) {
        if (m_replayer) frameTime = m_replayer->BeforeFrame();
        if (m_bot) m_bot->BeforeFrame();
        if (m_recorder) m_recorder->BeforeFrame();
        return frameTime;
    }
    void After(const engine::Engine& engine, double frameTime) {
        if (m_recorder) {
            const bool wasGood = m_recorder->Good();
            m_recorder->AfterFrame(engine, frameTime);
            if (wasGood && !m_recorder->Good()) engine::Log::Error("Cannot write the recording " + m_options.record);
        }
        if (m_replayer) m_replayer->AfterFrame(engine);
    }
    /// The exit code a replay ends with (0 for other runs), said on standard output.
    int Finish() const {
        if (m_bot) return FinishAutoplay();
        if (!m_replayer) return 0;
        if (auto frame = m_replayer->FirstDifference()) {
            std::cout << "fps: the replay differs from the recording at frame " << *frame << "\n";
            return 1;
        }
        if (!m_replayer->Done()) {
            std::cout << "fps: the replay ended at frame " << m_replayer->FramesPlayed() << " of "
                      << m_replayer->FrameCount() << "\n";
            return 1;
        }
        std::cout << "fps: replayed " << m_replayer->FrameCount() << " frames, each as recorded\n";
        return 0;
    }

private:
    /// The bot's result: 0 once it won its levels and quit, or when --frames ended the
    /// run first; 1 (and where it stopped) when it got stuck or the game quit under it.
    int FinishAutoplay() const {
        if (!m_bot->Failure().empty()) {
            std::cout << m_bot->Failure() << "\n";
            return 1;
        }
        if (m_bot->Finished()) {
            char times[96];
            std::snprintf(times, sizeof times, "%.1f s of game time (%.1f s of wall time)", m_bot->LevelSeconds(),
                          SecondsSince(m_started));
            std::cout << "autoplay: won " << m_bot->LevelsWon() << " level" << (m_bot->LevelsWon() == 1 ? "" : "s")
                      << " of " << m_options.scene << " in " << times << "\n";
            return 0;
        }
        // --frames ended the run before the bot was done.
        if (m_options.frames) return 0;
        std::cout << "autoplay: the game quit after " << m_bot->LevelsWon() << " of " << m_options.levels
                  << " levels\n";
        return 1;
    }

    const app::Options& m_options;
    std::unique_ptr<app::Replayer> m_replayer;
    std::unique_ptr<app::Recorder> m_recorder;
    std::unique_ptr<app::autoplay::Autoplay> m_bot;
    std::chrono::steady_clock::time_point m_started;
};

/// Boots the menu (or the --scene) and says why not on failure: 1 for a game that
/// cannot start, 0 when it started.
int BootGame(engine::Engine& engine, FrameHooks& hooks, double frameTime) {
    if (!hooks.Begin(engine)) return 2;
    if (engine::Status status = app::Boot(engine, hooks.Scene(), frameTime); !status) {
        std::cerr << "fps: cannot start the game: " << status.ErrorText() << "\n";
        return 1;
    }
    // --show-fps shows the counter for this run only; the options screen then reads ON.
    engine::FrameCounter::Create(hooks.ShowFps() || game::PlayerOptions::Get(game::OptionId::ShowFps) == 1);
    return 0;
}

/// The scene's camera path for --timedemo, or why there is none (said on standard error).
std::unique_ptr<app::TimedDemo> LoadDemo(const app::Options& options) {
    auto demo = app::TimedDemo::Load(AssetsOf(options), options.scene, kScreenshotFrameTime);
    if (!demo) {
        std::cerr << "fps: --timedemo: " << demo.ErrorText() << "\n";
        return nullptr;
    }
    return std::move(demo.Value());
}

/// The demo's frames on a fixed clock, each timed from its start to the next one's.
/// `frame` runs one frame. The first frame loads the scene: its time is said apart and
/// left out of the summary, so loading does not weigh on the frame rate or the worst frame.
void RunDemoFrames(const app::Options& options, long frames, const std::string& where,
                   const std::function<void()>& frame) {
    app::FrameTimes times(static_cast<size_t>(frames));
    double loading = 0.0;
    for (long i = 0; i < frames && !engine::Application::QuitRequested(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        if (i == 0) {
            loading = SecondsSince(start);
        } else {
            times.Record(SecondsSince(start));
        }
        app::StartupMeasure::FirstFrameDone();
    }
    app::StartupMeasure::Finish();
    char loadLine[64];
    std::snprintf(loadLine, sizeof loadLine, "; loading frame %.2f s, not counted", loading);
    std::cout << app::FormatSummary("timedemo " + options.scene + " " + where, times.Summarise()) << loadLine
              << "\n";
}

/// The options of a demo run: the generator seeded from the path file.
app::Options DemoOptions(const app::Options& options, const app::TimedDemo& demo) {
    app::Options seeded = options;
    seeded.seed = demo.Seed();
    return seeded;
}

int RunHeadlessDemo(const app::Options& options) {
    std::unique_ptr<app::TimedDemo> demo = LoadDemo(options);
    if (!demo) return 2;
    const app::Options seeded = DemoOptions(options, *demo);
    FrameHooks hooks(seeded, nullptr);
    engine::Engine engine(GameSettings(seeded));
    if (int failed = BootGame(engine, hooks, kHeadlessFrameTime)) return failed;
    demo->Attach(engine);
    engine::FixedClock clock(kScreenshotFrameTime);
    RunDemoFrames(options, options.frames.value_or(demo->FrameCount()), "headless",
                  [&] { engine.RunFrame(clock.NextFrameTime()); });
    demo->Detach();
    return 0;
}

int RunHeadless(const app::Options& options, FrameHooks& hooks) {
    if (options.timedemo) return RunHeadlessDemo(options);
    engine::Engine engine(GameSettings(options));
    if (int failed = BootGame(engine, hooks, kHeadlessFrameTime)) return failed;

    engine::FixedClock clock(kHeadlessFrameTime);
    long frames = 0;
    auto next = std::chrono::steady_clock::now();
    // A replay runs as fast as it can; an open-ended game keeps real-time pace.
    const bool paced = !options.frames && !hooks.Replaying() && !options.autoplay;
    while (!engine::Application::QuitRequested() && (!options.frames || frames < *options.frames) && !hooks.Over()) {
        const double frameTime = hooks.Before(clock.NextFrameTime());
        engine.RunFrame(frameTime);
        hooks.After(engine, frameTime);
        app::StartupMeasure::FirstFrameDone();
        ++frames;
        if (paced) {
            // Without a frame count the headless game keeps real-time pace.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(kHeadlessFrameTime));
            std::this_thread::sleep_until(next);
        }
    }
    app::StartupMeasure::Finish();
    std::cout << "fps: ran " << frames << " frames\n";
    return hooks.Finish();
}

/// The frame limiter of the windowed loop, held to the cap that follows the window's
/// vsync: the options screen may turn it on or off (or the driver refuse it) at any time.
class VsyncFollowingLimiter {
public:
    VsyncFollowingLimiter(const app::Options& options, const engine::Window& window)
        : m_options(options), m_window(window), m_limiter(0.0) {
        Follow();
    }
    void Wait() {
        Check();
        m_limiter.Wait();
    }
    /// Seconds the next Wait sleeps (0: none).
    double TimeLeft() {
        Check();
        return m_limiter.TimeLeft();
    }

private:
    void Check() {
        if (m_window.VsyncWanted() != m_wanted || m_window.VsyncOn() != m_on) Follow();
    }
    void Follow() {
        m_wanted = m_window.VsyncWanted();
        m_on = m_window.VsyncOn();
        m_limiter.SetMaxFrameRate(app::FrameRateCap(m_options, m_wanted, m_on));
    }

    const app::Options& m_options;
    const engine::Window& m_window;
    engine::FrameLimiter m_limiter;
    bool m_wanted = false;
    bool m_on = false;
};

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void AddFrameStats(engine::Renderer::FrameStats& totals, const engine::Renderer::FrameStats& frame) {
    totals.meshesDrawn += frame.meshesDrawn;
    totals.particlesDrawn += frame.particlesDrawn;
    totals.uiQuads += frame.uiQuads;
    totals.drawCalls += frame.drawCalls;
    totals.programChanges += frame.programChanges;
    totals.textureBinds += frame.textureBinds;
    totals.vertexArrayBinds += frame.vertexArrayBinds;
    totals.uniformUploads += frame.uniformUploads;
    totals.handOvers += frame.handOvers;
}

/// What the renderer did a frame on average, for weighing the per-draw cost.
std::string DrawStatsLine(const engine::Renderer::FrameStats& totals, long frames) {
    const double n = static_cast<double>(std::max(frames, 1L));
    char line[256];
    std::snprintf(line, sizeof line,
                  "draws a frame: %.0f calls, %.0f meshes, %.0f particles, %.0f UI quads; %.0f program changes, "
                  "%.0f texture binds, %.0f vertex-array binds, %.0f uniform uploads, %.0f hand-overs",
                  totals.drawCalls / n, totals.meshesDrawn / n, totals.particlesDrawn / n, totals.uiQuads / n,
                  totals.programChanges / n, totals.textureBinds / n, totals.vertexArrayBinds / n,
                  totals.uniformUploads / n, totals.handOvers / n);
    return line;
}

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
    engine::Renderer::FrameStats totals;
    RunDemoFrames(options, frames, SizeText(window.Width(), window.Height()), [&] {
        events.Poll();
        // A screenshot shows the demo's last frame: a path is checked by looking at it.
        if (++frame == frames && !options.screenshot.empty()) renderer.RequestScreenshot(options.screenshot);
        renderer.InvalidateFrame();
        engine.RunFrame(clock.NextFrameTime());
        AddFrameStats(totals, renderer.LastFrame());
        // The last frame's time runs until it is shown, as every other's does.
        if (frame == frames) renderer.PresentPending();
    });
    std::cout << DrawStatsLine(totals, frames) << "\n";
    renderer.Detach();
    demo.Detach();
    if (!options.screenshot.empty() && !renderer.ScreenshotStatus()) {
        std::cerr << "fps: " << renderer.ScreenshotStatus().ErrorText() << "\n";
        return 1;
    }
    return 0;
}

/// The window to open: the command line's when it named one (or for a screenshot or a
/// timed demo, which must look the same on every machine), else the player's stored
/// choice over the command line's defaults. The render scale is chosen the same way,
/// apart: --render-scale alone leaves the stored window as it is.
engine::DisplayMode WindowChoice(const app::Options& options, bool fixedRun) {
    engine::DisplayMode given;
    given.fullScreen = options.fullscreen;
    given.size = {options.windowWidth, options.windowHeight};
    given.vsync = options.vsync;
    given.renderScale = options.renderScale;
    if (fixedRun) return given;
    const engine::DisplayMode stored = game::PlayerOptions::StoredDisplayMode(given);
    engine::DisplayMode chosen = options.displayGiven ? given : stored;
    chosen.renderScale = options.renderScaleGiven ? options.renderScale : stored.renderScale;
    return chosen;
}

/// Shows the first frame as soon as it is drawn, not after the next frame's simulation:
/// until then the window has nothing of the game on it.
void ShowFirstFrame(engine::Renderer& renderer) {
    app::StartupMeasure::StepDone("first frame run");
    renderer.PresentPending();
    if (renderer.Presents() > 0) app::StartupMeasure::FirstFrameDone();
}

int RunWindowed(const app::Options& options, FrameHooks& hooks) {
    const bool screenshot = !options.screenshot.empty();
    std::unique_ptr<app::TimedDemo> demo;
    if (options.timedemo && !(demo = LoadDemo(options))) return 2;

    // The engine comes first: the player's stored window choice is in its store.
    engine::Engine engine(GameSettings(options));
    app::StartupMeasure::StepDone("engine made");
    app::ReadMenuAhead(engine);
    const engine::DisplayMode display = WindowChoice(options, screenshot || demo);
    engine::WindowSettings windowSettings;
    windowSettings.title = kGameName;
    windowSettings.width = display.size.width;
    windowSettings.height = display.size.height;
    windowSettings.fullscreen = display.fullScreen;
    // A screenshot run or a timed demo has no reason to wait for the display.
    windowSettings.vsync = display.vsync && !screenshot && !demo;
    // The sound device opens while the window does: neither waits for the other.
    engine::OpenAlDeviceOpening sound;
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
    app::StartupMeasure::StepDone("window open");
    engine::InstallSdlUrlOpener();
    sound.Install();

    auto renderer = engine::Renderer::Create(*window);
    if (!renderer) {
        std::cerr << "fps: cannot start the renderer: " << renderer.ErrorText() << "\n";
        return 1;
    }
    app::StartupMeasure::StepDone("renderer made");
    renderer.Value()->SetRenderScale(display.renderScale);
    renderer.Value()->Attach(engine);
    engine::DeviceEvents events(window.get());
    // A screenshot or a demo runs whatever the focus: the window may never get it (Xvfb).
    events.pauseOnFocusLoss = !screenshot && !demo;

    if (demo) {
        // A demo draws from the path file's seed; its frame hooks record and replay nothing.
        const app::Options seeded = DemoOptions(options, *demo);
        FrameHooks demoHooks(seeded, nullptr);
        if (int failed = BootGame(engine, demoHooks, kScreenshotFrameTime)) return failed;
        return RunWindowedDemo(options, engine, *demo, *renderer.Value(), events);
    }
    if (int failed = BootGame(engine, hooks, kScreenshotFrameTime)) return failed;
    app::StartupMeasure::StepDone("scene built");

    VsyncFollowingLimiter limiter(options, *window);
    engine::RealClock realClock(kMaxFrameTime);
    engine::FixedClock fixedClock(kScreenshotFrameTime);
    engine::Clock& clock = screenshot ? static_cast<engine::Clock&>(fixedClock) : realClock;
    app::ScreenshotKey screenshotKey;

    long frames = 0;
    while (!engine::Application::QuitRequested() && (!options.frames || frames < *options.frames) && !hooks.Over()) {
        events.Poll();
        if (engine::Application::QuitRequested()) break;
        if (!events.ShouldRunFrames()) {
            // Unfocused: the game stands still; the time away is not handed to it. Its
            // last frame is on the screen meanwhile.
            renderer.Value()->PresentPending();
            events.WaitAndPoll(kPausedWaitMilliseconds);
            clock.NextFrameTime();
            continue;
        }
        if (screenshot && options.frames && frames + 1 == *options.frames)
            renderer.Value()->RequestScreenshot(options.screenshot);
        if (events.TakeExposed()) renderer.Value()->InvalidateFrame();
        const double frameTime = hooks.Before(clock.NextFrameTime());
        engine.RunFrame(frameTime);
        hooks.After(engine, frameTime);
        if (frames == 0) ShowFirstFrame(*renderer.Value());
        if (!screenshot) screenshotKey.AfterFrame(*renderer.Value());
        ++frames;
        // A frame that waits for its slot anyway is shown before, not after, the wait.
        if (limiter.TimeLeft() > 0.0) renderer.Value()->PresentPending();
        limiter.Wait();
        if (!screenshot && !renderer.Value()->Redraws().DrewLastFrame()) events.WaitAndPoll(kStillWaitMilliseconds);
    }
    app::StartupMeasure::Finish();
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
    return hooks.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    app::StartupMeasure::MarkMain();
    const app::ParsedOptions parsed = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "fps: " << parsed.error << "\n" << app::UsageText();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    app::StartupMeasure::Enable(parsed.options.measure);
    if (parsed.options.bareWindow) {
        return app::RunBareWindow(parsed.options);
    }
    // A wrong --scene is refused before a window, a sound device or the store is opened.
    if (engine::Status scene = app::CheckSceneName(AssetsOf(parsed.options), parsed.options.scene);
        !scene) {
        std::cerr << "fps: --scene: " << scene.ErrorText() << "\n";
        return 2;
    }
    if (parsed.options.autoplay && !app::autoplay::SceneButtonNumber(parsed.options.scene)) {
        std::cerr << "fps: --scene: the bot picks a scene of the menu's scene list (GameScene-1, GameScene-2), not '"
                  << parsed.options.scene << "'\n";
        return 2;
    }
    std::unique_ptr<app::Replayer> replayer;
    if (!parsed.options.replay.empty()) {
        auto recording = app::ReadRecording(parsed.options.replay);
        if (!recording) {
            std::cerr << "fps: --replay: " << recording.ErrorText() << "\n";
            return 2;
        }
        if (engine::Status scene = app::CheckSceneName(AssetsOf(parsed.options),
                                                       recording.Value().start.scene);
            !scene) {
            std::cerr << "fps: --replay: " << scene.ErrorText() << "\n";
            return 2;
        }
        replayer = std::make_unique<app::Replayer>(std::move(recording.Value()));
    }
    OpenLogFile(CommandLine(argc, argv));
    adnet::AdSettings::SetSwitchedOff(replayer ? replayer->Start().adsOff : parsed.options.noAds);
    FrameHooks hooks(parsed.options, std::move(replayer));
    if (!parsed.options.headless) return RunWindowed(parsed.options, hooks);
    return RunHeadless(parsed.options, hooks);
}
