#pragma once
// Removes its object `waitTime` seconds after the object starts (spawned pieces and
// blasts clean themselves up with it).

#include "platform/engine.h"

namespace game {

class waitAndDestroy : public engine::Behaviour {
public:
    float waitTime = 5.0f;

protected:
    void OnStart() override { engine::Destroy(Owner(), waitTime); }
};

}  // namespace game
