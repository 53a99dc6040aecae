#pragma once
// Keeps its object's forward axis pointed at a target, world up as up: BillBoard's
// target comes from the scene data, LookAtBehaviour's is set at run time.

#include "platform/engine.h"

namespace game {

/// Turns `self` so that its forward axis points at `target`, world up as up; a target
/// at the same place leaves it as it is.
void TurnTowards(engine::Transform& self, const engine::Transform& target);

class BillBoard : public engine::Behaviour {
public:
    /// None: the object keeps its rotation.
    engine::Ref<engine::Transform> target;

    void OnFrame() override;
};

class LookAtBehaviour : public engine::Behaviour {
public:
    /// Not scene data: whoever wants the object to look at something sets it.
    engine::Ref<engine::Transform> Target;

    void OnFrame() override;
};

}  // namespace game
