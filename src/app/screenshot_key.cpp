/*
 * Polls F12 after each frame and has the renderer save a picture, one at a time. The path in
 * m_pending marks a request under way: it is set when the request is made and cleared once the
 * renderer no longer reports it pending and the outcome is logged.
 */
#include "app/screenshot_key.h"

#include <array>
#include <cstdio>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace app {

std::filesystem::path ScreenshotFileIn(const std::filesystem::path& folder, const std::tm& when) {
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d-%H-%M-%S", &when);
    const std::string base = std::string("fps-") + stamp.data();
    std::error_code error;
    std::filesystem::path file = folder / (base + ".png");
    // With "fps-X.png" and "fps-X-2.png" taken, this gives "fps-X-3.png". If the check itself
    // fails, exists() returns false and the loop ends with the current name.
    for (int copy = 2; std::filesystem::exists(file, error); ++copy)
        file = folder / (base + "-" + std::to_string(copy) + ".png");
    return file;
}

namespace {

// The key is the application's, not the game's: it still takes a picture while a
// full-screen ad holds the game's input back.
bool F12Pressed() {
    const engine::Input::RawAccess raw;
    return engine::Input::GetKeyDown(engine::Key::F12);
}

}  // namespace

void ScreenshotKey::AfterFrame(engine::Renderer& renderer) {
    if (!m_pending.empty() && !renderer.ScreenshotPending()) {
        if (const engine::Status& saved = renderer.ScreenshotStatus(); saved)
            engine::Log::Info("Saved screenshot " + m_pending.string());
        else
            engine::Log::Error("Cannot save screenshot " + m_pending.string() + ": " + saved.ErrorText());
        m_pending.clear();
    }
    // A press while a picture is still pending is ignored. Since the outcome was handled above, a
    // press in the frame that finishes one picture can start the next.
    if (!m_pending.empty() || !F12Pressed()) return;
    const std::filesystem::path folder = engine::Application::PicturesDirectory();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        engine::Log::Error("Cannot save screenshot: cannot make the folder " + folder.string() + ": " + error.message());
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_pending = ScreenshotFileIn(folder, local);
    renderer.RequestScreenshot(m_pending);
}

}  // namespace app
