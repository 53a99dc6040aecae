#pragma once
// The headless test stage: a fresh engine on a fixed clock (1/60 s frames unless a
// test says otherwise), a seeded random generator and a captured log. Scenes are
// built in code or loaded from the fixture files in tests/fixtures.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "platform/engine.h"

namespace test {

struct StageOptions {
    std::filesystem::path assetDirectory = FPS_FIXTURE_DIR;
    double frameTime = 1.0 / 60.0;
    uint64_t seed = 12345;
    /// Empty: an in-memory preference store.
    std::filesystem::path preferencesFile;
};

/// Options with another asset directory (the game's own assets, a temporary one).
inline StageOptions AssetsAt(std::filesystem::path directory) {
    StageOptions options;
    options.assetDirectory = std::move(directory);
    return options;
}

class Stage {
public:
    explicit Stage(StageOptions options = {});
    ~Stage();

    engine::Engine& GetEngine() { return *m_engine; }
    engine::LogCapture& Log() { return m_log; }

    /// Runs `count` frames of the fixed clock.
    void Frames(int count = 1);
    /// Runs frames until at least `seconds` of unscaled time have passed.
    void RunFor(double seconds);
    void SetFrameTime(double seconds) { m_frameTime = seconds; }
    double FrameTime() const { return m_frameTime; }

    /// Makes an active object in the loaded scene.
    engine::SceneObject& Create(std::string name, engine::SceneObject* parent = nullptr);
    /// Loads a scene of the fixture build list at once; fails the test when it cannot.
    void Load(std::string_view sceneName);
    /// Replaces the loaded scene with detached objects built in code, as a load would:
    /// creation and activation steps now, in hierarchy order, start steps next frame.
    void LoadBuilt(std::string sceneName, int buildIndex, std::vector<std::unique_ptr<engine::SceneObject>> roots);

private:
    engine::LogCapture m_log;
    std::unique_ptr<engine::Engine> m_engine;
    double m_frameTime;
};

}  // namespace test
