/*
 * Keeps the highlighted button, information picture, lock and carNumber in step with the number
 * chosen. Both a button press and the preset on activation go through OnCarSelectButton, which
 * clears the old highlight before setting the new one. carNumber is static, so the choice outlives
 * the screen object.
 */
#include "game/ui/car_selection.h"

#include "game/ui/play_gate.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

void SetLook(engine::SceneObject& button, bool selected) {
    if (engine::SceneObject* normal = button.Child(0)) normal->SetActive(!selected);
    if (engine::SceneObject* chosen = button.Child(1)) chosen->SetActive(selected);
}

}  // namespace

void CarSelection::OnActivate() {
    UIScreen::OnActivate();
    // Opening the screen replaces any earlier choice with 1.
    OnCarSelectButton(1);
}

void CarSelection::OnCarSelectButton(int car) {
    if (engine::SceneObject* lock = lockObject.Get()) lock->SetActive(!PlayAllowed(car));
    // Done before the range check, so a number without a button leaves none highlighted.
    SetNormal();
    const size_t index = static_cast<size_t>(car - 1);
    // Number 1 maps to index 0. For 0 the subtraction wraps to a huge index, but `car < 1` rejects
    // it before any lookup.
    if (car < 1 || index >= carInfoSprites.size() || index >= buttons.size()) {
        engine::Log::Error("CarSelection on '" + Owner().name + "': no button or picture for number " + std::to_string(car));
    } else {
        if (engine::Image* info = carInfo.Get()) info->sprite = carInfoSprites[index];
        if (engine::SceneObject* button = buttons[index].Get()) SetLook(*button, true);
    }
    carNumber = car;
}

void CarSelection::SetNormal() {
    for (const auto& button : buttons)
        if (engine::SceneObject* object = button.Get()) SetLook(*object, false);
}

void CarSelection::OnCarInfoButton() { ShowScreen(SCREEN_NAME::SELECTION_MENU); }

void CarSelection::OnBackButton() { ShowScreen(SCREEN_NAME::MAIN_MENU); }

void CarSelection::OnSelectButton() {
    // While the gate refuses the number, the click has no effect.
    if (PlayAllowed(carNumber)) StartPlayRoute();
}

ENGINE_REGISTER(CarSelection, UIScreen) {
    r.Field("buttons", &CarSelection::buttons)
        .Field("carInfo", &CarSelection::carInfo)
        .Field("carInfoSprites", &CarSelection::carInfoSprites)
        .Field("lockObject", &CarSelection::lockObject);
    r.Operation("OnCarSelectButton", &CarSelection::OnCarSelectButton)
        .Operation("SetNormal", &CarSelection::SetNormal)
        .Operation("OnCarInfoButton", &CarSelection::OnCarInfoButton)
        .Operation("OnBackButton", &CarSelection::OnBackButton)
        .Operation("OnSelectButton", &CarSelection::OnSelectButton);
}

}  // namespace game
