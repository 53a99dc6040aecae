#include "kit/weapons/projectile.h"

#include "kit/weapons/impact.h"

namespace kit {

void Projectile::Fly(float deltaTime) {
    if (m_spent) return;
    engine::Transform& transform = GetTransform();
    const engine::Vec3 origin = transform.Position();
    const engine::Vec3 direction = transform.Forward();
    const float distance = speed * deltaTime;
    engine::RaycastHit hit;
    if (distance > 0.0f && engine::Physics::Raycast(origin, direction, hit, distance, hitMask.bits)) {
        m_spent = true;
        transform.SetPosition(hit.point);
        DamageInfo record;
        record.damage = damage;
        record.hitPoint = hit.point;
        record.hitDirection = direction;
        record.hitImpulse = impactForce;
        record.owner = shooter;
        record.type = DamageType::Bullet;
        ApplyHit(hit, record, hitEffect);
        engine::Destroy(Owner());
        return;
    }
    transform.SetPosition(origin + direction * distance);
    m_age += deltaTime;
    if (m_age >= lifetime) {
        m_spent = true;
        engine::Destroy(Owner());
    }
}

ENGINE_REGISTER(Projectile, engine::Behaviour) {
    r.Field("damage", &Projectile::damage);
    r.Field("speed", &Projectile::speed);
    r.Field("lifetime", &Projectile::lifetime);
    r.Field("spreadAngle", &Projectile::spreadAngle);
    r.Field("impactForce", &Projectile::impactForce);
    r.Field("hitEffect", &Projectile::hitEffect);
    r.Field("shell", &Projectile::shell);
}

}  // namespace kit
