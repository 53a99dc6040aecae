#pragma once
// The impact marks a hit leaves are drawn by a behaviour above the kit; it installs
// its spawner here once. Without one, hits leave no mark.

#include "platform/engine.h"

namespace kit {

/// Makes one effect from `effectTemplate` at `hit`; a decal only when `showTexture`.
/// Returns at once and never fails on a missing collider or template.
using HitEffectSpawner = void (*)(const engine::TemplateRef& effectTemplate, const engine::RaycastHit& hit,
                                  bool showTexture);

class HitEffects {
public:
    static bool Install(HitEffectSpawner spawner) {
        s_spawner = spawner;
        return true;
    }
    static void Spawn(const engine::TemplateRef& effectTemplate, const engine::RaycastHit& hit, bool showTexture) {
        if (s_spawner) s_spawner(effectTemplate, hit, showTexture);
    }

private:
    static inline HitEffectSpawner s_spawner = nullptr;
};

}  // namespace kit
