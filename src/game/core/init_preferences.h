#pragma once
// Writes the first-run preference values, once per installation.

#include "platform/engine.h"

namespace game {

class InitPreferences : public engine::Behaviour {
protected:
    void OnStart() override;
};

}  // namespace game
