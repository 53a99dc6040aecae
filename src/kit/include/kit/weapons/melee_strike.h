#pragma once
// A blow at arm's length: the nearest collider within reach along a direction takes
// the damage and shows the hit effect, as a projectile's impact would.

#include "kit/damage/damage_info.h"
#include "platform/engine.h"

namespace kit {

struct MeleeStrikeDef {
    engine::Vec3 origin{0.0f};
    engine::Vec3 direction{0.0f, 0.0f, 1.0f};
    float reach = 1.5f;
    float damage = 35.0f;
    float impulse = 2.0f;
    uint32_t hitMask = ~0u;
    engine::Ref<engine::SceneObject> striker;
    engine::TemplateRef hitEffect;
};

class MeleeStrike {
public:
    /// True when something was hit.
    static bool Strike(const MeleeStrikeDef& strike);
};

}  // namespace kit
