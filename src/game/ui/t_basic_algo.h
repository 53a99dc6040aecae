#pragma once
// A screen transition that slides, turns or scales the screen in when shown and
// out when hidden, by tweening one 3-vector.

#include "game/ui/screen_transition.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace game {

class t_BasicAlgo : public engine::Behaviour, public IScreenTransition {
public:
    enum class t_TYPE : int32_t { TRANSLATE = 0, ROTATE = 1, SCALE = 2 };

    t_TYPE tweenType = t_TYPE::TRANSLATE;
    engine::Vec3 toValue{0.0f, 0.0f, 0.0f};
    engine::Vec3 fromValue{-2500.0f, 0.0f, 0.0f};
    engine::Vec3 hideValue{2500.0f, 0.0f, 0.0f};
    tween::EaseType easeType = tween::EaseType::linear;
    float time = 0.5f;

    void Show() override;
    void Hide() override;
    void UpdateToValue(const engine::Vec3& value);
    void CallBack_Show() override;
    void CallBack_Hide() override;
};

}  // namespace game
