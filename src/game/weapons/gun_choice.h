#pragma once
// The chosen gun in a game scene: the weapons manager starts with slot initGun − 1, and
// each gun change records the gun in hand as selectedGun (both in GameManager).

namespace game {

class GunChoice {
public:
    /// The weapons manager's starting slot.
    static int StartingSlot();
    /// The HUD's gun-change display: gun `number` (from 1) is in hand.
    static void GunChanged(int number);
};

}  // namespace game
