/*
 * Checks scene names and brings the game to its first scene. The name checks read the build list
 * from the asset directory, so they work before an engine exists, while ReadMenuAhead and Boot ask
 * the engine's own loader. Both routes build the same message for an unknown scene. Boot goes
 * through the menu at index 0 even when another scene is wanted.
 */
#include "app/boot.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/core/game_manager.h"

namespace app {
namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string UnknownScene(const std::string& scene, const engine::BuildList& buildList) {
    std::string text = "the build list has no scene '" + scene + "'; its scenes are: " + Joined(buildList.scenes);
    if (!buildList.testScenes.empty()) text += "; its test scenes: " + Joined(buildList.testScenes);
    return text;
}

// Test scenes are numbered straight after the ordinary ones: with 3 scenes and 2 test scenes, the
// test scenes are at indexes 3 and 4.
engine::BuildList BuildListOf(const engine::SceneLoader& loader) {
    engine::BuildList list;
    for (int i = 0; i < loader.SceneCount(); ++i) list.scenes.push_back(loader.SceneNameAt(i));
    for (int i = 0; i < loader.TestSceneCount(); ++i) list.testScenes.push_back(loader.SceneNameAt(loader.SceneCount() + i));
    return list;
}

}  // namespace

engine::Status CheckSceneName(const std::filesystem::path& assetDirectory, const std::string& scene) {
    if (scene.empty()) return {};
    const auto buildList = engine::ReadBuildList(assetDirectory);
    if (!buildList) return engine::Error{buildList.ErrorText()};
    for (const auto* names : {&buildList.Value().scenes, &buildList.Value().testScenes})
        if (std::find(names->begin(), names->end(), scene) != names->end()) return {};
    return engine::Error{UnknownScene(scene, buildList.Value())};
}

bool IsTestScene(const std::filesystem::path& assetDirectory, const std::string& scene) {
    if (scene.empty()) return false;
    const auto buildList = engine::ReadBuildList(assetDirectory);
    if (!buildList) return false;
    const std::vector<std::string>& names = buildList.Value().testScenes;
    return std::find(names.begin(), names.end(), scene) != names.end();
}

// An empty build list is passed over without a word here, because Boot reports it.
void ReadMenuAhead(engine::Engine& engine) {
    const std::string menu = engine.Loader().SceneNameAt(0);
    if (!menu.empty()) engine.Loader().ReadAhead(menu);
}

engine::Status Boot(engine::Engine& engine, const std::string& scene, double frameTime) {
    engine::SceneLoader& loader = engine.Loader();
    const std::string menu = loader.SceneNameAt(0);
    if (menu.empty()) return engine::Error{"the build list has no scenes"};
    // Checked before anything is loaded, so a wrong name fails without the menu having been
    // started.
    if (!scene.empty() && loader.BuildIndexOf(scene) < 0)
        return engine::Error{UnknownScene(scene, BuildListOf(loader))};
    if (engine::Status status = loader.LoadNow(menu); !status) return status;
    if (scene.empty() || scene == menu) return {};

    engine.RunFrame(frameTime);
    // Set after the menu's frame and before the load, so the menu's frame cannot overwrite it and
    // the scene is loaded with the status already at play.
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    return loader.LoadNow(scene);
}

}  // namespace app
