#pragma once
// The screenshot key: F12 saves the next drawn frame as a PNG in the user's pictures
// folder, named by the local date and time ("fps-2026-12-23-14-05-09.png", with "-2",
// "-3", ... when several are taken in one second). The outcome is logged.

#include <ctime>
#include <filesystem>

namespace engine {
class Renderer;
}

namespace app {

/// The file a screenshot taken at `when` goes to in `folder`: the first name not taken.
std::filesystem::path ScreenshotFileIn(const std::filesystem::path& folder, const std::tm& when);

class ScreenshotKey {
public:
    /// After each frame: asks for a screenshot when F12 went down, and logs the outcome
    /// of one asked for before once it is saved.
    void AfterFrame(engine::Renderer& renderer);

private:
    std::filesystem::path m_pending;
};

}  // namespace app
