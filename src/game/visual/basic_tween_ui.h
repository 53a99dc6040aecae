#pragma once
// BasicTween for a widget: moves (by its anchored position), turns or scales an object
// with a RectTransform, after an optional delay.

#include <string>

#include "game/visual/tween_settings.h"

namespace game {

class BasicTweenUI : public engine::Behaviour {
public:
    using TWEEN_TYPE = game::TWEEN_TYPE;

    TWEEN_TYPE tweenType = TWEEN_TYPE::TRANSLATE;
    engine::Vec3 toValue{0.0f};
    engine::Vec3 fromValue{0.0f};
    tween::EaseType easeType = tween::EaseType::linear;
    tween::LoopType loopType = tween::LoopType::none;
    /// TRANSLATE drives the anchored position (x, y); otherwise the world position.
    bool isLocal = false;
    float tweeningTime = 0.5f;
    std::string callBackMessageName;
    engine::Ref<engine::SceneObject> callBackTargetObject;
    /// Starts the tween `delay` seconds after the start step.
    bool autoStart = true;
    float delay = 0.0f;
    /// Stops the running tween where it is, destructionTime seconds after it started.
    bool destroyAutomatically = false;
    float destructionTime = 5.0f;
    tween::TweenHandle tweenBehaviour;

    /// A widget without a RectTransform is a scene-data error: logged once.
    void OnCreate() override;
    void OnStart() override;
    void StartTween();
    void UpdateToValue(const engine::Vec3& value);
    void AutomaticallyDestroy();
    void Tween_CallBack();
};

}  // namespace game
