#include "game/visual/basic_tween_ui.h"

namespace game {

void BasicTweenUI::OnCreate() {
    if (!GetComponent<engine::RectTransform>())
        engine::Log::Error("BasicTweenUI needs a RectTransform on its object. Error in: " + Owner().name);
}

void BasicTweenUI::OnStart() {
    if (autoStart) CallLater("StartTween", delay);
}

void BasicTweenUI::StartTween() {
    tween::VectorTween request;
    request.owner = &Owner();
    request.from = fromValue;
    request.to = toValue;
    request.duration = tweeningTime;
    request.ease = easeType;
    request.loop = loopType;
    request.onUpdate = [this](const engine::Vec3& value) { UpdateToValue(value); };
    request.completionTarget = &Owner();
    request.onComplete = [this] { Tween_CallBack(); };
    tweenBehaviour = tween::Tweens::Start(request);
    // Counted from the tween's own start: at the start step, with a delay, there is no
    // tween yet to stop.
    if (destroyAutomatically) CallLater("AutomaticallyDestroy", destructionTime);
}

void BasicTweenUI::UpdateToValue(const engine::Vec3& value) {
    engine::Transform& transform = GetTransform();
    switch (tweenType) {
        case TWEEN_TYPE::TRANSLATE:
            if (!isLocal) {
                transform.SetPosition(value);
            } else if (auto* rect = GetComponent<engine::RectTransform>()) {
                rect->anchoredPosition = {value.x, value.y};
            }
            break;
        case TWEEN_TYPE::ROTATE:
            isLocal ? transform.SetLocalEulerAngles(value) : transform.SetEulerAngles(value);
            break;
        case TWEEN_TYPE::SCALE: transform.SetLocalScale(value); break;
    }
}

void BasicTweenUI::AutomaticallyDestroy() { tweenBehaviour.Destroy(); }

void BasicTweenUI::Tween_CallBack() { SendTweenCallback(callBackTargetObject, callBackMessageName); }

ENGINE_REGISTER(BasicTweenUI, engine::Behaviour) {
    r.Field("tweenType", &BasicTweenUI::tweenType)
        .Field("toValue", &BasicTweenUI::toValue)
        .Field("fromValue", &BasicTweenUI::fromValue)
        .Field("easeType", &BasicTweenUI::easeType)
        .Field("loopType", &BasicTweenUI::loopType)
        .Field("isLocal", &BasicTweenUI::isLocal)
        .Field("tweeningTime", &BasicTweenUI::tweeningTime)
        .Field("callBackMessageName", &BasicTweenUI::callBackMessageName)
        .Field("callBackTargetObject", &BasicTweenUI::callBackTargetObject)
        .Field("autoStart", &BasicTweenUI::autoStart)
        .Field("delay", &BasicTweenUI::delay)
        .Field("destroyAutomatically", &BasicTweenUI::destroyAutomatically)
        .Field("destructionTime", &BasicTweenUI::destructionTime);
    r.Operation("StartTween", &BasicTweenUI::StartTween)
        .Operation("AutomaticallyDestroy", &BasicTweenUI::AutomaticallyDestroy)
        .Operation("Tween_CallBack", &BasicTweenUI::Tween_CallBack);
}

}  // namespace game
