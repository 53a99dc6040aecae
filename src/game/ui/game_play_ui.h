#pragma once
// The gameplay overlay: starts the level's music, shows the soldiers left and the
// minimap while it is up, and pauses (the on-screen button, Escape or a controller's
// Start button).

#include "game/ui/ui_screen.h"

namespace game {

class GamePlayUI : public UIScreen {
public:
    /// The object named "MiniMapGamePlay", found when the screen is created; empty
    /// when the scene has none.
    engine::Ref<engine::SceneObject> miniMap;
    /// The text under the child "EnemiesCountFrame" (its first child).
    engine::Ref<engine::Text> EnemiesUI;

    /// GAME_PLAY → PAUSE and the pause screen; in any other status nothing.
    void OnPauseButton();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    void ShowEnemiesLeft();
    int m_shownEnemies = -1;
};

}  // namespace game
