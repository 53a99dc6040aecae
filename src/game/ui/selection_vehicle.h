#pragma once
// A figure of the character line-up: spins slowly about its up axis (20 degrees per
// second) and is back at its first place each time it is shown.

#include "platform/engine.h"

namespace game {

class SelectionVehicle : public engine::Behaviour {
public:
    engine::Vec3 initPosition{0.0f};
    float degreesPerSecond = 20.0f;

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;
};

}  // namespace game
