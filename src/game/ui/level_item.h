#pragma once
// One level button of the mission list, named by its level number: a badge (child 0)
// for a level of 9 or more stars, a lock sign (child 1) while the level is not open,
// and a star slider (on child 2). Re-read from the store each time it is shown.

#include "platform/engine.h"

namespace game {

class LevelItem : public engine::Behaviour {
public:
    /// The level number, from the object's decimal name (0 when the name is not one).
    int level = 0;
    engine::Ref<engine::Slider> progressBar;

    /// The slider value for s stored stars: s − 1, but at least 1.
    static int SliderValueFor(int stars);

protected:
    void OnCreate() override;
    void OnActivate() override;
};

}  // namespace game
