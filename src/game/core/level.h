#pragma once
// The root behaviour of a mission level whose enemies stand under its "Enemies"
// child instead of being spawned.

#include "platform/engine.h"

namespace game {

class Level : public engine::Behaviour {
public:
    /// The direct child named "Player-Spawning-Point".
    engine::Ref<engine::Transform> playerSpawningPoint;
    int TotalEnemies = 0;

    int RemainingEnemies() const { return _remainingEnemies; }
    /// Stores the value; at zero or less starts the complete-level routine here.
    void SetRemainingEnemies(int value);

protected:
    void OnCreate() override;

private:
    int _remainingEnemies = 0;
};

}  // namespace game
