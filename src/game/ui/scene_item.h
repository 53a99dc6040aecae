#pragma once
// One entry of the scene list: a bar (child "ProgressBar", its child "Bar") and a
// percentage (its child "progressText") drawn from the scene's stored career level.

#include "platform/engine.h"

namespace game {

class SceneItem : public engine::Behaviour {
public:
    int SceneNo = 1;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Text> progressText;
    /// The career level read when the item was created ("LEVEL" + SceneNo).
    int level = 0;

protected:
    void OnCreate() override;
    /// The fill is (level − 1) tenths, the same on every showing (game_rules.h).
    void OnActivate() override;
};

}  // namespace game
