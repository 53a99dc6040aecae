#include "app/boot.h"

#include "game/core/game_manager.h"

namespace app {
namespace {

std::string UnknownScene(const std::string& scene, const std::vector<std::string>& buildList) {
    std::string names;
    for (const std::string& name : buildList) names += (names.empty() ? "" : ", ") + name;
    return "the build list has no scene '" + scene + "'; its scenes are: " + names;
}

std::vector<std::string> BuildList(const engine::SceneLoader& loader) {
    std::vector<std::string> names;
    for (int i = 0; i < loader.SceneCount(); ++i) names.push_back(loader.SceneNameAt(i));
    return names;
}

}  // namespace

engine::Status CheckSceneName(const std::filesystem::path& assetDirectory, const std::string& scene) {
    if (scene.empty()) return {};
    const auto buildList = engine::ReadBuildList(assetDirectory);
    if (!buildList) return engine::Error{buildList.ErrorText()};
    for (const std::string& name : buildList.Value())
        if (name == scene) return {};
    return engine::Error{UnknownScene(scene, buildList.Value())};
}

engine::Status Boot(engine::Engine& engine, const std::string& scene, double frameTime) {
    engine::SceneLoader& loader = engine.Loader();
    const std::string menu = loader.SceneNameAt(0);
    if (menu.empty()) return engine::Error{"the build list has no scenes"};
    if (!scene.empty() && loader.BuildIndexOf(scene) < 0)
        return engine::Error{UnknownScene(scene, BuildList(loader))};
    if (engine::Status status = loader.LoadNow(menu); !status) return status;
    if (scene.empty() || scene == menu) return {};

    engine.RunFrame(frameTime);
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    return loader.LoadNow(scene);
}

}  // namespace app
