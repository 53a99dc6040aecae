#pragma once
// A bar with the score total and the coins: 17 per career level reached, summed over
// both scenes. Filled each time it is shown.

#include "platform/engine.h"

namespace game {

class UITopBar : public engine::Behaviour {
public:
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> coins;

protected:
    void OnActivate() override;
};

}  // namespace game
