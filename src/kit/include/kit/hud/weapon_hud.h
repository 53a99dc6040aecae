#pragma once
// The weapon side of the heads-up display: the magazine and reserve readouts, and the
// gun button that shows a picture of the gun in hand. The gun-change display also
// tells the game which gun is in hand, through a hook the game installs.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace kit {

class WeaponHud : public engine::Behaviour {
public:
    /// Text widgets of the readouts (may be unset: that readout is not shown).
    engine::Ref<engine::Text> magazineText;
    engine::Ref<engine::Text> reserveText;
    /// Image widget of the gun button, and one picture (sprite path) per gun number.
    engine::Ref<engine::Image> gunButton;
    std::vector<std::string> gunPictures;

    /// The HUD of the running scene, or nullptr.
    static WeaponHud* Current();
    /// Called with the gun number on every gun change (the game records it).
    static void SetGunChangeHook(std::function<void(int)> hook) { GunChangeHook() = std::move(hook); }

    void ShowMagazine(int count);
    void ShowReserve(int count);
    /// Gun `number` (from 1) is in hand: its picture on the gun button, and the hook told.
    /// A number with no picture logs an error and leaves the button as it was.
    void ShowGunChange(int number);
    /// Hides both readouts (a weapon without ammunition).
    void HideAmmunition();

    const std::string& MagazineShown() const { return m_magazine; }
    const std::string& ReserveShown() const { return m_reserve; }

protected:
    void OnCreate() override;

private:
    static std::function<void(int)>& GunChangeHook();
    std::string m_magazine;
    std::string m_reserve;
    static inline engine::Ref<WeaponHud> s_current;
};

}  // namespace kit
