#pragma once
// Makes the light on its object waver: its intensity follows smooth noise over game
// time between a minimum and a maximum. Each start draws its own noise offset, so
// lights started together flicker differently.

#include "platform/engine.h"

namespace game {

class Lightflicker : public engine::Behaviour {
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;
    /// The light on the same object, looked up every frame.
    engine::Ref<engine::Light> mylight;
    /// The noise offset, drawn from [0, 6] in the start step.
    float randomintensity = 0.0f;

    /// An object without a Light is a scene-data error, logged.
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace game
