#pragma once
// Numbered character buttons 1 to 6, each with an information picture, and a select
// button behind the play gate. The number chosen last is one value for the program.

#include <string>
#include <vector>

#include "game/ui/ui_screen.h"

namespace game {

class CarSelection : public UIScreen {
public:
    /// The six numbered buttons (button k at index k − 1); child 0 is the normal look,
    /// child 1 the selected look.
    std::vector<engine::Ref<engine::SceneObject>> buttons;
    engine::Ref<engine::Image> carInfo;
    /// Information pictures, number k at index k − 1 (paths under the assets).
    std::vector<std::string> carInfoSprites;
    engine::Ref<engine::SceneObject> lockObject;

    /// The last number chosen on this screen; 0 before any. Read by both play gates.
    static inline int carNumber = 0;

    void OnCarSelectButton(int car);
    void SetNormal();
    void OnCarInfoButton();
    void OnBackButton();
    void OnSelectButton();

protected:
    /// Starts on number 1.
    void OnActivate() override;
};

}  // namespace game
