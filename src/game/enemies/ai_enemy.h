#pragma once
// The mind of an enemy soldier: a six-state machine (idle, walk, run, fire, aim,
// death) that drives the soldier's animator by triggers, its navigation agent by
// destination and speed, and its weapon by pulling the trigger. Each state owns one
// routine; switching state stops the soldier's routines and starts the new one. The
// soldier notices the player by distance alone, patrols the "Waypoint" objects in
// the order the scene lists them, alerts its comrades when it dies, reports the kill
// to the running level and leaves an item behind.

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

/// Each value is the animator's id of the trigger of the same name.
enum class AI_ENEMY_STATE : int32_t {
    IDLE = 2081823275,
    WALK = 765711723,
    RUN = 1748754976,
    FIRE = -118708495,
    AIM = 153482222,
    DEATH = 646380074,
};

class AI_Enemy : public engine::Behaviour {
public:
    /// The player is noticed closer than this (metres), walls and facing aside.
    static constexpr float kProximity = 15.0f;
    static constexpr float kWalkSpeed = 1.0f;
    static constexpr float kRunSpeed = 5.0f;
    static constexpr float kRunTime = 2.5f;
    static constexpr float kRunAfterFiringDelay = 3.0f;
    /// From the death to the kill report, and on to the body's removal.
    static constexpr float kDeathSinkDelay = 0.7f;
    static constexpr float kDeathReportDelay = 1.0f;
    static constexpr float kBodyRemovalDelay = 1.0f;

    AI_Enemy() = default;
    /// A copy has the settings; references are bound again at its creation.
    AI_Enemy(const AI_Enemy& other);

    // Settings kept for level designers; the machine does not read them.
    float sightPower = 10.0f;
    float DistEps = 1.0f;
    float FieldOfView = 30.0f;
    engine::LayerMask SightMask;
    float ChaseTimeOut = 2.0f;
    float AttackDelay = 1.0f;
    float AttackDamage = 10.0f;

    AI_ENEMY_STATE CurrentState = AI_ENEMY_STATE::IDLE;
    float Health = 100.0f;
    float HealthDangerLevel = 20.0f;
    bool CanSeePlayer = false;
    /// Index into WayPoints of the last patrol point handed out.
    int32_t wayPointIndex = 0;
    /// The item left where the soldier dies (every death but the level's last).
    engine::TemplateRef dropItem;

    // Bound at creation (gun, animator, agent, collider) and before the first frame
    // (waypoints).
    kit::IWeapon* gun() const;
    engine::Animator* ThisAnimator() const { return m_animator.Get(); }
    engine::NavigationAgent* ThisAgent() const { return m_agent.Get(); }
    engine::BoxCollider* ThisCollider() const { return m_collider.Get(); }
    const std::vector<engine::Ref<engine::Transform>>& WayPoints() const { return m_wayPoints; }

    bool IsIntensionalFiring() const { return m_intensionalFiring; }
    void SetIntensionalFiring(bool value) { m_intensionalFiring = value; }

    /// The only way to change state: sets the trigger, stops the routines, stores the
    /// state and starts its routine (whose first step runs inside this call).
    void SwitchState(AI_ENEMY_STATE state);
    /// The soldier's death, bound to its health's death event; later calls do nothing.
    void Die();
    /// Adds `amount` to Health: at or below 0 the soldier goes at once (no report, no
    /// item); at or below the danger level its routines stop and the state stays.
    void ChangeHealth(float amount);
    void RunAfterFiring();
    /// Stops the routines and keeps the state.
    void OnIdleAnimCompleted();

    engine::Routine State_Idle();
    engine::Routine State_Walk();
    engine::Routine State_Run();
    engine::Routine State_Fire();
    engine::Routine State_Aim();
    engine::Routine State_Death();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEntered(engine::Collider& other) override;

private:
    /// Advances the patrol index, wrapping; nullopt when the scene has no waypoints.
    std::optional<engine::Vec3> GetNextPoint();
    void WalkToNextPoint();
    /// The player's position while a player exists.
    std::optional<engine::Vec3> PlayerPosition() const;
    engine::Vec3 Position() const { return GetTransform().Position(); }
    void AimAndShoot();
    void AlertComrades();
    void Alert(AI_Enemy& comrade, float distance);
    void ReportKill();

    engine::Ref<engine::Component> m_gun;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::NavigationAgent> m_agent;
    engine::Ref<engine::BoxCollider> m_collider;
    std::vector<engine::Ref<engine::Transform>> m_wayPoints;
    bool m_intensionalFiring = false;
    engine::Ref<engine::SceneObject> m_lastWaypoint;
};

}  // namespace game
