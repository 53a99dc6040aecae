#pragma once
// One hit as it travels from what caused it to what it hurts: damage handlers may
// scale `damage` in place before passing the same record on.

#include "platform/engine.h"

namespace kit {

enum class DamageType : int32_t { Bullet = 0, Melee = 1, Explosion = 2 };

struct DamageInfo {
    float damage = 0.0f;
    /// World point where the hit landed.
    engine::Vec3 hitPoint{0.0f};
    /// Direction the hit travelled (unit length, or zero when unknown).
    engine::Vec3 hitDirection{0.0f};
    /// Push given to the body hit, along hitDirection.
    float hitImpulse = 0.0f;
    /// The object whose weapon or blast caused the hit (the shooter, not the bullet).
    engine::Ref<engine::SceneObject> owner;
    DamageType type = DamageType::Bullet;

    bool IsExplosion() const { return type == DamageType::Explosion; }
};

}  // namespace kit
