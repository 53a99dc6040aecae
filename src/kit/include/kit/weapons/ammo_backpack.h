#pragma once
// The player's reserve of cartridges, one amount per ammunition index, each capped by
// a capacity from scene data. Weapons reach the backpack of the running scene through
// the static operations; with no backpack in the scene every reserve reads empty and
// writes are dropped (an NPC's weapon never consults it).

#include <string>
#include <vector>

#include "platform/engine.h"

namespace kit {

/// One ammunition type: a label for designers, the amount carried and the most it holds.
struct AmmoSupply {
    std::string name;
    int amount = 0;
    int capacity = 0;
};

class AmmoBackpack : public engine::Behaviour {
public:
    /// Indexed by ammunition index.
    std::vector<AmmoSupply> supplies;

    /// True when the index is unknown or its amount is 0.
    static bool IsEmpty(int ammoIndex);
    /// The amount carried of the index; 0 when unknown.
    static int CurrentAmount(int ammoIndex);
    /// Sets the amount, clamped to 0..capacity; an unknown index logs an error.
    static void SetAmount(int ammoIndex, int count);
    /// The backpack of the running scene, or nullptr.
    static AmmoBackpack* Current();

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    AmmoSupply* Find(int ammoIndex);
    static inline engine::Ref<AmmoBackpack> s_current;
};

}  // namespace kit
