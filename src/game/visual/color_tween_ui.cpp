/*
 * StartTween builds a colour request for the tween service, UpdateToColor writes each delivered
 * value to the Image, and Tween_CallBack passes on the end of a pass. The handle of the latest
 * start is kept for the timed stop.
 */
#include "game/visual/color_tween_ui.h"

namespace game {

void ColorTweenUI::OnCreate() {
    // Only logged: the tween can still run, and UpdateToColor then has nothing to write to.
    if (!GetComponent<engine::Image>())
        engine::Log::Error("ColorTweenUI needs an Image on its object. Error in: " + Owner().name);
}

void ColorTweenUI::OnStart() {
    if (autoStart) StartTween();
    // The clock runs from the start step, not from the tween, and also when autoStart is off.
    if (destroyAutomatically) CallLater("AutomaticallyDestroy", destructionTime);
}

void ColorTweenUI::StartTween() {
    // A linear tween from (1, 1, 1, 1) to (1, 1, 1, 0) over the default 0.5 s delivers (1, 1, 1,
    // 0.5) after 0.25 s.
    auto request = ComponentTween<tween::ColorTween>(Owner(), fromValue, toValue, tweeningTime, easeType, loopType);
    // Both callbacks use this directly, so the component has to exist for as long as the service
    // may call them.
    request.onUpdate = [this](const engine::Color& value) { UpdateToColor(value); };
    request.onComplete = [this] { Tween_CallBack(); };
    tweenBehaviour = tween::Tweens::Start(request);
}

void ColorTweenUI::UpdateToColor(const engine::Color& color) {
    // The Image is looked up for each value, so no pointer to it is kept between frames.
    if (auto* image = GetComponent<engine::Image>()) image->color = color;
}

void ColorTweenUI::AutomaticallyDestroy() { tweenBehaviour.Destroy(); }

void ColorTweenUI::Tween_CallBack() { SendTweenCallback(callBackTargetObject, callBackMessageName); }

ENGINE_REGISTER(ColorTweenUI, engine::Behaviour) {
    r.Field("toValue", &ColorTweenUI::toValue)
        .Field("fromValue", &ColorTweenUI::fromValue)
        .Field("easeType", &ColorTweenUI::easeType)
        .Field("loopType", &ColorTweenUI::loopType)
        .Field("tweeningTime", &ColorTweenUI::tweeningTime)
        .Field("callBackMessageName", &ColorTweenUI::callBackMessageName)
        .Field("callBackTargetObject", &ColorTweenUI::callBackTargetObject)
        .Field("autoStart", &ColorTweenUI::autoStart)
        .Field("destroyAutomatically", &ColorTweenUI::destroyAutomatically)
        .Field("destructionTime", &ColorTweenUI::destructionTime);
    // The name "AutomaticallyDestroy" must match the string OnStart gives to CallLater.
    r.Operation("StartTween", &ColorTweenUI::StartTween)
        .Operation("AutomaticallyDestroy", &ColorTweenUI::AutomaticallyDestroy)
        .Operation("Tween_CallBack", &ColorTweenUI::Tween_CallBack);
}

}  // namespace game
