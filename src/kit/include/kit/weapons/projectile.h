#pragma once
// A shot in flight. Each frame it casts a ray over the distance it covers in that
// frame and stops at the first collider on its hit mask, so a fast shot never passes
// through a thin wall. On a hit it hands its damage to the damage handler there,
// pushes the body, leaves its hit effect and is destroyed; unspent, it is destroyed
// after `lifetime` seconds.
//
// Template: {"type": "Projectile", "damage": 25, "speed": 320, "lifetime": 2,
//            "impactForce": 1.5, "hitEffect": "templates/effects/BulletHit.json",
//            "shell": "templates/weapons/RifleShell.json"}

#include "kit/damage/damage_info.h"
#include "platform/engine.h"

namespace kit {

class Projectile : public engine::Behaviour {
public:
    float damage = 20.0f;
    /// Metres per second along the object's forward axis.
    float speed = 300.0f;
    /// Seconds before an unspent shot is removed.
    float lifetime = 2.0f;
    /// Largest random deviation (degrees) from the muzzle's direction at spawn: pellets
    /// of one shot fan out. 0 leaves exactly along the muzzle.
    float spreadAngle = 0.0f;
    /// Impulse given to a rigid body hit.
    float impactForce = 1.0f;
    engine::TemplateRef hitEffect;
    /// Spent case the weapon ejects per shot (none: no shell).
    engine::TemplateRef shell;

    // Set by the spawner.
    engine::LayerMask hitMask;
    engine::Ref<engine::SceneObject> shooter;

    /// Moves the shot by `deltaTime` seconds of flight; the per-frame step calls it.
    void Fly(float deltaTime);
    bool HasHit() const { return m_spent; }

protected:
    void OnFrame() override { Fly(engine::Time::DeltaTime()); }

private:
    float m_age = 0.0f;
    bool m_spent = false;
};

}  // namespace kit
