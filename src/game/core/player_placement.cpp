/*
 * Places the player, and the camera if there is one, at a randomly drawn spawning point reached
 * through the registered controller and its scene. When no point can be had it returns false
 * before changing any of its arguments.
 */
#include "game/core/player_placement.h"

#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"
#include "platform/shooter_kit.h"

namespace game {

bool PlayerPlacement::PlaceAtStart(engine::Transform& player, engine::Transform* camera, engine::Quat& reference) {
    GameController* controller = GameManager::CONTROLLER.Get();
    GameScene* scene = controller ? controller->ThisScene.Get() : nullptr;
    if (!scene || scene->playerSpawningPoints.empty()) {
        engine::Log::Error("PlayerPlacement: the scene has no Player-Spawning-Point");
        return false;
    }
    const int count = static_cast<int>(scene->playerSpawningPoints.size());
    engine::SceneObject* point = scene->playerSpawningPoints[static_cast<size_t>(engine::Random::Range(0, count))].Get();
    // A list entry may refer to no object; this case returns false without a log line.
    if (!point) return false;
    const engine::Transform& spot = point->GetTransform();
    player.SetPosition(spot.Position());
    player.SetRotation(spot.LocalRotation());
    if (camera) camera->SetEulerAngles(spot.LocalEulerAngles());
    reference = spot.LocalRotation();
    return true;
}

namespace {
// The constant exists for its initialiser, which registers the hook during static initialisation,
// so no other code has to call for it.
[[maybe_unused]] const bool kPlacementHooked = [] {
    kit::FirstPersonController::SetPlacementHook(&PlayerPlacement::PlaceAtStart);
    return true;
}();
}  // namespace

}  // namespace game
