#include "app/autoplay/level_player.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/scene_object.h"
#include "game/enemies/ai_enemy.h"
#include "game/enemies/secure_cam.h"
#include "game/items/health_item.h"
#include "kit/damage/health.h"
#include "kit/player/player_camera.h"
#include "kit/player/player_character.h"

namespace app::autoplay {
namespace {

using engine::Vec3;
using kit::InputAction;

// How often the bot looks round for soldiers and items, and picks what to go for.
constexpr double kLookAroundSeconds = 0.25;
constexpr double kChooseSeconds = 0.5;
constexpr double kPathSeconds = 0.5;
// Soldiers are fought from this far (metres) when the line of fire is clear.
constexpr float kEngageRange = 40.0f;
// Soldiers closer than this fire back: the bot sidesteps while it shoots.
constexpr float kDodgeRange = 15.0f;
// Below this share of its health the bot fetches a healing item first.
constexpr float kHurtShare = 0.6f;
// A path corner counts as reached this close (metres, on the ground plane).
constexpr float kCornerReach = 0.7f;
// Turning, as a hand on a mouse would: the remaining angle shrinks by e every
// kTurnSeconds, at most this fast (degrees a second) while walking and while aiming.
// By time, not by frame, so a slow window turns as fast as the fixed clock.
constexpr float kTurnSeconds = 0.03f;
constexpr float kWalkTurnSpeed = 600.0f;
constexpr float kAimTurnSpeed = 1200.0f;
// Forward is pressed while the path lies within this angle ahead; run when it is far.
constexpr float kWalkCone = 50.0f;
constexpr float kRunCone = 15.0f;
constexpr float kRunDistance = 18.0f;
// Feet that moved less than this in a check period are stuck.
constexpr double kStuckCheckSeconds = 1.0;
constexpr float kStuckDistance = 0.4f;
constexpr double kSidestepSeconds = 0.8;
// Aimed this close (degrees) with something else under the crosshair for this long,
// the soldier is taken as behind cover for a while.
constexpr float kAimedDegrees = 3.0f;
constexpr double kCoveredSeconds = 0.6;
constexpr double kBlockedSeconds = 2.0;
// A turret fires at a player within 10 m of its head; the bot shoots back from a little farther.
constexpr float kTurretRange = 11.0f;
// Where a soldier is hit: the chest, above its feet.
constexpr float kChestHeight = 1.35f;

float Flat(Vec3 a, Vec3 b) { return glm::length(engine::Vec2{a.x - b.x, a.z - b.z}); }

float Degrees(float radians) { return radians * 57.29578f; }

bool Fighting(const game::AI_Enemy& soldier) {
    return soldier.CurrentState != game::AI_ENEMY_STATE::DEATH && soldier.Health > 0.0f &&
           soldier.Owner().ActiveInHierarchy() && !soldier.IsPendingDestroy();
}

Vec3 ChestOf(const game::AI_Enemy& soldier) { return soldier.GetTransform().Position() + Vec3{0.0f, kChestHeight, 0.0f}; }

game::AI_Enemy* SoldierOf(engine::SceneObject* object) {
    return object ? object->GetComponentInParent<game::AI_Enemy>() : nullptr;
}

bool Firing(const game::SecureCam& turret) {
    return turret.alive && turret.body && turret.Owner().ActiveInHierarchy() && !turret.IsPendingDestroy();
}

}  // namespace

void LevelPlayer::Begin() {
    m_soldiers.clear();
    m_items.clear();
    m_turrets.clear();
    m_target = Target{};
    m_lookedAt = m_chosenAt = m_pathAt = m_checkedAt = m_sidestepUntil = -1.0;
    m_path = engine::NavPath{};
    m_pressFire = false;
    m_walking = false;
    m_blocked = nullptr;
    m_coveredSince = -1.0;
}

void LevelPlayer::LookAround() {
    m_soldiers.clear();
    for (game::AI_Enemy* soldier : engine::SceneObject::FindAll<game::AI_Enemy>())
        if (Fighting(*soldier)) m_soldiers.emplace_back(soldier);
    m_items.clear();
    for (game::HealthItem* item : engine::SceneObject::FindAll<game::HealthItem>())
        if (item->IsActiveAndEnabled()) m_items.emplace_back(&item->Owner());
    m_turrets.clear();
    for (game::SecureCam* turret : engine::SceneObject::FindAll<game::SecureCam>())
        if (Firing(*turret)) m_turrets.emplace_back(turret);
}

game::SecureCam* LevelPlayer::FiringTurret(Vec3 feet) const {
    game::SecureCam* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const auto& ref : m_turrets) {
        game::SecureCam* turret = ref.Get();
        if (!turret || !Firing(*turret) || Blocked(turret->Owner())) continue;
        const float distance = glm::length(turret->body->Position() - feet);
        if (distance < kTurretRange && (!nearest || distance < nearestDistance)) nearest = turret, nearestDistance = distance;
    }
    return nearest;
}

