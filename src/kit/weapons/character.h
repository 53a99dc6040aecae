#pragma once
// Who holds a weapon. A weapon finds its owner as the first component implementing
// this interface on its own object or an ancestor, when it is created; the answers
// decide which side of the shooting rules applies (a player's magazine bookkeeping
// and aim, an NPC's plain automatic fire).

#include "platform/engine.h"

namespace kit {

class ICharacter {
public:
    virtual ~ICharacter() = default;
    virtual bool IsPlayer() const = 0;
    virtual bool IsNPC() const = 0;
};

/// Marks a non-player character (an enemy soldier, a turret) as a weapon owner.
class NpcCharacter : public engine::Behaviour, public ICharacter {
public:
    bool IsPlayer() const override { return false; }
    bool IsNPC() const override { return true; }
};

}  // namespace kit
