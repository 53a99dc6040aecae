#pragma once
// Moves, turns or scales its object from one vector to another, once or in a loop,
// through the value-tween service; at the end of every pass it can send a message by
// name to another object. Configured in the scene data.

#include <string>

#include "game/visual/tween_settings.h"

namespace game {

class BasicTween : public engine::Behaviour {
public:
    using TWEEN_TYPE = game::TWEEN_TYPE;

    TWEEN_TYPE tweenType = TWEEN_TYPE::TRANSLATE;
    engine::Vec3 toValue{0.0f};
    engine::Vec3 fromValue{0.0f};
    tween::EaseType easeType = tween::EaseType::linear;
    tween::LoopType loopType = tween::LoopType::none;
    /// In the parent's frame instead of the world's (scale is always local).
    bool isLocal = false;
    /// Seconds of one pass.
    float tweeningTime = 0.5f;
    /// Sent to callBackTargetObject at the end of every pass; none when either is empty.
    std::string callBackMessageName;
    engine::Ref<engine::SceneObject> callBackTargetObject;
    /// Starts the tween in the start step.
    bool autoStart = true;
    /// Stops the running tween where it is, destructionTime seconds after the start step.
    bool destroyAutomatically = false;
    float destructionTime = 5.0f;
    /// The running tween (none before StartTween).
    tween::TweenHandle tweenBehaviour;

    void OnStart() override;
    /// Starts the tween from fromValue to toValue and keeps its handle.
    void StartTween();
    /// Applies a tweened value: position, Euler angles (degrees) or local scale.
    void UpdateToValue(const engine::Vec3& value);
    /// Stops the running tween where it is, if it still runs.
    void AutomaticallyDestroy();
    void StartTween_CallBack();
};

}  // namespace game
