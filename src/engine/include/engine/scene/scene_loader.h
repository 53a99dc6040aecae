#pragma once
// The build list and scene loading. A load replaces the loaded scene (surviving
// objects stay); an immediate load takes effect at the end of the frame, a
// background load reads and builds the scene over several frames first.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace engine {

class Engine;
class Scene;
class SceneFileBuilder;

/// Progress of a background load: rises from 0 to 0.9 while the file is read and its
/// objects are built; done (progress 1) once the new scene has replaced the old one.
class LoadOperation {
public:
    float Progress() const { return m_progress; }
    bool IsDone() const { return m_done; }
    bool Failed() const { return m_failed; }
    const std::string& ErrorText() const { return m_error; }
    const std::string& SceneName() const { return m_sceneName; }

private:
    friend class SceneLoader;
    std::string m_sceneName;
    int m_buildIndex = -1;
    std::unique_ptr<SceneFileBuilder> m_builder;
    float m_progress = 0.0f;
    bool m_built = false;
    bool m_done = false;
    bool m_failed = false;
    std::string m_error;
};

/// The build list: the players' scenes by build index (the menu at 0), then the test
/// scenes (stress and measuring scenes), which load by name like any other and take the
/// indexes after the players' ones, but are counted in no list the game shows.
struct BuildList {
    std::vector<std::string> scenes;
    std::vector<std::string> testScenes;
};

/// Reads `build.json` in `assetDirectory`: {"scenes": ["Menu", ...], "testScenes": [...]}
/// ("testScenes" may be left out). Fails, naming the file and the bad value, when it is
/// missing or malformed, or names a scene twice.
Result<BuildList> ReadBuildList(const std::filesystem::path& assetDirectory);

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine);
    ~SceneLoader();

    /// Reads assets/build.json (see `ReadBuildList` above), scene files in scenes/.
    Status ReadBuildList();
    /// The players' scenes; the test scenes are not counted.
    int SceneCount() const { return static_cast<int>(m_buildList.scenes.size()); }
    int TestSceneCount() const { return static_cast<int>(m_buildList.testScenes.size()); }
    /// The name at a build index, test scenes included (empty past them).
    std::string SceneNameAt(int buildIndex) const;
    /// The build index of a players' or test scene; -1 for a name in neither list.
    int BuildIndexOf(std::string_view name) const;

    /// Starts reading and parsing the file of a scene of the build list on a worker
    /// thread, to overlap with what the caller does next (opening the window). The next
    /// immediate load of that scene builds from it, on the loading thread as always, and
    /// fails with the errors a read then would give; an immediate load of another scene
    /// drops it.
    void ReadAhead(std::string_view name);
    /// Loads a scene of the build list now (outside the frame: boot and tests).
    Status LoadNow(std::string_view name);
    /// Immediate load: takes effect at the end of the current frame.
    void Request(std::string_view name);
    void Request(int buildIndex);
    std::shared_ptr<LoadOperation> RequestInBackground(std::string_view name);
    std::shared_ptr<LoadOperation> RequestInBackground(int buildIndex);

    /// Objects built per frame by a background load.
    void SetBackgroundBudget(int objectsPerFrame) { m_budget = objectsPerFrame < 1 ? 1 : objectsPerFrame; }

    /// Called by the engine at the end of every frame.
    void EndOfFrame();

private:
    struct ReadingAhead;

    Result<std::unique_ptr<Scene>> BuildNow(const std::string& name, int buildIndex);
    void AdvanceBackground();
    void FailBackground(const std::string& error);
    bool CheckName(std::string_view name, const char* what) const;

    Engine& m_engine;
    BuildList m_buildList;
    std::string m_requested;
    std::shared_ptr<LoadOperation> m_background;
    std::unique_ptr<ReadingAhead> m_readingAhead;
    int m_budget = 64;
};

/// The game-facing side of scene loading, on the current engine.
class SceneManager {
public:
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view name);
    static std::shared_ptr<LoadOperation> LoadSceneInBackground(int buildIndex);
    static std::shared_ptr<LoadOperation> LoadSceneInBackground(std::string_view name);
    static std::string ActiveSceneName();
    /// Build index of the loaded scene (-1 for a scene built in code).
    static int ActiveSceneIndex();
    /// The players' scenes of the build list (test scenes not counted).
    static int SceneCount();
};

}  // namespace engine