void LevelPlayer::ChooseTarget(Vec3 feet, Vec3 eye, float healthShare) {
    game::AI_Enemy* nearest = nullptr;
    game::AI_Enemy* inSight = nullptr;
    float nearestDistance = 0.0f, sightDistance = 0.0f;
    for (const auto& ref : m_soldiers) {
        game::AI_Enemy* soldier = ref.Get();
        if (!soldier || !Fighting(*soldier)) continue;
        const float distance = glm::length(ChestOf(*soldier) - eye);
        if (!nearest || distance < nearestDistance) nearest = soldier, nearestDistance = distance;
        if (distance < kEngageRange && (!inSight || distance < sightDistance) && ClearGround(feet, *soldier) &&
            !Blocked(soldier->Owner()))
            inSight = soldier, sightDistance = distance;
    }
    engine::SceneObject* item = nullptr;
    float itemDistance = 0.0f;
    for (const auto& ref : m_items) {
        engine::SceneObject* candidate = ref.Get();
        if (!candidate) continue;
        const float distance = Flat(candidate->GetTransform().Position(), feet);
        if (!item || distance < itemDistance) item = candidate, itemDistance = distance;
    }
    // Hurt, it fetches the item unless a soldier is close enough to be firing at it.
    const bool underFire = inSight && sightDistance < kDodgeRange;
    if (item && healthShare < kHurtShare && !underFire) m_target = Target{item, true};
    else if (inSight) m_target = Target{&inSight->Owner(), false};
    else if (nearest) m_target = Target{&nearest->Owner(), false};
    else m_target = Target{};
}

bool LevelPlayer::ClearGround(Vec3 feet, const game::AI_Enemy& soldier) const {
    // Obstacles are holes in the mesh: a straight walk on it is a line nothing stands on.
    const engine::NavMesh* mesh = engine::Navigation::BuiltMesh();
    engine::NavMeshHit hit;
    return mesh && !mesh->Raycast(feet, soldier.GetTransform().Position(), hit);
}

float LevelPlayer::AimError(const kit::PlayerCamera& camera, Vec3 eye, Vec3 point) {
    const Vec3 to = point - eye;
    const float yaw = Degrees(std::atan2(to.x, to.z));
    const float pitch = -Degrees(std::atan2(to.y, Flat(point, eye)));
    return std::max(std::abs(engine::DeltaAngle(camera.Yaw(), yaw)), std::abs(pitch - camera.Pitch()));
}

void LevelPlayer::TurnTowards(BotControls& controls, const kit::PlayerCamera& camera, Vec3 eye, Vec3 point,
                              float maxSpeed) {
    const Vec3 to = point - eye;
    if (Flat(point, eye) < 0.05f) return;
    const float yaw = Degrees(std::atan2(to.x, to.z));
    // Positive pitch looks down.
    const float pitch = -Degrees(std::atan2(to.y, Flat(point, eye)));
    // The last frame's time stands for the next one's.
    const float dt = std::clamp(engine::Time::UnscaledDeltaTime(), 1.0f / 240.0f, 1.0f / 3.0f);
    const float share = 1.0f - std::exp(-dt / kTurnSeconds);
    const float maxStep = maxSpeed * dt;
    const float yawStep = std::clamp(engine::DeltaAngle(camera.Yaw(), yaw) * share, -maxStep, maxStep);
    const float pitchStep = std::clamp((pitch - camera.Pitch()) * share, -maxStep, maxStep);
    controls.Turn({yawStep, -pitchStep});
}

bool LevelPlayer::Blocked(const engine::SceneObject& target) const {
    return m_blocked.Get() == &target && engine::Time::GameTime() < m_blockedUntil;
}

bool LevelPlayer::Fight(BotControls& controls, kit::PlayerCamera& camera, game::AI_Enemy& soldier, Vec3 feet, Vec3 eye) {
    const Vec3 chest = ChestOf(soldier);
    const float distance = glm::length(chest - eye);
    if (distance > kEngageRange || Blocked(soldier.Owner()) || !ClearGround(feet, soldier)) return false;
    const bool onTarget = SoldierOf(camera.GetAimHit().object.Get()) == &soldier;
    if (!Shoot(controls, camera, soldier.Owner(), chest, onTarget, eye)) return false;
    if (distance < kDodgeRange) {
        if (m_random.Chance(0.02f)) m_sidestepLeft = !m_sidestepLeft;
        controls.Hold(m_sidestepLeft ? InputAction::MoveLeft : InputAction::MoveRight);
    }
    return true;
}

bool LevelPlayer::Shoot(BotControls& controls, kit::PlayerCamera& camera, engine::SceneObject& target, Vec3 point,
                        bool onTarget, Vec3 eye) {
    TurnTowards(controls, camera, eye, point, kAimTurnSpeed);
    // The aim ray says whether the line of fire is clear: the trigger is pulled while
    // the crosshair is on the target, and let go between shots so single-shot guns
    // fire again. Aimed at the target with something else under the crosshair for a
    // while, the bot leaves it for a moment (walks closer to a soldier).
    const double now = engine::Time::GameTime();
    if (onTarget || AimError(camera, eye, point) > kAimedDegrees) m_coveredSince = -1.0;
    else if (m_coveredSince < 0.0) m_coveredSince = now;
    else if (now - m_coveredSince > kCoveredSeconds) {
        m_blocked = &target;
        m_blockedUntil = now + kBlockedSeconds;
        m_coveredSince = -1.0;
        return false;
    }
    m_pressFire = !m_pressFire;
    if (m_pressFire && onTarget) controls.Hold(InputAction::Fire);
    m_walking = false;
    return true;
}

