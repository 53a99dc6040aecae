#include "kit/weapons/projectile.h"

#include "kit/weapons/impact.h"

namespace kit {
namespace {

// Each step's ray starts this far back along the path already flown: a step that ended
// on a face (or within the few centimetres of a shape's collision margin) would
// otherwise start the next ray "inside" the collider, which rays do not hit.
constexpr float kStepOverlap = 0.06f;

}  // namespace

void Projectile::Fly(float deltaTime) {
    if (m_spent) return;
    engine::Transform& transform = GetTransform();
    const engine::Vec3 origin = transform.Position();
    const engine::Vec3 direction = transform.Forward();
    const float distance = speed * deltaTime;
    engine::RaycastHit hit;
    const bool moved = m_age > 0.0f;
    const float back = moved ? kStepOverlap : 0.0f;
    if (distance > 0.0f &&
        engine::Physics::Raycast(origin - direction * back, direction, hit, distance + back, hitMask.bits)) {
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
