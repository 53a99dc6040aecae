// Gun: an object named by a gun number tells the HUD's gun-change display, on each
// activation, which gun is in hand.

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/ui/gun.h"
#include "platform/shooter_kit.h"
#include "stage.h"

// Sets up a HUD with three pictures, then activates objects with different names and checks the
// recorded gun, the picture on the button and the logged error.
TEST(Gun, EachActivationShowsItsGunOnTheHudAndRecordsIt) {
    test::Stage stage;
    game::GameManager& state = game::GameManager::Instance();
    engine::SceneObject& button = stage.Create("Gun Button");
    button.AddComponent<engine::Image>();
    engine::SceneObject& hudObject = stage.Create("HUD");
    // Kept inactive while its pictures and button are filled in, so the HUD's activation finds
    // them set.
    hudObject.SetActive(false);
    auto& hud = hudObject.AddComponent<kit::WeaponHud>();
    hud.gunPictures = {"ui/gun_1.png", "ui/gun_2.png", "ui/gun_3.png"};
    hud.gunButton = button.GetComponent<engine::Image>();
    hudObject.SetActive(true);

    struct Case {
        const char* name;
        int selected;  // selectedGun after the activation
        const char* sprite;
        const char* error;  // logged, or nullptr
    };
    // The order matters, as the cases share one HUD: "Rifle" and "7" must leave gun 3 from the
    // case before, and "1" shows that a refusal does not block later guns.
    const Case cases[] = {
        {"2", 2, "ui/gun_2.png", nullptr},
        {"3", 3, "ui/gun_3.png", nullptr},
        {"Rifle", 3, "ui/gun_3.png", "Gun: 'Rifle' is not named by a gun number"},
        {"7", 3, "ui/gun_3.png", "WeaponHud: no picture for gun 7 in HUD"},
        {"1", 1, "ui/gun_1.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& gun = stage.Create(c.name);
        // The component is added while the object is off, so the activation under test is the
        // SetActive(true) below.
        gun.SetActive(false);
        gun.AddComponent<game::Gun>();
        gun.SetActive(true);
        EXPECT_EQ(state.selectedGun, c.selected);
        EXPECT_EQ(button.GetComponent<engine::Image>()->sprite, c.sprite);
        if (c.error) {
            EXPECT_TRUE(stage.Log().Contains(c.error));
        }
    }
}

TEST(Gun, WithoutAHudNothingHappens) {
    test::Stage stage;
    game::GameManager& state = game::GameManager::Instance();
    // A value other than the object's name, so a gun recorded without a HUD would show.
    state.selectedGun = 1;
    engine::SceneObject& gun = stage.Create("2");
    gun.AddComponent<game::Gun>();
    stage.Frames(1);
    EXPECT_EQ(state.selectedGun, 1);
}