void LevelPlayer::KeepMoving(BotControls& controls, Vec3 feet) {
    const double now = engine::Time::GameTime();
    if (now < m_sidestepUntil) {
        controls.Hold(m_sidestepLeft ? InputAction::MoveLeft : InputAction::MoveRight);
        controls.Hold(InputAction::MoveBackward);
        return;
    }
    if (!m_walking || m_checkedAt < 0.0) {
        m_checkedAt = now;
        m_checkedFeet = feet;
        return;
    }
    if (now - m_checkedAt < kStuckCheckSeconds) return;
    if (Flat(feet, m_checkedFeet) < kStuckDistance) {
        // Against a wall or a crate: jump and step aside, then plan the path again.
        m_sidestepLeft = m_random.Chance(0.5f);
        m_sidestepUntil = now + kSidestepSeconds;
        m_pathAt = -1.0;
        controls.Hold(InputAction::Jump);
    }
    m_checkedAt = now;
    m_checkedFeet = feet;
}

void LevelPlayer::Walk(BotControls& controls, kit::PlayerCamera& camera, Vec3 feet, Vec3 goal) {
    const double now = engine::Time::GameTime();
    if (m_pathAt < 0.0 || now - m_pathAt > kPathSeconds || Flat(goal, m_pathGoal) > 2.0f) {
        const engine::NavMesh* mesh = engine::Navigation::BuiltMesh();
        m_path = mesh ? mesh->FindPath(feet, goal) : engine::NavPath{};
        m_pathAt = now;
        m_pathGoal = goal;
    }
    // The first corner not yet reached; straight at the goal without a path.
    Vec3 next = goal;
    float remaining = Flat(goal, feet);
    if (m_path.status != engine::NavPathStatus::Invalid && m_path.corners.size() >= 2) {
        next = m_path.corners.back();
        for (size_t i = 1; i < m_path.corners.size(); ++i) {
            if (Flat(m_path.corners[i], feet) > kCornerReach) {
                next = m_path.corners[i];
                break;
            }
        }
        remaining = m_path.Length();
    }
    const Vec3 eye = camera.GetTransform().Position();
    TurnTowards(controls, camera, eye, Vec3{next.x, eye.y, next.z}, kWalkTurnSpeed);
    const Vec3 to = next - feet;
    const float off = std::abs(engine::DeltaAngle(camera.Yaw(), Degrees(std::atan2(to.x, to.z))));
    m_walking = off < kWalkCone;
    if (m_walking) controls.Hold(InputAction::MoveForward);
    if (off < kRunCone && remaining > kRunDistance) controls.Hold(InputAction::Run);
    KeepMoving(controls, feet);
}

void LevelPlayer::Step(BotControls& controls) {
    kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
    kit::PlayerCamera* camera = kit::PlayerCamera::Instance();
    if (!player || !camera) return;
    const kit::Health* health = player->Owner().GetComponent<kit::Health>();
    if (health && !health->IsAlive()) return;
    const double now = engine::Time::GameTime();
    const Vec3 feet = player->GetTransform().Position();
    const Vec3 eye = camera->GetTransform().Position();
    if (m_lookedAt < 0.0 || now - m_lookedAt >= kLookAroundSeconds) {
        LookAround();
        m_lookedAt = now;
    }
    engine::SceneObject* target = m_target.object.Get();
    game::AI_Enemy* soldier = target && !m_target.item ? target->GetComponent<game::AI_Enemy>() : nullptr;
    const bool lost = !target || (!m_target.item && (!soldier || !Fighting(*soldier)));
    if (lost || m_chosenAt < 0.0 || now - m_chosenAt >= kChooseSeconds) {
        const float share = health && health->MaxHealth() > 0.0f ? health->CurrentHealth() / health->MaxHealth() : 1.0f;
        ChooseTarget(feet, eye, share);
        m_chosenAt = now;
        target = m_target.object.Get();
        soldier = target && !m_target.item ? target->GetComponent<game::AI_Enemy>() : nullptr;
    }
    if (game::SecureCam* turret = FiringTurret(feet)) {
        const bool onTurret = camera->GetAimHit().object && camera->GetAimHit().object->GetComponentInParent<game::SecureCam>() == turret;
        if (Shoot(controls, *camera, turret->Owner(), turret->body->Position(), onTurret, eye)) return;
    }
    if (!target) return;
    if (soldier && Fight(controls, *camera, *soldier, feet, eye)) return;
    Walk(controls, *camera, feet, target->GetTransform().Position());
}

}  // namespace app::autoplay
