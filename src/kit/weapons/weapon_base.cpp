/*
 * Drives a weapon's shots in stages: StartShooting lets a ready weapon through, the first stage
 * applies the firing mode, and the second plays sound and sway, aims the muzzle, leads to the
 * final stage and starts the FireRate wait. m_ready blocks new shots until that wait ends. For a
 * player's burst, FireRate itself fires the remaining shots. The owner found in OnCreate decides
 * between player and NPC behaviour.
 */
#include "kit/weapons/weapon_base.h"

#include "kit/weapons/aim.h"
#include "kit/weapons/weapon_sway_hook.h"
#include "kit/weapons/weapons_manager.h"

namespace kit {
namespace {

constexpr float kFallbackAimDistance = 25.0f;

}  // namespace

void WeaponBase::StartShooting() {
    if (!m_ready) return;
    if (!Muzzle()) {
        engine::Log::Error("ERROR: Muzzle is not setup! Error in: " + Owner().name);
        return;
    }
    FirstStageShooting();
}

void WeaponBase::ResetShooting() {
    // Letting go of the trigger during a burst does not re-arm it; the burst's remaining shots
    // have to be fired first.
    if (m_burstShotsLeft <= 0) singleShotReady = true;
}

FiringMode WeaponBase::CurrentMode() const {
    // An NPC fires automatically whatever its weapon lists, and so does a weapon with an empty
    // list.
    if (OwnedByNPC() || firingModes.empty()) return FiringMode::Automatic;
    return firingModes.front();
}

const IDamageHandler* WeaponBase::OwnerCharacter() const { return dynamic_cast<const IDamageHandler*>(m_owner.Get()); }
bool WeaponBase::OwnedByPlayer() const { return OwnerCharacter() && OwnerCharacter()->IsPlayer(); }
bool WeaponBase::OwnedByNPC() const { return OwnerCharacter() && OwnerCharacter()->IsNPC(); }

engine::AudioSource* WeaponBase::Audio() const { return Owner().GetComponentInChildren<engine::AudioSource>(true); }
IWeaponSway* WeaponBase::Sway() const { return Owner().GetComponentInChildren<IWeaponSway>(true); }

engine::Transform* WeaponBase::Muzzle() const {
    engine::SceneObject* object = muzzle.Get();
    return object ? &object->GetTransform() : nullptr;
}

void WeaponBase::OnCreate() {
    for (engine::SceneObject* object = &Owner(); object; object = object->Parent())
        if (auto* character = object->GetComponent<IDamageHandler>()) {
            // The nearest handler wins, starting from the weapon's own object. It is stored as a
            // component, and OwnerCharacter casts back to the interface.
            m_owner = dynamic_cast<engine::Component*>(character);
            break;
        }
    if (!Muzzle()) engine::Log::Error("ERROR: Muzzle is not setup! Error in: " + Owner().name);
    m_ready = true;
}

// Makes the weapon ready at once, even if its last fire-rate wait had not run out.
void WeaponBase::OnActivate() { m_ready = true; }

void WeaponBase::FirstStageShooting() {
    if (CurrentMode() == FiringMode::Automatic) {
        SecondStageShooting();
        return;
    }
    if (!singleShotReady) return;
    singleShotReady = false;
    // The mode's numeric value serves as the shot count: a value of 3 leaves 2 shots for FireRate
    // after this one. New modes have to keep to that.
    m_burstShotsLeft = static_cast<int>(CurrentMode()) - 1;
    SecondStageShooting();
}

void WeaponBase::SecondStageShooting() {
    if (engine::AudioSource* audio = Audio(); audio && shotSFX) {
        audio->pitch = engine::Time::TimeScale();
        audio->PlayOneShot(*shotSFX.Get());
    }
    if (OwnedByPlayer())
        if (IWeaponSway* sway = Sway()) sway->PlayFireAnimation();
    MuzzleToCameraPoint();
    // Other modes ignore shotDelay and fire at once.
    if (shotDelay > 0.0f && CurrentMode() == FiringMode::Single)
        StartRoutine(DelayedFinalStage(shotDelay), "DelayedFinalStage");
    else
        FinalStageShooting();
    // A rate of 600 gives a wait of 0.1 seconds. Rates below 1 count as 1, which rules out a
    // division by zero and limits the wait to 60 seconds.
    StartFireRate(60.0f / std::max(rateOfFire, 1.0f));
}

void WeaponBase::MuzzleToCameraPoint() {
    if (!OwnedByPlayer()) return;
    engine::Transform* muzzleTransform = Muzzle();
    const AimRay aim = RefreshAimRay();
    if (!aim.valid) return;
    const float muzzleDistance = glm::length(muzzleTransform->Position() - aim.origin);
    // A hit nearer to the camera than the muzzle could turn the muzzle sideways or backwards. With
    // the muzzle 0.8 away and a wall at 0.5, the point 25 ahead is used instead.
    if (aim.hit && aim.distance > muzzleDistance)
        muzzleTransform->LookAt(aim.point);
    else
        muzzleTransform->LookAt(aim.origin + aim.forward * kFallbackAimDistance);
}

void WeaponBase::StartFireRate(float seconds) { StartRoutine(FireRate(seconds), "FireRate"); }

engine::Routine WeaponBase::FireRate(float seconds) {
    m_ready = false;
    float elapsed = 0.0f;
    while (elapsed < seconds) {
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    m_ready = true;
    // Ammunition checks, weapon changes and burst shots are for the player only; other weapons are
    // simply ready again.
    if (!OwnedByPlayer()) co_return;
    if (!CheckAmmo()) {
        WeaponsManager::ChangeEmptiedWeapon();
        co_return;
    }
    // Each burst shot starts another FireRate, so with 2 left this runs twice more and stops at 0.
    if (m_burstShotsLeft > 0) {
        --m_burstShotsLeft;
        SecondStageShooting();
    }
}

engine::Routine WeaponBase::DelayedFinalStage(float seconds) {
    co_await engine::WaitSeconds(seconds);
    FinalStageShooting();
}

ENGINE_REGISTER(WeaponBase, engine::Behaviour) {
    r.Field("firingModes", &WeaponBase::firingModes);
    r.Field("shotSFX", &WeaponBase::shotSFX);
    r.Field("shotDelay", &WeaponBase::shotDelay);
    r.Field("rateOfFire", &WeaponBase::rateOfFire);
    r.Field("hitMask", &WeaponBase::hitMask);
    r.Field("muzzle", &WeaponBase::muzzle);
}

[[maybe_unused]] static const bool kFiringModesNamed = engine::RegisterEnum<FiringMode>(
    {{"Automatic", FiringMode::Automatic}, {"Single", FiringMode::Single}, {"Double", FiringMode::Double},
     {"Triple", FiringMode::Triple}});

}  // namespace kit
