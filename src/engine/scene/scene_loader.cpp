#include "engine/scene/scene_loader.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scenefile/scene_reader.h"
#include "engine/scene/scheduler.h"

namespace engine {
namespace {

constexpr const char* kBuildListFile = "build.json";
constexpr float kBuiltProgress = 0.9f;

std::string SceneFile(const std::string& name) { return "scenes/" + name + ".json"; }

}  // namespace

SceneLoader::SceneLoader(Engine& engine) : m_engine(engine) {}
SceneLoader::~SceneLoader() = default;

Result<std::vector<std::string>> ReadBuildList(const std::filesystem::path& assetDirectory) {
    std::ifstream in(assetDirectory / kBuildListFile);
    if (!in) return Error{std::string(kBuildListFile) + ": file not found in " + assetDirectory.string()};
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) return Error{std::string(kBuildListFile) + ": malformed JSON"};
    if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array())
        return Error{std::string(kBuildListFile) + ": /scenes: expected an array of scene names"};
    const auto& scenes = document["scenes"];
    std::vector<std::string> names;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string() || scenes[i].get<std::string>().empty())
            return Error{std::string(kBuildListFile) + ": /scenes/" + std::to_string(i) + ": expected a scene name"};
        names.push_back(scenes[i].get<std::string>());
    }
    return names;
}

Status SceneLoader::ReadBuildList() {
    m_buildList.clear();
    Result<std::vector<std::string>> names = engine::ReadBuildList(m_engine.Settings().assetDirectory);
    if (!names) return Error{names.ErrorText()};
    m_buildList = std::move(names.Value());
    return {};
}

std::string SceneLoader::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
    return m_buildList[static_cast<size_t>(buildIndex)];
}

int SceneLoader::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_buildList.size(); ++i)
        if (m_buildList[i] == name) return static_cast<int>(i);
    return -1;
}

bool SceneLoader::CheckName(std::string_view name, const char* what) const {
    if (BuildIndexOf(name) >= 0) return true;
    Log::Error(std::string(what) + ": scene '" + std::string(name) + "' is not in the build list");
    return false;
}

Result<std::unique_ptr<Scene>> SceneLoader::BuildNow(const std::string& name, int buildIndex) {
    auto roots = ReadObjectFile(m_engine.Settings().assetDirectory, SceneFile(name), m_engine.Templates());
    if (!roots) return Error{roots.ErrorText()};
    auto scene = std::make_unique<Scene>(name, buildIndex);
    for (auto& root : roots.Value()) scene->AddRoot(std::move(root));
    return scene;
}

Status SceneLoader::LoadNow(std::string_view name) {
    if (!CheckName(name, "Load")) return Error{"scene '" + std::string(name) + "' is not in the build list"};
    if (m_engine.InFrame()) {
        Request(name);
        return {};
    }
    auto scene = BuildNow(std::string(name), BuildIndexOf(name));
    if (!scene) {
        Log::Error(scene.ErrorText());
        return Error{scene.ErrorText()};
    }
    m_engine.ReplaceLoadedScene(std::move(scene.Value()));
    return {};
}

void SceneLoader::Request(std::string_view name) {
    if (!CheckName(name, "Load")) return;
    m_requested = std::string(name);
    // The later request wins: a background load still under way would replace this one.
    if (m_background) FailBackground("replaced by a load of '" + m_requested + "'");
}

