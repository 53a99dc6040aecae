// The fps program: reads the command line, boots the first scene of the build list
// and runs the main loop.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/options.h"
#include "platform/engine.h"

namespace {

constexpr const char* kGameName = "fps";
constexpr double kHeadlessFrameTime = 1.0 / 60.0;

int RunHeadless(const app::Options& options) {
    const auto logFile = engine::Application::StateDirectory(kGameName) / "fps.log";
    if (engine::Log::AddFileSink(logFile.string()) < 0)
        engine::Log::Warning("Cannot write the log file " + logFile.string());
    engine::EngineSettings settings;
    settings.preferencesFile = engine::Application::DataDirectory(kGameName) / "prefs.db";
    engine::Engine engine(settings);
    engine::Random::Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    const std::string boot = engine.Loader().SceneNameAt(0);
    if (boot.empty()) {
        std::cerr << "fps: the build list has no scenes\n";
        return 1;
    }
    if (engine::Status status = engine.Loader().LoadNow(boot); !status) {
        std::cerr << "fps: cannot load the scene '" << boot << "'\n";
        return 1;
    }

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
    if (!parsed.options.headless) {
        std::cerr << "fps: window mode is not available in this build yet; run with --headless\n";
        return 2;
    }
    return RunHeadless(parsed.options);
}
