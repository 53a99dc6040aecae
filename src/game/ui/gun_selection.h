#pragma once
// The starting gun: a gun button stores its number as both the gun shown and the gun
// the next game scene starts with. The screen stays.

#include <vector>

#include "game/ui/ui_screen.h"

namespace game {

class GunSelection : public UIScreen {
public:
    /// Optional: the gun buttons in number order (gun k at index k − 1); the chosen
    /// one shows its child named "Selected".
    std::vector<engine::Ref<engine::SceneObject>> gunButtons;

    void OnGunButton(int gun);
    void OnBackButton();

protected:
    void OnActivate() override;

private:
    void MarkChosen();
};

}  // namespace game
