/*
 * Packs the configured fields into a tween request and hands it to the tween service, which calls
 * back with each value and at the end of a pass. StartTween is reached from the start step or as a
 * named operation. The handle it stores is what AutomaticallyDestroy later uses to stop the tween.
 */
#include "game/visual/basic_tween.h"

namespace game {

void BasicTween::OnStart() {
    if (autoStart) StartTween();
    // Scheduled even when autoStart is off. With the defaults a single 0.5 s pass is long over
    // when the 5 s are up, so the stop matters mainly for loops.
    if (destroyAutomatically) CallLater("AutomaticallyDestroy", destructionTime);
}

void BasicTween::StartTween() {
    auto request = ComponentTween<tween::VectorTween>(Owner(), fromValue, toValue, tweeningTime, easeType, loopType);
    // Both callbacks hold a bare this pointer, so the component has to be alive whenever the
    // service calls them.
    request.onUpdate = [this](const engine::Vec3& value) { UpdateToValue(value); };
    request.onComplete = [this] { StartTween_CallBack(); };
    // Each start replaces the handle, so AutomaticallyDestroy acts on the latest tween.
    tweenBehaviour = tween::Tweens::Start(request);
}

void BasicTween::UpdateToValue(const engine::Vec3& value) { ApplyTweenValue(GetTransform(), tweenType, value, isLocal); }

// Neither the object nor the component is removed here; only the tween ends.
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
    // OnStart passes "AutomaticallyDestroy" to CallLater as a string, so a renamed method needs
    // its name changed in both places.
    r.Operation("StartTween", &BasicTween::StartTween)
        .Operation("AutomaticallyDestroy", &BasicTween::AutomaticallyDestroy)
        .Operation("StartTween_CallBack", &BasicTween::StartTween_CallBack);
}

}  // namespace game
