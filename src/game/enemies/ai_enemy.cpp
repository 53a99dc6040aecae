/*
 * Runs a soldier's behaviour as one coroutine per state, with SwitchState as the hub that
 * transitions pass through. OnFrame refreshes CanSeePlayer, and the idle, walk and fire routines
 * poll that flag once a frame to decide when to leave. Timed exits come from the wait inside
 * State_Run and from the delayed RunAfterFiring call that State_Fire schedules. A dying soldier
 * calls SwitchState on its neighbours directly, then lowers the scene's enemy count. OnCreate
 * binds the animator, agent and weapon before OnStart enters the first state, whose routine uses
 * them at once.
 */
#include "game/enemies/ai_enemy.h"

#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"

namespace game {
namespace {

constexpr const char* kWaypointTag = "Waypoint";
constexpr const char* kRunAfterFiring = "RunAfterFiring";
constexpr float kDeathAgentHeight = 2.0f;
constexpr float kDeadBodyOffset = -0.8f;
constexpr engine::Vec3 kItemLift{0.0f, 1.0f, 0.0f};

// Comrade alert bands around a dying soldier (metres).
constexpr float kAlertFireBand = 5.0f;
constexpr float kAlertQuietBand = 10.0f;
constexpr float kAlertRunBand = 15.0f;
constexpr float kAlertWalkBand = 20.0f;
// Measured from the comrade to the player, not from the dying soldier.
constexpr float kAlertPlayerReach = 25.0f;

}  // namespace

// Waypoints, the last waypoint touched and the firing flag start at their defaults in a copy. The
// list is written by hand, so a new setting that should survive copying has to be added here.
AI_Enemy::AI_Enemy(const AI_Enemy& other)
    : engine::Behaviour(other), sightPower(other.sightPower), DistEps(other.DistEps),
      FieldOfView(other.FieldOfView), SightMask(other.SightMask), ChaseTimeOut(other.ChaseTimeOut),
      AttackDelay(other.AttackDelay), AttackDamage(other.AttackDamage), CurrentState(other.CurrentState),
      Health(other.Health), HealthDangerLevel(other.HealthDangerLevel), CanSeePlayer(other.CanSeePlayer),
      wayPointIndex(other.wayPointIndex), dropItem(other.dropItem) {}

// The weapon is held as a component reference and cast back to its interface on each call; a
// soldier without one gets null, which callers must test.
kit::IWeapon* AI_Enemy::gun() const { return dynamic_cast<kit::IWeapon*>(m_gun.Get()); }

void AI_Enemy::OnCreate() {
    m_intensionalFiring = false;
    m_gun = dynamic_cast<engine::Component*>(Owner().GetComponentInChildren<kit::IWeapon>(true));
    m_animator = Owner().GetComponent<engine::Animator>();
    m_agent = Owner().GetComponent<engine::NavigationAgent>();
    m_collider = Owner().GetComponent<engine::BoxCollider>();
}

void AI_Enemy::OnStart() {
    m_wayPoints.clear();
    for (engine::SceneObject* point : engine::SceneObject::FindAllWithTag(kWaypointTag))
        m_wayPoints.emplace_back(&point->GetTransform());
    // Enters the configured state again so that its routine starts. The waypoints have to be
    // collected first, because State_Walk asks for one in its first step, inside this call.
    SwitchState(CurrentState);
}

void AI_Enemy::OnFrame() {
    const std::optional<engine::Vec3> player = PlayerPosition();
    // The test of `player` comes first because it also guards the Instance() dereference after it.
    // A dead player counts as unseen, and so does one at exactly kProximity.
    CanSeePlayer = player && kit::PlayerCharacter::Instance()->IsAlive() &&
                   engine::Distance(Position(), *player) < kProximity;
}

void AI_Enemy::OnTriggerEntered(engine::Collider& other) {
    if (other.Owner().tag != kWaypointTag) return;
    // Each of the body's colliders reports its own contact, and a swinging limb enters
    // again: arriving at a waypoint counts once, until another one is reached.
    if (&other.Owner() == m_lastWaypoint.Get()) return;
    m_lastWaypoint = &other.Owner();
    WalkToNextPoint();
}

std::optional<engine::Vec3> AI_Enemy::PlayerPosition() const {
    const kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
    if (!player) return std::nullopt;
    return player->GetTransform().Position();
}

std::optional<engine::Vec3> AI_Enemy::GetNextPoint() {
    // Waypoints removed since the start are skipped over rather than walked to.
    for (size_t tries = 0; tries < m_wayPoints.size(); ++tries) {
        // Increments before use, so with three waypoints and the default index 0 the calls hand
        // out 1, 2, 0, 1. A negative index set from outside also lands on 0. The loop makes one
        // try per waypoint, so a list whose points are all gone ends in nullopt instead of
        // spinning.
        if (++wayPointIndex >= static_cast<int32_t>(m_wayPoints.size()) || wayPointIndex < 0) wayPointIndex = 0;
        if (engine::Transform* point = m_wayPoints[static_cast<size_t>(wayPointIndex)].Get()) return point->Position();
    }
    return std::nullopt;
}

void AI_Enemy::WalkToNextPoint() {
    const std::optional<engine::Vec3> next = GetNextPoint();
    // With no waypoint left the agent keeps whatever destination it had.
    if (next && ThisAgent()) ThisAgent()->SetDestination(*next);
}

void AI_Enemy::SwitchState(AI_ENEMY_STATE state) {
    if (ThisAnimator()) ThisAnimator()->SetTrigger(static_cast<int32_t>(state));
    // A state routine may itself be the caller and so be among those stopped here, which is why
    // the routines return straight after switching.
    StopAllRoutines();
    // Stored before the routine starts: its loop compares CurrentState with its own state in the
    // first step and would end at once on the old value.
    CurrentState = state;
    // Drops the run scheduled by State_Fire, which would otherwise still come due while the
    // soldier is dying.
    if (state == AI_ENEMY_STATE::DEATH) CancelCall(kRunAfterFiring);
    switch (state) {
        case AI_ENEMY_STATE::IDLE: StartRoutine(State_Idle(), "State_Idle"); break;
        case AI_ENEMY_STATE::WALK: StartRoutine(State_Walk(), "State_Walk"); break;
        case AI_ENEMY_STATE::RUN: StartRoutine(State_Run(), "State_Run"); break;
        case AI_ENEMY_STATE::FIRE: StartRoutine(State_Fire(), "State_Fire"); break;
        case AI_ENEMY_STATE::AIM: StartRoutine(State_Aim(), "State_Aim"); break;
        case AI_ENEMY_STATE::DEATH: StartRoutine(State_Death(), "State_Death"); break;
    }
}

void AI_Enemy::Die() {
    // A second death event (or a stray binding) must not alert or report twice.
    if (CurrentState == AI_ENEMY_STATE::DEATH) return;
    SwitchState(AI_ENEMY_STATE::DEATH);
}

void AI_Enemy::ChangeHealth(float amount) {
    Health += amount;
    // With the defaults, a change of -85 leaves 15, which is within the danger level of 20, so
    // only the routines stop. A further -15 reaches 0 and destroys the object without passing
    // through Die.
    if (Health <= 0.0f) {
        StopAllRoutines();
        engine::Destroy(Owner());
    } else if (Health <= HealthDangerLevel) {
        StopAllRoutines();
    }
}

void AI_Enemy::RunAfterFiring() {
    // This runs from a timer, so the soldier may have died or been marked for destruction since it
    // was scheduled. Switching a dying soldier to RUN would stop State_Death before its report.
    if (IsPendingDestroy() || Owner().IsPendingDestroy() || CurrentState == AI_ENEMY_STATE::DEATH) return;
    SwitchState(AI_ENEMY_STATE::RUN);
}

void AI_Enemy::OnIdleAnimCompleted() { StopAllRoutines(); }

engine::Routine AI_Enemy::State_Idle() {
    // Zero speed holds the soldier in place without clearing the agent's destination.
    if (ThisAgent()) ThisAgent()->speed = 0.0f;
    while (CurrentState == AI_ENEMY_STATE::IDLE) {
        if (CanSeePlayer) {
            SwitchState(AI_ENEMY_STATE::FIRE);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine AI_Enemy::State_Walk() {
    WalkToNextPoint();
    if (ThisAgent()) ThisAgent()->speed = kWalkSpeed;
    while (CurrentState == AI_ENEMY_STATE::WALK) {
        if (CanSeePlayer) {
            SwitchState(AI_ENEMY_STATE::FIRE);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine AI_Enemy::State_Run() {
    // A draw of 0 heads for the next waypoint, otherwise for the player. The player's position is
    // read once, so the soldier runs to that spot even if the player moves on.
    if (engine::Random::Range(0, 2) == 0) {
        WalkToNextPoint();
    } else if (const std::optional<engine::Vec3> player = PlayerPosition(); player && ThisAgent()) {
        ThisAgent()->SetDestination(*player);
    }
    if (ThisAgent()) ThisAgent()->speed = kRunSpeed;
    // CanSeePlayer is not polled during this wait, so a running soldier does not break off to
    // fire. At speed 5 for 2.5 seconds it covers at most 12.5 units.
    co_await engine::WaitSeconds(kRunTime);
    // Both successors test CanSeePlayer in their first step, so a player in range turns either one
    // into FIRE immediately.
    SwitchState(engine::Random::Range(0, 2) == 0 ? AI_ENEMY_STATE::WALK : AI_ENEMY_STATE::IDLE);
}

void AI_Enemy::AimAndShoot() {
    if (const std::optional<engine::Vec3> player = PlayerPosition()) GetTransform().LookAt(*player, engine::kVecUp);
    // A soldier without a weapon goes through the motions and skips the shot.
    if (kit::IWeapon* weapon = gun()) weapon->StartShooting();
}

engine::Routine AI_Enemy::State_Fire() {
    if (ThisAgent()) ThisAgent()->speed = 0.0f;
    // Limits the bout to three seconds even while the player stays in range: the delayed call then
    // switches to RUN.
    CallLater(kRunAfterFiring, kRunAfterFiringDelay);
    while (CurrentState == AI_ENEMY_STATE::FIRE) {
        AimAndShoot();
        // Tested after AimAndShoot, so entering FIRE makes at least one attempt to shoot. The
        // intensional flag keeps a soldier firing at a player it cannot see, until the delayed run
        // ends the bout.
        if (!CanSeePlayer && !m_intensionalFiring) {
            static constexpr AI_ENEMY_STATE kAfterFiring[] = {AI_ENEMY_STATE::WALK, AI_ENEMY_STATE::RUN,
                                                              AI_ENEMY_STATE::IDLE};
            // The bound 3 has to match the length of kAfterFiring.
            SwitchState(kAfterFiring[engine::Random::Range(0, 3)]);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// Has no exit of its own: it idles until some other call switches the state, and ignores
// CanSeePlayer meanwhile.
engine::Routine AI_Enemy::State_Aim() {
    while (CurrentState == AI_ENEMY_STATE::AIM) co_await engine::NextFrame();
}

// Timeline from the moment of death: comrades are alerted at 0 s, the body sinks at 0.7 s, the
// kill is reported and the item left at 1.7 s, and the object goes at 2.7 s. Stopping this routine
// early loses the steps still to come.
engine::Routine AI_Enemy::State_Death() {
    if (engine::NavigationAgent* agent = ThisAgent()) {
        agent->speed = 0.0f;
        agent->height = kDeathAgentHeight;
        agent->Stop();
    }
    AlertComrades();
    co_await engine::WaitSeconds(kDeathSinkDelay);
    // The agent is looked up again because it may have gone during the wait. The negative offset
    // lowers the body relative to its agent.
    if (ThisAgent()) ThisAgent()->baseOffset = kDeadBodyOffset;
    co_await engine::WaitSeconds(kDeathReportDelay);
    ReportKill();
    engine::Destroy(Owner(), kBodyRemovalDelay);
    co_await engine::NextFrame();
}

void AI_Enemy::AlertComrades() {
    for (AI_Enemy* comrade : engine::SceneObject::FindAll<AI_Enemy>()) {
        if (!comrade || comrade == this || comrade->IsPendingDestroy() || comrade->Owner().IsPendingDestroy()) continue;
        // Switching a firing comrade would restart its bout, and switching a dying one would cut
        // off its State_Death and lose that kill's report.
        if (comrade->CurrentState == AI_ENEMY_STATE::FIRE || comrade->CurrentState == AI_ENEMY_STATE::DEATH) continue;
        Alert(*comrade, engine::Distance(Position(), comrade->Position()));
    }
}

// Maps distance to a reaction: at 3 the comrade fires or runs, at 7 it carries on undisturbed, at
// 12 it runs, at 18 it walks, and beyond 20 nothing changes. The gap from 5 to 10, both ends
// included, matches no branch.
void AI_Enemy::Alert(AI_Enemy& comrade, float distance) {
    if (distance < kAlertFireBand) {
        const std::optional<engine::Vec3> player = PlayerPosition();
        if (player && engine::Distance(*player, comrade.Position()) < kAlertPlayerReach) {
            // Must be set before the switch, since State_Fire reads it in its first step. A
            // comrade 20 metres from the player is beyond the noticing range of 15 and would
            // otherwise leave FIRE straight away.
            comrade.SetIntensionalFiring(true);
            comrade.SwitchState(AI_ENEMY_STATE::FIRE);
        } else {
            comrade.SwitchState(AI_ENEMY_STATE::RUN);
        }
    } else if (distance > kAlertQuietBand && distance <= kAlertRunBand) {
        comrade.SwitchState(AI_ENEMY_STATE::RUN);
    } else if (distance > kAlertRunBand && distance <= kAlertWalkBand) {
        comrade.SwitchState(AI_ENEMY_STATE::WALK);
    }
}

void AI_Enemy::ReportKill() {
    GameController* controller = GameManager::CONTROLLER.Get();
    GameScene* scene = controller ? controller->ThisScene.Get() : nullptr;
    if (!scene) {
        engine::Log::Error("AI_Enemy: no running game scene to report a kill to. Error in: " + Owner().name);
        return;
    }
    scene->SetRemainingEnemies(scene->RemainingEnemies() - 1);
    // Checked after the decrement: going from 3 to 2 leaves an item, going from 1 to 0 does not.
    if (scene->RemainingEnemies() == 0) return;
    if (!dropItem) {
        engine::Log::Error("AI_Enemy: no item to leave. Error in: " + Owner().name);
        return;
    }
    engine::Instantiate(*dropItem.Get(), Position() + kItemLift, engine::kQuatIdentity);
}

namespace {
// Pairs each state with its text name. A new state needs an entry here as well as a case in
// SwitchState.
const bool kStatesRegistered = engine::RegisterEnum<AI_ENEMY_STATE>({
    {"IDLE", AI_ENEMY_STATE::IDLE},
    {"WALK", AI_ENEMY_STATE::WALK},
    {"RUN", AI_ENEMY_STATE::RUN},
    {"FIRE", AI_ENEMY_STATE::FIRE},
    {"AIM", AI_ENEMY_STATE::AIM},
    {"DEATH", AI_ENEMY_STATE::DEATH},
});
}  // namespace

// The bound references, the waypoint list and the firing flag are not registered, because OnCreate
// and OnStart set them up afresh.
ENGINE_REGISTER(AI_Enemy, engine::Behaviour) {
    r.Field("sightPower", &AI_Enemy::sightPower);
    r.Field("CurrentState", &AI_Enemy::CurrentState);
    r.Field("DistEps", &AI_Enemy::DistEps);
    r.Field("FieldOfView", &AI_Enemy::FieldOfView);
    r.Field("SightMask", &AI_Enemy::SightMask);
    r.Field("ChaseTimeOut", &AI_Enemy::ChaseTimeOut);
    r.Field("AttackDelay", &AI_Enemy::AttackDelay);
    r.Field("AttackDamage", &AI_Enemy::AttackDamage);
    r.Field("Health", &AI_Enemy::Health);
    r.Field("HealthDangerLevel", &AI_Enemy::HealthDangerLevel);
    r.Field("CanSeePlayer", &AI_Enemy::CanSeePlayer);
    r.Field("wayPointIndex", &AI_Enemy::wayPointIndex);
    r.Field("dropItem", &AI_Enemy::dropItem);
    r.Operation("Die", &AI_Enemy::Die);
    // kRunAfterFiring holds the same text as this operation name, so rename the two together.
    r.Operation("RunAfterFiring", &AI_Enemy::RunAfterFiring);
    r.Operation("OnIdleAnimCompleted", &AI_Enemy::OnIdleAnimCompleted);
    r.Operation("ChangeHealth", &AI_Enemy::ChangeHealth);
    r.Routine("State_Idle", &AI_Enemy::State_Idle);
    r.Routine("State_Walk", &AI_Enemy::State_Walk);
    r.Routine("State_Run", &AI_Enemy::State_Run);
    r.Routine("State_Fire", &AI_Enemy::State_Fire);
    r.Routine("State_Aim", &AI_Enemy::State_Aim);
    r.Routine("State_Death", &AI_Enemy::State_Death);
}

}  // namespace game
