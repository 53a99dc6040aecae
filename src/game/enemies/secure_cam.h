#pragma once
// A fixed camera with a gun. Idle it plays its animation; when the living player comes
// within 10 units it turns its head towards them and fires whenever the head points
// within 15 degrees of them. Its destruction (bound in its template to the health's
// death) starts the kit explosion; "OnRespawn" brings it back with its health.
// A template without a piece (health, weapon, animation, burst, explosion) skips the
// step that needs it.

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class SecureCam : public engine::Behaviour {
public:
    float explodeDelay = 3.0f;
    engine::Ref<engine::Transform> body;
    engine::Ref<engine::Transform> player;
    kit::IWeapon* m_Weapon = nullptr;
    engine::Ref<engine::Animation> anim;
    bool alive = false;
    int startHealth = 0;

    void ExplodeCam();
    void OnRespawn();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool PlayerInReach() const;
    void Track(engine::Transform& head, engine::Vec3 target);
    void GoIdle(engine::Transform& head);
};

}  // namespace game
