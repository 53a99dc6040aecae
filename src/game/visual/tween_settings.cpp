#include "game/visual/tween_settings.h"

namespace game {

void SendTweenCallback(const engine::Ref<engine::SceneObject>& target, const std::string& message) {
    if (engine::SceneObject* receiver = target.Get()) receiver->Send(message);
}

[[maybe_unused]] static const bool kTweenTypeNames = engine::RegisterEnum<TWEEN_TYPE>({
    {"TRANSLATE", TWEEN_TYPE::TRANSLATE},
    {"ROTATE", TWEEN_TYPE::ROTATE},
    {"SCALE", TWEEN_TYPE::SCALE},
});

}  // namespace game
