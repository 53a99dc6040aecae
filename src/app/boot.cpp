#include "app/boot.h"

#include "game/core/game_manager.h"

namespace app {

engine::Status Boot(engine::Engine& engine, const std::string& scene, double frameTime) {
    engine::SceneLoader& loader = engine.Loader();
    const std::string menu = loader.SceneNameAt(0);
    if (menu.empty()) return engine::Error{"the build list has no scenes"};
    if (!scene.empty() && loader.BuildIndexOf(scene) < 0)
        return engine::Error{"the build list has no scene '" + scene + "'"};
    if (engine::Status status = loader.LoadNow(menu); !status) return status;
    if (scene.empty() || scene == menu) return {};

    engine.RunFrame(frameTime);
    game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
    return loader.LoadNow(scene);
}

}  // namespace app
