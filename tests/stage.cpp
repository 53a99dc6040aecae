/*
 * Builds an engine for a test and steps it by hand with a fixed frame time, so results don't
 * depend on the real clock. The constructor also resets engine-wide state, and the destructor ends
 * the engine before giving the log back its standard error output.
 */
#include "stage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/scene_tree.h"

namespace test {

Stage::Stage(StageOptions options) : m_frameTime(options.frameTime) {
    // Lines are captured; set FPS_TEST_LOG=1 to also see them on standard error.
    engine::Log::SetStderrEnabled(std::getenv("FPS_TEST_LOG") != nullptr);
    engine::EngineSettings settings;
    settings.assetDirectory = options.assetDirectory;
    settings.preferencesFile = options.preferencesFile;
    m_engine = std::make_unique<engine::Engine>(settings);
    // These settings are static, so a change made by an earlier test could otherwise carry over.
    engine::Random::Seed(options.seed);
    engine::Random::SetSource(nullptr);
    engine::Application::ClearQuit();
    engine::AudioSystem::SetPaused(false);
}

Stage::~Stage() {
    m_engine.reset();
    engine::Log::SetStderrEnabled(true);
}

void Stage::Frames(int count) {
    for (int i = 0; i < count; ++i) m_engine->RunFrame(m_frameTime);
}

void Stage::RunFor(double seconds) {
    // The small slack absorbs rounding in the summed frame times, so one second stays 60 frames,
    // not 61.
    const double end = engine::Time::UnscaledTime() + seconds - 1e-9;
    while (engine::Time::UnscaledTime() < end) m_engine->RunFrame(m_frameTime);
}

engine::SceneObject& Stage::Create(std::string name, engine::SceneObject* parent) {
    return engine::SceneObject::Create(std::move(name), parent);
}

void Stage::Load(std::string_view sceneName) {
    engine::Status status = m_engine->Loader().LoadNow(sceneName);
    // ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(status.Ok()) << status.ErrorText();
}

void Stage::LoadBuilt(std::string sceneName, int buildIndex, std::vector<std::unique_ptr<engine::SceneObject>> roots) {
    auto scene = std::make_unique<engine::Scene>(std::move(sceneName), buildIndex);
    for (auto& root : roots) engine::SceneTree::AddRoot(*scene, std::move(root));
    m_engine->ReplaceLoadedScene(std::move(scene));
}

}  // namespace test
