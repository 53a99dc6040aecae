#pragma once
// A countdown shown as minutes and seconds on a text widget; when it reaches zero
// during play it ends the level through the game-over routine.

#include "platform/engine.h"

namespace game {

class Timer : public engine::Behaviour {
public:
    float RemainingTime = 0.0f;
    engine::Ref<engine::Text> GUITimer;
    /// While true the countdown keeps stepping but does not count down.
    bool IsPause = false;

    /// A new countdown routine (the caller starts it on this timer).
    engine::Routine StartTime();

protected:
    void OnCreate() override;
};

}  // namespace game
