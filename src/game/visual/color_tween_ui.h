#pragma once
// Fades the colour of the image widget on its object from one colour to another, once
// or in a loop, through the value-tween service.

#include <string>

#include "game/visual/tween_settings.h"

namespace game {

class ColorTweenUI : public engine::Behaviour {
public:
    engine::Color toValue{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color fromValue{1.0f, 1.0f, 1.0f, 1.0f};
    tween::EaseType easeType = tween::EaseType::linear;
    tween::LoopType loopType = tween::LoopType::none;
    float tweeningTime = 0.5f;
    std::string callBackMessageName;
    engine::Ref<engine::SceneObject> callBackTargetObject;
    bool autoStart = true;
    /// Stops the running tween where it is, destructionTime seconds after the start step.
    bool destroyAutomatically = false;
    float destructionTime = 5.0f;
    tween::TweenHandle tweenBehaviour;

    /// An object without an Image is a scene-data error: logged once.
    void OnCreate() override;
    void OnStart() override;
    void StartTween();
    void UpdateToColor(const engine::Color& color);
    void AutomaticallyDestroy();
    void Tween_CallBack();
};

}  // namespace game
