/*
 * Shows the ammunition counts and the picture of the chosen gun. Text passes through Show, which
 * stores the string in the HUD as well as in the widget, so the value is kept even when no widget
 * is set.
 */
#include "kit/hud/weapon_hud.h"

namespace kit {
namespace {

void Show(engine::Text* widget, std::string& shown, std::string text) {
    shown = std::move(text);
    if (widget) widget->text = shown;
}

}  // namespace

WeaponHud* WeaponHud::Current() {
    WeaponHud* current = s_current.Get();
    // A cached HUD that is about to be destroyed is passed over and the scene is searched again.
    if (current && !current->IsPendingDestroy()) return current;
    current = engine::SceneObject::FindFirst<WeaponHud>();
    s_current = current;
    return current;
}

std::function<void(int)>& WeaponHud::GunChangeHook() {
    // A local static is constructed on first use and shared by every WeaponHud.
    static std::function<void(int)> hook;
    return hook;
}

void WeaponHud::OnCreate() { s_current = this; }

void WeaponHud::ShowMagazine(int count) { Show(magazineText.Get(), m_magazine, std::to_string(count)); }
void WeaponHud::ShowReserve(int count) { Show(reserveText.Get(), m_reserve, std::to_string(count)); }

void WeaponHud::HideAmmunition() {
    Show(magazineText.Get(), m_magazine, "");
    Show(reserveText.Get(), m_reserve, "");
}

void WeaponHud::ShowGunChange(int number) {
    if (number < 1 || number > static_cast<int>(gunPictures.size())) {
        engine::Log::Error("WeaponHud: no picture for gun " + std::to_string(number) + " in " + Owner().name);
        return;
    }
    // The hook runs even when there is no button, but not for a number without a picture. Numbers
    // start at 1, so gun 3 shows gunPictures[2].
    if (GunChangeHook()) GunChangeHook()(number);
    if (engine::Image* button = gunButton.Get()) button->sprite = gunPictures[static_cast<size_t>(number - 1)];
}

ENGINE_REGISTER(WeaponHud, engine::Behaviour) {
    r.Field("magazineText", &WeaponHud::magazineText);
    r.Field("reserveText", &WeaponHud::reserveText);
    r.Field("gunButton", &WeaponHud::gunButton);
    r.Field("gunPictures", &WeaponHud::gunPictures);
}

}  // namespace kit
