#pragma once
// The mission level list: a level no higher than the unlocked one is chosen and the
// way goes on to the character selection.

#include <vector>

#include "platform/engine.h"

namespace game {

class LevelItem;

class LevelSelection : public engine::Behaviour {
public:
    /// Every LevelItem active in the scene when the list was created.
    std::vector<engine::Ref<LevelItem>> levelItems;

    /// Logs the level and the stored "LEVEL"; a level above the unlocked one is refused
    /// without a sound. Otherwise it becomes the level to play.
    void OnLevelButton(int level);
    void OnBackButton();

protected:
    void OnCreate() override;
};

}  // namespace game
