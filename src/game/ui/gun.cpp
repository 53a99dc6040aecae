/*
 * Turns the name of the owning object into a gun number on activation and hands it to the kit HUD,
 * if there is one.
 */
#include "game/ui/gun.h"

#include <charconv>
#include <string>

#include "platform/shooter_kit.h"

namespace game {

ENGINE_REGISTER(Gun, engine::Behaviour) {}

int Gun::Number() const {
    const std::string& name = Owner().name;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name must be used up: "12" gives 12, while "12a" stops early and "0" or "-3" is
    // not positive, so all three give 0.
    const bool whole = error == std::errc{} && end == name.data() + name.size() && number > 0;
    return whole ? number : 0;
}

void Gun::OnActivate() {
    kit::WeaponHud* hud = kit::WeaponHud::Current();
    if (!hud) return;
    const int number = Number();
    if (number == 0) {
        engine::Log::Error("Gun: '" + Owner().name + "' is not named by a gun number");
        return;
    }
    hud->ShowGunChange(number);
}

}  // namespace game