void SceneLoader::Request(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("Load: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    Request(m_buildList[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<LoadOperation> SceneLoader::RequestInBackground(std::string_view name) {
    auto operation = std::make_shared<LoadOperation>();
    operation->m_sceneName = std::string(name);
    operation->m_buildIndex = BuildIndexOf(name);
    if (operation->m_buildIndex < 0) {
        CheckName(name, "Background load");
        operation->m_failed = true;
        operation->m_error = "scene '" + std::string(name) + "' is not in the build list";
        return operation;
    }
    if (m_background) FailBackground("replaced by a load of '" + std::string(name) + "'");
    m_requested.clear();  // the later request wins over an immediate load of this frame
    m_background = operation;
    return operation;
}

std::shared_ptr<LoadOperation> SceneLoader::RequestInBackground(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("Background load: no scene at build index " + std::to_string(buildIndex));
        auto operation = std::make_shared<LoadOperation>();
        operation->m_failed = true;
        operation->m_error = "no scene at build index " + std::to_string(buildIndex);
        return operation;
    }
    return RequestInBackground(m_buildList[static_cast<size_t>(buildIndex)]);
}

void SceneLoader::FailBackground(const std::string& error) {
    Log::Error("Background load of '" + m_background->m_sceneName + "' failed: " + error);
    m_background->m_failed = true;
    m_background->m_error = error;
    m_background->m_builder.reset();
    m_background.reset();
}

void SceneLoader::AdvanceBackground() {
    LoadOperation& operation = *m_background;
    if (!operation.m_builder) {
        auto builder = SceneFileBuilder::Open(m_engine.Settings().assetDirectory, SceneFile(operation.m_sceneName),
                                              m_engine.Templates());
        if (!builder) return FailBackground(builder.ErrorText());
        operation.m_builder = std::move(builder.Value());
        return;
    }
    if (!operation.m_built) {
        const bool finished = operation.m_builder->BuildSome(m_budget);
        const int total = operation.m_builder->TotalObjects();
        operation.m_progress =
            total == 0 ? kBuiltProgress : kBuiltProgress * static_cast<float>(operation.m_builder->BuiltObjects()) / total;
        if (!finished) return;
        if (Status status = operation.m_builder->Finish(); !status) return FailBackground(status.ErrorText());
        operation.m_progress = kBuiltProgress;
        operation.m_built = true;
        return;  // the built state is seen for one frame before the switch
    }
    auto scene = std::make_unique<Scene>(operation.m_sceneName, operation.m_buildIndex);
    for (auto& root : operation.m_builder->TakeRoots()) scene->AddRoot(std::move(root));
    operation.m_builder.reset();
    std::shared_ptr<LoadOperation> finished = std::move(m_background);
    m_engine.SwitchLoadedScene(std::move(scene));
    finished->m_progress = 1.0f;
    finished->m_done = true;
}

void SceneLoader::EndOfFrame() {
    if (!m_requested.empty()) {
        const std::string name = std::exchange(m_requested, {});
        auto scene = BuildNow(name, BuildIndexOf(name));
        if (scene) m_engine.SwitchLoadedScene(std::move(scene.Value()));
        else Log::Error(scene.ErrorText());
    }
    if (m_background) AdvanceBackground();
}

void SceneManager::LoadScene(int buildIndex) { Engine::Current().Loader().Request(buildIndex); }
void SceneManager::LoadScene(std::string_view name) { Engine::Current().Loader().Request(name); }

std::shared_ptr<LoadOperation> SceneManager::LoadSceneInBackground(int buildIndex) {
    return Engine::Current().Loader().RequestInBackground(buildIndex);
}

std::shared_ptr<LoadOperation> SceneManager::LoadSceneInBackground(std::string_view name) {
    return Engine::Current().Loader().RequestInBackground(name);
}

std::string SceneManager::ActiveSceneName() { return Engine::Current().LoadedScene().Name(); }
int SceneManager::ActiveSceneIndex() { return Engine::Current().LoadedScene().BuildIndex(); }
int SceneManager::SceneCount() { return Engine::Current().Loader().SceneCount(); }

bool WaitForLoad::await_ready() const { return !operation || operation->IsDone() || operation->Failed(); }

void WaitForLoad::await_suspend(Routine::Handle h) const {
    std::shared_ptr<LoadOperation> waited = operation;
    detail::WaitCondition(*h.promise().state, [waited] { return waited->IsDone() || waited->Failed(); });
}

}  // namespace engine
