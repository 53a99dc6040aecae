/*
 * Turns scene names into loaded scenes, checked against the names listed in build.json. A load
 * takes one of three paths: at once through LoadNow, at the end of the frame through Request, or
 * spread over several frames through RequestInBackground. The last two only record what is wanted,
 * and EndOfFrame does the work. Each of them cancels the other, so the latest accepted request
 * wins. The build list has to be read first, since a name missing from it is refused.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scenefile/asset_path.h"
#include "engine/scenefile/json_document.h"
#include "engine/scenefile/scene_reader.h"
#include "engine/scene/scheduler.h"

namespace engine {
namespace {

constexpr const char* kBuildListFile = "build.json";
// Share of the progress reached once all objects are built; the rest, up to 1, is given only after
// the switch to the new scene.
constexpr float kBuiltProgress = 0.9f;

std::string SceneFile(const std::string& name) { return "scenes/" + name + ".json"; }

}  // namespace

// One file read on a worker thread. The future delivers the parsed document or the read error, and
// `name` tells BuildNow whether it belongs to the scene being loaded.
struct SceneLoader::ReadingAhead {
    std::string name;
    std::future<Result<nlohmann::json>> document;
};

SceneLoader::SceneLoader(Engine& engine) : m_engine(engine) {}
SceneLoader::~SceneLoader() = default;  // a read ahead still under way is waited for

namespace {

// The names of one list of build.json ("scenes" or "testScenes"); `seen` holds the names
// of the lists read before, so no scene is listed twice.
Status ReadSceneNames(const std::filesystem::path& assetDirectory, const nlohmann::json& list, const std::string& key,
                      std::vector<std::string>& names, std::vector<std::string>& seen) {
    for (size_t i = 0; i < list.size(); ++i) {
        // Prefix that locates a bad entry, such as "build.json: /scenes/2: " for the third name of
        // the first list.
        const std::string at = std::string(kBuildListFile) + ": /" + key + "/" + std::to_string(i) + ": ";
        // Empty names are refused because an empty string elsewhere means "no scene" (SceneNameAt)
        // and "nothing requested" (m_requested).
        if (!list[i].is_string() || list[i].get<std::string>().empty()) return Error{at + "expected a scene name"};
        const std::string name = list[i].get<std::string>();
        // A name becomes a file path: it may not reach outside the assets.
        if (std::string problem = RefuseAssetPath(assetDirectory, SceneFile(name)); !problem.empty())
            return Error{at + "scene '" + name + "': " + problem};
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return Error{at + "scene '" + name + "' is listed twice"};
        seen.push_back(name);
        names.push_back(name);
    }
    return {};
}

}  // namespace

Result<BuildList> ReadBuildList(const std::filesystem::path& assetDirectory) {
    // With an error code passed in, a failing file check gives false instead of throwing, and ends
    // in the same error as a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(assetDirectory / kBuildListFile, error))
        return Error{std::string(kBuildListFile) + ": file not found in " + assetDirectory.string()};
    auto document = ReadJsonFile(assetDirectory / kBuildListFile, kBuildListFile);
    if (!document) return Error{document.ErrorText()};
    const nlohmann::json& root = document.Value();
    if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array())
        return Error{std::string(kBuildListFile) + ": /scenes: expected an array of scene names"};
    // "testScenes" may be left out, but if present it must be an array.
    if (root.contains("testScenes") && !root["testScenes"].is_array())
        return Error{std::string(kBuildListFile) + ": /testScenes: expected an array of scene names"};
    BuildList list;
    // Shared by both calls below, so a name in "scenes" cannot come back in "testScenes".
    std::vector<std::string> seen;
    if (Status read = ReadSceneNames(assetDirectory, root["scenes"], "scenes", list.scenes, seen); !read)
        return Error{read.ErrorText()};
    if (root.contains("testScenes"))
        if (Status read = ReadSceneNames(assetDirectory, root["testScenes"], "testScenes", list.testScenes, seen); !read)
            return Error{read.ErrorText()};
    return list;
}

// Empties the old list first, so after a failure no scene name is known and loads are refused,
// rather than served from an outdated list.
Status SceneLoader::ReadBuildList() {
    m_buildList = {};
    Result<BuildList> list = engine::ReadBuildList(m_engine.Settings().assetDirectory);
    if (!list) return Error{list.ErrorText()};
    m_buildList = std::move(list.Value());
    return {};
}

// Build indices run through the scenes and then on into the test scenes. With 3 scenes and 2 test
// scenes, index 4 gives testScenes[1], and index 5 gives an empty string, as a negative index
// does.
std::string SceneLoader::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0) return {};
    const size_t index = static_cast<size_t>(buildIndex);
    if (index < m_buildList.scenes.size()) return m_buildList.scenes[index];
    // The unsigned subtraction cannot wrap: the line before has already returned for every index
    // below scenes.size().
    if (index - m_buildList.scenes.size() < m_buildList.testScenes.size())
        return m_buildList.testScenes[index - m_buildList.scenes.size()];
    return {};
}

// Inverse of SceneNameAt: with 3 scenes, the first test scene has index 3. Returns -1 for an
// unknown name, which CheckName relies on.
int SceneLoader::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_buildList.scenes.size(); ++i)
        if (m_buildList.scenes[i] == name) return static_cast<int>(i);
    for (size_t i = 0; i < m_buildList.testScenes.size(); ++i)
        if (m_buildList.testScenes[i] == name) return static_cast<int>(m_buildList.scenes.size() + i);
    return -1;
}

bool SceneLoader::CheckName(std::string_view name, const char* what) const {
    if (BuildIndexOf(name) >= 0) return true;
    Log::Error(std::string(what) + ": scene '" + std::string(name) + "' is not in the build list");
    return false;
}

// Starts parsing a scene file early so that a later BuildNow of the same name can skip the read.
// It is only a head start: if it does not happen, the load still works.
void SceneLoader::ReadAhead(std::string_view name) {
    if (!CheckName(name, "Read ahead")) return;
    auto reading = std::make_unique<ReadingAhead>();
    reading->name = std::string(name);
    try {
        // The worker gets copies: nothing it touches is shared with the loading thread.
        reading->document = std::async(std::launch::async, [directory = m_engine.Settings().assetDirectory,
                                                            file = SceneFile(reading->name)] {
            return ReadSceneDocument(directory, file);
        });
    } catch (const std::system_error&) {
        return;  // no thread to spare: the load reads the file itself
    }
    // Only one read ahead is kept. Replacing one that is still running blocks here until it ends,
    // because a future from std::async waits in its destructor.
    m_readingAhead = std::move(reading);
}

Result<std::unique_ptr<Scene>> SceneLoader::BuildNow(const std::string& name, int buildIndex) {
    const std::filesystem::path& directory = m_engine.Settings().assetDirectory;
    // Taken out of the member whatever its name, so a read ahead serves at most the next build.
    // One for another scene is dropped when this function returns, after waiting for its worker.
    std::unique_ptr<ReadingAhead> readAhead = std::move(m_readingAhead);
    // get() blocks until the worker is done, so a read ahead that has only just begun is waited
    // for and not repeated.
    auto roots = readAhead && readAhead->name == name
                     ? ReadObjectFile(directory, SceneFile(name), readAhead->document.get(), m_engine.Templates())
                     : ReadObjectFile(directory, SceneFile(name), m_engine.Templates());
    if (!roots) return Error{roots.ErrorText()};
    auto scene = std::make_unique<Scene>(name, buildIndex);
    for (auto& root : roots.Value()) scene->AddRoot(std::move(root));
    return scene;
}

// Inside a frame the load is only queued, and the success returned means "accepted": a broken file
// is then reported by EndOfFrame in the log, not to this caller. Outside a frame the scene has
// been replaced when this returns.
Status SceneLoader::LoadNow(std::string_view name) {
    if (!CheckName(name, "Load")) return Error{"scene '" + std::string(name) + "' is not in the build list"};
    if (m_engine.InFrame()) {
        Request(name);
        return {};
    }
    auto scene = BuildNow(std::string(name), BuildIndexOf(name));
    // The new scene is built completely before the old one is touched, so a failed load leaves the
    // current scene in place.
    if (!scene) {
        Log::Error(scene.ErrorText());
        return Error{scene.ErrorText()};
    }
    m_engine.ReplaceLoadedScene(std::move(scene.Value()));
    return {};
}

void SceneLoader::Request(std::string_view name) {
    if (!CheckName(name, "Load")) return;
    // Overwrites an earlier request of the same frame; only the last one is loaded.
    m_requested = std::string(name);
    // The later request wins: a background load still under way would replace this one.
    if (m_background) FailBackground("replaced by a load of '" + m_requested + "'");
}

void SceneLoader::Request(int buildIndex) {
    const std::string name = SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Error("Load: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    Request(name);
}

// Never returns null. An unknown name gives an operation that has already failed, and leaves any
// other pending load alone.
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
    const std::string name = SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Error("Background load: no scene at build index " + std::to_string(buildIndex));
        auto operation = std::make_shared<LoadOperation>();
        operation->m_failed = true;
        operation->m_error = "no scene at build index " + std::to_string(buildIndex);
        return operation;
    }
    return RequestInBackground(name);
}

// Needs a background load to be set. The requester may still hold the operation, so the outcome is
// stored in it before the loader lets go. Resetting m_background comes last because every line
// above goes through it.
void SceneLoader::FailBackground(const std::string& error) {
    Log::Error("Background load of '" + m_background->m_sceneName + "' failed: " + error);
    m_background->m_failed = true;
    m_background->m_error = error;
    m_background->m_builder.reset();
    m_background.reset();
}

// Does one step of the background load per call: open the file, then build objects in portions,
// then switch scenes. The stage is read from the operation itself: no builder yet, not built yet,
// or built. Each failure path returns at once, since FailBackground may free the operation.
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
        // The budget limits how much is built in this call; the builder keeps its place for the
        // next one.
        const bool finished = operation.m_builder->BuildSome(m_budget);
        const int total = operation.m_builder->TotalObjects();
        // With 30 of 60 objects built this gives 0.9 * 30 / 60 = 0.45. A file without objects goes
        // straight to 0.9, which avoids dividing by zero.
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
    // Emptying the member before the switch keeps the operation alive in a local and leaves the
    // slot free, so a background load requested during the switch is not lost.
    std::shared_ptr<LoadOperation> finished = std::move(m_background);
    m_engine.SwitchLoadedScene(std::move(scene));
    // Set only after the switch, so whoever sees IsDone() finds the new scene already loaded.
    finished->m_progress = 1.0f;
    finished->m_done = true;
}

void SceneLoader::EndOfFrame() {
    if (!m_requested.empty()) {
        // The request is taken out before the load, so one made while the switch runs survives
        // instead of being cleared afterwards.
        const std::string name = std::exchange(m_requested, {});
        auto scene = BuildNow(name, BuildIndexOf(name));
        if (scene) m_engine.SwitchLoadedScene(std::move(scene.Value()));
        else Log::Error(scene.ErrorText());
    }
    if (m_background) AdvanceBackground();
}

// LoadScene only records the request. Code after it still runs in the old scene, and
// ActiveSceneName keeps giving the old name until the end of the frame.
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

// Nothing to wait for counts as ready, and so does a failed load. A routine that goes on after
// this wait must therefore check Failed() before relying on the new scene.
bool WaitForLoad::await_ready() const { return !operation || operation->IsDone() || operation->Failed(); }

void WaitForLoad::await_suspend(Routine::Handle h) const {
    // The condition holds its own reference, so the operation lives at least as long as the
    // scheduler keeps testing it, even after the loader has dropped it.
    std::shared_ptr<LoadOperation> waited = operation;
    detail::WaitCondition(*h.promise().state, [waited] { return waited->IsDone() || waited->Failed(); });
}

}  // namespace engine
