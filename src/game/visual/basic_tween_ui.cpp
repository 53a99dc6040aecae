/*
 * The start step schedules StartTween by name, StartTween hands a request to the tween service,
 * and each value comes back through UpdateToValue. Only a local move is handled in this class, by
 * writing the anchored position; the other combinations go to the shared ApplyTweenValue. The
 * stored handle links a start with its timed stop.
 */
#include "game/visual/basic_tween_ui.h"

namespace game {

void BasicTweenUI::OnCreate() {
    // The check only logs and the component goes on running; UpdateToValue looks for the
    // RectTransform again, so a local move without one does nothing.
    if (!GetComponent<engine::RectTransform>())
        engine::Log::Error("BasicTweenUI needs a RectTransform on its object. Error in: " + Owner().name);
}

void BasicTweenUI::OnStart() {
    // With a delay of 1 and a destructionTime of 5, the tween starts 1 s after the start step and
    // is stopped at 6 s.
    if (autoStart) CallLater("StartTween", delay);
}

void BasicTweenUI::StartTween() {
    auto request = ComponentTween<tween::VectorTween>(Owner(), fromValue, toValue, tweeningTime, easeType, loopType);
    // The callbacks capture this without owning it, so the component must outlive their last call.
    request.onUpdate = [this](const engine::Vec3& value) { UpdateToValue(value); };
    request.onComplete = [this] { Tween_CallBack(); };
    tweenBehaviour = tween::Tweens::Start(request);
    // Counted from the tween's own start: at the start step, with a delay, there is no
    // tween yet to stop.
    if (destroyAutomatically) CallLater("AutomaticallyDestroy", destructionTime);
}

void BasicTweenUI::UpdateToValue(const engine::Vec3& value) {
    // World moves, rotations and scales leave here. A local move to (100, 50, 7) falls through and
    // sets the anchored position to (100, 50), dropping z.
    if (tweenType != TWEEN_TYPE::TRANSLATE || !isLocal) return ApplyTweenValue(GetTransform(), tweenType, value, isLocal);
    // A widget moves locally by its anchored position.
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->anchoredPosition = {value.x, value.y};
}

void BasicTweenUI::AutomaticallyDestroy() { tweenBehaviour.Destroy(); }

// Needs both a target object and a message name; with either empty nothing is sent.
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
    // "StartTween" and "AutomaticallyDestroy" are also passed to CallLater as strings, so these
    // names and those strings have to stay equal.
    r.Operation("StartTween", &BasicTweenUI::StartTween)
        .Operation("AutomaticallyDestroy", &BasicTweenUI::AutomaticallyDestroy)
        .Operation("Tween_CallBack", &BasicTweenUI::Tween_CallBack);
}

}  // namespace game
