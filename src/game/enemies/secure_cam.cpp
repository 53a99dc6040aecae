/*
 * Steers a gun's head after a nearby player and hands it back to an idle animation when they
 * leave. OnStart caches the head, player, weapon and animation, then calls OnRespawn to mark the
 * camera alive; from then on OnFrame picks Track or GoIdle. The animation's enabled flag doubles
 * as the mode: off while code turns the head, on while idle. ExplodeCam clears `alive`, which
 * halts OnFrame until the next respawn.
 */
#include "game/enemies/secure_cam.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {
constexpr float kReach = 10.0f;
constexpr float kFiringCone = 15.0f;
constexpr float kTurnRate = 2.0f;
const engine::Vec3 kIdlePose{32.0f, 0.0f, 0.0f};

// The weapon is found as a component: the first one on the camera or below it that is
// a kit weapon.
kit::IWeapon* FindWeapon(const engine::SceneObject& root) {
    for (auto* component : root.GetComponentsInChildren<engine::Behaviour>(true))
        if (auto* weapon = dynamic_cast<kit::IWeapon*>(component)) return weapon;
    return nullptr;
}
}  // namespace

void SecureCam::OnStart() {
    auto* collider = Owner().GetComponentInChildren<engine::Collider>(true);
    body = engine::Ref<engine::Transform>(collider ? &collider->GetTransform() : nullptr);
    auto* character = kit::PlayerCharacter::Instance();
    player = engine::Ref<engine::Transform>(character ? &character->GetTransform() : nullptr);
    m_Weapon = FindWeapon(Owner());
    anim = engine::Ref<engine::Animation>(Owner().GetComponentInChildren<engine::Animation>(true));
    if (anim) {
        anim->SetEnabled(true);
        anim->playAutomatically = true;
    }
    OnRespawn();
}

void SecureCam::OnRespawn() {
    alive = true;
    kit::IHealth* health = kit::FindHealthInParent(Owner());
    if (!health) return;
    // A living camera only has its health recorded. One that died at 0 after starting with 50 gets
    // those 50 added back, and the result is recorded for the next respawn.
    if (!health->IsAlive()) health->IncrementHealth(static_cast<float>(startHealth));
    startHealth = static_cast<int>(health->CurrentHealth());
}

bool SecureCam::PlayerInReach() const {
    auto* character = kit::PlayerCharacter::Instance();
    if (!character || !character->IsAlive() || !player || !body) return false;
    return glm::length(player->Position() - body->Position()) < kReach;
}

void SecureCam::OnFrame() {
    if (!alive || !body) return;
    if (PlayerInReach())
        Track(*body, player->Position());
    else
        GoIdle(*body);
}

void SecureCam::Track(engine::Transform& head, engine::Vec3 target) {
    // The animation is switched off first so that it does not compete with the rotation set below.
    if (anim && anim->Enabled()) anim->SetEnabled(false);
    const engine::Vec3 toPlayer = target - head.Position();
    // A target exactly at the head gives no direction to turn to.
    if (glm::length(toPlayer) <= 0.0f) return;
    // The share of the remaining turn made this frame: about 0.033 at 60 frames per second. The
    // clamp makes a frame longer than half a second land on the target instead of overshooting.
    const float factor = std::clamp(kTurnRate * engine::Time::SmoothDeltaTime(), 0.0f, 1.0f);
    head.SetRotation(engine::Slerp(head.Rotation(), engine::LookRotation(toPlayer), factor));
    if (m_Weapon && engine::Angle(toPlayer, head.Forward()) < kFiringCone) m_Weapon->StartShooting();
}

void SecureCam::GoIdle(engine::Transform& head) {
    // An enabled animation means the camera is already idle, so the pose is reset once per return
    // to idle and not on every frame.
    if (!anim || anim->Enabled()) return;
    anim->SetEnabled(true);
    head.SetLocalEulerAngles(kIdlePose);
}

void SecureCam::ExplodeCam() {
    // Further calls are ignored until OnRespawn sets `alive` again.
    if (!alive) return;
    alive = false;
    if (anim) anim->SetEnabled(false);
    if (auto* burst = Owner().GetComponentInChildren<engine::ParticleSystem>(true)) {
        burst->playOnCreate = false;
        burst->Stop();
        burst->Play();
    }
    if (auto* explosion = GetComponent<kit::Explosion>()) explosion->StartExplosion(explodeDelay);
}

ENGINE_REGISTER(SecureCam, engine::Behaviour) {
    r.Field("explodeDelay", &SecureCam::explodeDelay);
    r.Operation("ExplodeCam", &SecureCam::ExplodeCam);
    r.Operation("OnRespawn", &SecureCam::OnRespawn);
}

}  // namespace game
