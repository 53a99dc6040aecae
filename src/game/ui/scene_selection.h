#pragma once
// The list of open-world scenes: a scene button stores the scene and goes to loading.
// Every arrival asks for an interstitial.

#include "game/ui/ui_screen.h"

namespace game {

class SceneSelection : public UIScreen {
public:
    /// Scene numbers 1 and 2 exist; another number is a scene-data error (logged,
    /// nothing changes).
    void OnSceneButton(int scene);
    void OnBackButton();

protected:
    void OnActivate() override;
};

}  // namespace game
