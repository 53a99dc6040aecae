#include "game/visual/basic_tween.h"

namespace game {

void BasicTween::OnStart() {
    if (autoStart) StartTween();
    if (destroyAutomatically) CallLater("AutomaticallyDestroy", destructionTime);
}

void BasicTween::StartTween() {
    tween::VectorTween request;
    request.owner = &Owner();
    request.from = fromValue;
    request.to = toValue;
    request.duration = tweeningTime;
    request.ease = easeType;
    request.loop = loopType;
    request.onUpdate = [this](const engine::Vec3& value) { UpdateToValue(value); };
    request.completionTarget = &Owner();
    request.onComplete = [this] { StartTween_CallBack(); };
    tweenBehaviour = tween::Tweens::Start(request);
}

void BasicTween::UpdateToValue(const engine::Vec3& value) {
    engine::Transform& transform = GetTransform();
    switch (tweenType) {
        case TWEEN_TYPE::TRANSLATE:
            isLocal ? transform.SetLocalPosition(value) : transform.SetPosition(value);
            break;
        case TWEEN_TYPE::ROTATE:
            isLocal ? transform.SetLocalEulerAngles(value) : transform.SetEulerAngles(value);
            break;
        case TWEEN_TYPE::SCALE: transform.SetLocalScale(value); break;
    }
}

void BasicTween::AutomaticallyDestroy() { tweenBehaviour.Destroy(); }

void BasicTween::StartTween_CallBack() { SendTweenCallback(callBackTargetObject, callBackMessageName); }

ENGINE_REGISTER(BasicTween, engine::Behaviour) {
    r.Field("tweenType", &BasicTween::tweenType)
        .Field("toValue", &BasicTween::toValue)
        .Field("fromValue", &BasicTween::fromValue)
        .Field("easeType", &BasicTween::easeType)
        .Field("loopType", &BasicTween::loopType)
        .Field("isLocal", &BasicTween::isLocal)
        .Field("tweeningTime", &BasicTween::tweeningTime)
        .Field("callBackMessageName", &BasicTween::callBackMessageName)
        .Field("callBackTargetObject", &BasicTween::callBackTargetObject)
        .Field("autoStart", &BasicTween::autoStart)
        .Field("destroyAutomatically", &BasicTween::destroyAutomatically)
        .Field("destructionTime", &BasicTween::destructionTime);
    r.Operation("StartTween", &BasicTween::StartTween)
        .Operation("AutomaticallyDestroy", &BasicTween::AutomaticallyDestroy)
        .Operation("StartTween_CallBack", &BasicTween::StartTween_CallBack);
}

}  // namespace game
