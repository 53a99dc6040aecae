#pragma once
// Sits on a scene object named by a gun number ("1", "2", ...): each time the object
// becomes active in a scene with the kit HUD, the HUD's gun-change display shows that
// gun (its picture on the gun button) and the game records it as the gun in hand.

#include "platform/engine.h"

namespace game {

class Gun : public engine::Behaviour {
public:
    /// The gun number in the object's name, or 0 when the name is not a decimal number.
    int Number() const;

protected:
    void OnActivate() override;
};

}  // namespace game
