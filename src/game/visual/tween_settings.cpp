/*
 * Carries out the two effects of a tween on the scene: writing a value to a transform and sending
 * a message.
 */
#include "game/visual/tween_settings.h"

namespace game {

// A type outside the three cases leaves the transform unchanged.
void ApplyTweenValue(engine::Transform& transform, TWEEN_TYPE type, const engine::Vec3& value, bool isLocal) {
    switch (type) {
        case TWEEN_TYPE::TRANSLATE: isLocal ? transform.SetLocalPosition(value) : transform.SetPosition(value); break;
        case TWEEN_TYPE::ROTATE: isLocal ? transform.SetLocalEulerAngles(value) : transform.SetEulerAngles(value); break;
        case TWEEN_TYPE::SCALE: transform.SetLocalScale(value); break;
    }
}

void SendTweenCallback(const engine::Ref<engine::SceneObject>& target, const std::string& message) {
    if (engine::SceneObject* receiver = target.Get()) receiver->Send(message);
}

// The constant exists so that the names are registered during static initialisation.
[[maybe_unused]] static const bool kTweenTypeNames = engine::RegisterEnum<TWEEN_TYPE>({
    {"TRANSLATE", TWEEN_TYPE::TRANSLATE},
    {"ROTATE", TWEEN_TYPE::ROTATE},
    {"SCALE", TWEEN_TYPE::SCALE},
});

}  // namespace game
