/*
 * Breaks props in two steps: "Damage" only lowers the hit points, and the prop's next frame acts
 * on the result. Several hits before that frame therefore cause one break. Each break spawns the
 * replacement at the prop's place, pushes nearby bodies where the prop does so, and then destroys
 * the prop.
 */
#include "game/weapons/breakable_props.h"

#include "game/weapons/explosion_force.h"

namespace game {
namespace {

// A prop without its template has nothing to put in its place.
void Replace(const engine::TemplateRef& replacement, const engine::Transform& where) {
    if (replacement) engine::Instantiate(*replacement.Get(), where.Position(), where.Rotation());
}

// Destruction waits for the end of the frame: a prop already going breaks only once.
bool Breaks(const engine::Behaviour& prop, float hitpoints) { return hitpoints <= 0.0f && !prop.Owner().IsPendingDestroy(); }

}  // namespace

void breakablelight::OnFrame() {
    if (!Breaks(*this, hitpoints)) return;
    Replace(brokenobject, GetTransform());
    engine::Destroy(Owner());
}

void crate::OnFrame() {
    if (!Breaks(*this, hitpoints)) return;
    Replace(spawnobject, GetTransform());
    PushBodiesAround(GetTransform().Position(), radius, power);
    engine::Destroy(Owner());
}

void explosive::OnFrame() {
    if (!Breaks(*this, hitpoints)) return;
    const engine::Vec3 position = GetTransform().Position();
    Replace(spawnobject, GetTransform());
    // The blast is optional and starts unrotated, while the replacement above takes the barrel's
    // own rotation.
    if (explosion) engine::Instantiate(*explosion.Get(), position, engine::kQuatIdentity);
    // This push deals no damage.
    PushBodiesAround(position, radius, power);
    engine::Destroy(Owner());
}

ENGINE_REGISTER(breakablelight, engine::Behaviour) {
    r.Field("hitpoints", &breakablelight::hitpoints);
    r.Field("brokenobject", &breakablelight::brokenobject);
    // This name is the message explosionForce sends up from each collider it finds. Its default
    // damage of 150 takes a fresh light from 50 to -100, so the light breaks on its next frame.
    r.Operation("Damage", &breakablelight::Damage);
}

ENGINE_REGISTER(crate, engine::Behaviour) {
    r.Field("hitpoints", &crate::hitpoints);
    r.Field("spawnobject", &crate::spawnobject);
    r.Field("radius", &crate::radius);
    r.Field("power", &crate::power);
    r.Operation("Damage", &crate::Damage);
}

ENGINE_REGISTER(explosive, engine::Behaviour) {
    r.Field("hitpoints", &explosive::hitpoints);
    r.Field("spawnobject", &explosive::spawnobject);
    r.Field("explosion", &explosive::explosion);
    r.Field("radius", &explosive::radius);
    r.Field("power", &explosive::power);
    r.Operation("Damage", &explosive::Damage);
}

}  // namespace game
