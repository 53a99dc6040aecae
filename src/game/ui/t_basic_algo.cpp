/*
 * Moves, turns or scales its object through the tween service. Show and Hide each fill a request
 * that sends its updates through UpdateToValue and ends in the matching callback. The way in ends
 * by stopping game time if the object's screen asks for it, the way out by deactivating the
 * object.
 */
#include "game/ui/t_basic_algo.h"

#include "game/ui/ui_screen.h"

namespace game {

void t_BasicAlgo::Show() {
    tween::VectorTween request;
    request.owner = &Owner();
    request.from = fromValue;
    request.to = toValue;
    request.duration = time;
    request.ease = easeType;
    request.loop = tween::LoopType::none;
    // The lambdas capture this, so the component must still exist whenever the service calls them.
    request.onUpdate = [this](const engine::Vec3& value) { UpdateToValue(value); };
    request.completionTarget = &Owner();
    request.onComplete = [this] { CallBack_Show(); };
    tween::Tweens::Start(request);
}

void t_BasicAlgo::Hide() {
    // From the shown value, not from wherever the screen is; the service's default curve.
    tween::VectorTween request;
    request.owner = &Owner();
    request.from = toValue;
    request.to = hideValue;
    request.duration = time;
    request.loop = tween::LoopType::none;
    request.onUpdate = [this](const engine::Vec3& value) { UpdateToValue(value); };
    request.completionTarget = &Owner();
    request.onComplete = [this] { CallBack_Hide(); };
    tween::Tweens::Start(request);
}

void t_BasicAlgo::UpdateToValue(const engine::Vec3& value) {
    engine::Transform& transform = GetTransform();
    // The same three numbers serve as a position, Euler angles or scale factors, in each case
    // relative to the parent.
    switch (tweenType) {
        case t_TYPE::TRANSLATE: transform.SetLocalPosition(value); break;
        case t_TYPE::ROTATE: transform.SetLocalRotation(engine::FromEuler(value)); break;
        case t_TYPE::SCALE: transform.SetLocalScale(value); break;
    }
}

void t_BasicAlgo::CallBack_Show() {
    const UIScreen* screen = Owner().GetComponent<UIScreen>();
    // Time stops only once the way in is complete; an object without a UIScreen, or a screen
    // without the flag, leaves the time scale as it is.
    if (screen && screen->isTimeScaleSetZero) engine::Time::SetTimeScale(0.0f);
}

// Done here and not in Hide, so the object stays active until the tween reaches hideValue.
void t_BasicAlgo::CallBack_Hide() { Owner().SetActive(false); }

// Initialising this constant is what makes the registration call at start-up; its value is not
// read. A new t_TYPE value needs a name here and a case in UpdateToValue.
[[maybe_unused]] static const bool kTypeNames = engine::RegisterEnum<t_BasicAlgo::t_TYPE>({
    {"TRANSLATE", t_BasicAlgo::t_TYPE::TRANSLATE},
    {"ROTATE", t_BasicAlgo::t_TYPE::ROTATE},
    {"SCALE", t_BasicAlgo::t_TYPE::SCALE},
});

ENGINE_REGISTER(t_BasicAlgo, engine::Behaviour) {
    r.Field("tweenType", &t_BasicAlgo::tweenType)
        .Field("toValue", &t_BasicAlgo::toValue)
        .Field("fromValue", &t_BasicAlgo::fromValue)
        .Field("hideValue", &t_BasicAlgo::hideValue)
        .Field("easeType", &t_BasicAlgo::easeType)
        .Field("time", &t_BasicAlgo::time);
    r.Operation("Show", &t_BasicAlgo::Show)
        .Operation("Hide", &t_BasicAlgo::Hide)
        .Operation("CallBack_Show", &t_BasicAlgo::CallBack_Show)
        .Operation("CallBack_Hide", &t_BasicAlgo::CallBack_Hide);
}

}  // namespace game
