/*
 * Adds ammunition, reloading, spread and effects to the base weapon's shooting stages. A player's
 * shot passes the magazine and reload checks first, while an NPC's goes straight to the second
 * stage and neither spends cartridges nor reloads. The second stage spends a cartridge and starts
 * the flash; the final one spawns projectiles and may begin a reload. Counting goes through
 * currentSlot(), so the projectile list must never be empty and the index must stay within it.
 */
#include "game/weapons/firearms.h"

#include <algorithm>

#include "game/weapons/first_person_weapon_sway.h"

namespace game {
namespace {

constexpr uint32_t kDefaultHitMask = 1u;  // layer 0 only
constexpr float kDefaultRateOfFire = 250.0f;
constexpr float kEmptyClickLockout = 0.75f;
constexpr float kFallbackReloadTime = 0.15f;
constexpr float kVerticalSpread = 1.2f;
constexpr float kSpreadDivisor = 25.0f;

}  // namespace

// These fields are inherited, so they are set in the body instead of by member initialisers.
Firearms::Firearms() {
    hitMask.bits = kDefaultHitMask;
    rateOfFire = kDefaultRateOfFire;
    singleShotReady = true;
}

void Firearms::OnCreate() {
    WeaponBase::OnCreate();
    if (projectiles.empty()) {
        // Every gun needs a slot to count its magazine in; one without a projectile
        // template reports itself at every shot instead of failing here.
        engine::Log::Error("Firearms: no projectile slot. Error in: " + Owner().name);
        projectiles.emplace_back();
    }
    projectileIndex = 0;
    if (auto* particle = Owner().GetComponentInChildren<engine::ParticleSystem>(true)) {
        particle->looping = false;
        particle->playOnCreate = false;
        // Clears particles already emitted, so no flash hangs at the muzzle before the first shot.
        particle->Stop(engine::ParticleSystem::StopMode::StopEmittingAndClear);
        shotParticle = particle;
    }
    if (auto* light = Owner().GetComponentInChildren<engine::Light>(true)) {
        light->SetEnabled(false);
        shotLight = light;
    }
    // The rest pose that SpawnProjectile restores after each projectile.
    if (engine::Transform* outer = Muzzle()) nativeOuterAngles = outer->LocalEulerAngles();
}

void Firearms::OnActivate() {
    WeaponBase::OnActivate();
    // A reload cut short never reaches the line that clears this flag, and the gun would then
    // refuse to fire or reload.
    m_isReloading = false;
}

FirstPersonWeaponSway* Firearms::OwnSway() const { return Owner().GetComponentInChildren<FirstPersonWeaponSway>(true); }

void Firearms::PlayClip(const engine::AudioClipRef& clip) {
    engine::AudioSource* audio = Audio();
    if (!audio || !clip) return;
    // The pitch follows the time scale, so at half speed the clip plays at half pitch.
    audio->pitch = engine::Time::TimeScale();
    audio->PlayOneShot(*clip.Get());
}

// Decides what a trigger pull does. A weapon owned by neither an NPC nor the player does nothing.
void Firearms::FirstStageShooting() {
    if (OwnedByNPC()) {
        SecondStageShooting();
        return;
    }
    if (!OwnedByPlayer()) return;
    if (isEmpty()) {
        // With no reserve either, the gun clicks and locks for 0.75 s; otherwise the pull starts a
        // reload instead of a shot.
        if (kit::AmmoBackpack::IsEmpty(currentSlot().ammoIndex)) {
            PlayClip(emptySFX);
            StartFireRate(kEmptyClickLockout);
        } else {
            StartReloading();
        }
        return;
    }
    // Cartridges left in the magazine cannot be fired during a reload.
    if (m_isReloading) return;
    WeaponBase::FirstStageShooting();
}

void Firearms::SecondStageShooting() {
    if (OwnedByPlayer()) {
        if (!infiniteAmmo) --currentSlot().currentAmmo;
        if (kit::WeaponHud* hud = kit::WeaponHud::Current()) hud->ShowMagazine(currentSlot().currentAmmo);
    }
    // The flash needs both parts, because the routine uses them without checking.
    if (shotParticle && shotLight) StartRoutine(PlayVisualEffects(), "PlayVisualEffects");
    WeaponBase::SecondStageShooting();
}

void Firearms::SpawnProjectile() {
    kit::ProjectileSpawner::Spawn(currentSlot().projectileObject, *this, addDamage, addSpeed);
    // Undoes the random turn from MuzzleToCameraPoint, which would otherwise add up from shot to
    // shot.
    if (engine::Transform* outer = Muzzle()) outer->SetLocalEulerAngles(nativeOuterAngles);
}

void Firearms::FinalStageShooting() {
    const engine::TemplateRef& projectile = currentSlot().projectileObject;
    if (projectile) {
        const int count = projectilesPerShot >= 2 ? projectilesPerShot : 1;
        for (int i = 0; i < count; ++i) SpawnProjectile();
        // The shell is read from the projectile template and ejected once per shot, however many
        // projectiles were spawned.
        const auto* kind = projectile->Root().GetComponent<kit::Projectile>();
        if (kind && kind->shell) {
            engine::SceneObject* outer = shellOuter.Get();
            kit::ShellSpawner::Spawn(kind->shell, outer ? &outer->GetTransform() : nullptr, shelloutForce, Owner().name);
        }
    } else {
        engine::Log::Error("ERROR: Projectile is not setup! Error in: " + Owner().name);
    }
    // The player's gun reloads right after its last cartridge, without another trigger pull.
    if (CanAutoReload()) StartReloading();
}

bool Firearms::CanAutoReload() const {
    return OwnedByPlayer() && !infiniteAmmo && currentSlot().currentAmmo <= 0 &&
           !kit::AmmoBackpack::IsEmpty(currentSlot().ammoIndex);
}

void Firearms::MuzzleToCameraPoint() {
    WeaponBase::MuzzleToCameraPoint();
    const float a = engine::Random::Range(-dispersion, dispersion);
    const float b = engine::Random::Range(-kVerticalSpread * dispersion, kVerticalSpread * dispersion);
    // Dispersion 50 allows up to 50 / 25 = 2° sideways and 60 / 25 = 2.4° vertically, either way.
    if (engine::Transform* outer = Muzzle()) outer->Rotate({b / kSpreadDivisor, a / kSpreadDivisor, 0.0f});
}

engine::Routine Firearms::PlayVisualEffects() {
    engine::ParticleSystem* particle = shotParticle.Get();
    particle->Stop();
    particle->Play();
    shotLight->SetEnabled(true);
    // Copied before the first wait, so the particle system is not touched again; the light is
    // looked up anew afterwards because it may be gone.
    const float lifetime = particle->startLifetime;
    float elapsed = 0.0f;
    while (elapsed < lifetime) {
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    if (engine::Light* light = shotLight.Get()) light->SetEnabled(false);
}

// Does nothing during a reload, with a full magazine or with an empty reserve, so callers need not
// check.
void Firearms::StartReloading() {
    if (m_isReloading || currentSlot().currentAmmo >= maxAmmo || kit::AmmoBackpack::IsEmpty(currentSlot().ammoIndex))
        return;
    StartRoutine(PlayReload(), "PlayReload");
}

// With both a sound and an animation the shorter one counts: 2 s and 1.5 s give 1.5 s.
float Firearms::ReloadTime() const {
    const FirstPersonWeaponSway* sway = OwnSway();
    const engine::AnimationClip* clip = sway ? sway->reloadClip.Get() : nullptr;
    if (reloadSFX && clip) return std::min(reloadSFX->Length(), clip->length);
    if (reloadSFX) return reloadSFX->Length();
    if (clip) return clip->length;
    return kFallbackReloadTime;
}

engine::Routine Firearms::PlayReload() {
    // Set before the first wait, so a second request cannot start another reload while the sight
    // is still zooming out.
    m_isReloading = true;
    singleShotReady = true;
    FirstPersonWeaponSway::IronsightUnzoom();
    // The reload animation waits until the sight has zoomed out and the weapon's current animation
    // has ended.
    while (FirstPersonWeaponSway::ironsightZooming || FirstPersonWeaponSway::isPlaying())
        co_await engine::NextFrame();
    const float reloadTime = ReloadTime();
    if (FirstPersonWeaponSway* sway = OwnSway()) sway->PlayReloadAnimation();
    PlayClip(reloadSFX);
    float elapsed = 0.0f;
    while (elapsed < reloadTime) {
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    // Looked up only after the waits, so if the projectile type was switched meanwhile, the new
    // slot is the one filled.
    ProjectileSlot& slot = currentSlot();
    const int reserve = kit::AmmoBackpack::CurrentAmount(slot.ammoIndex);
    // With a maximum of 32, 10 loaded and 15 in reserve, 22 are missing: the magazine rises to 25
    // and the reserve drops to 0. A reserve of 40 would give 32 and leave 18. The count must be
    // taken before the slot changes, since both updates use it.
    const int missing = std::max(0, maxAmmo - slot.currentAmmo);
    slot.currentAmmo += std::min(std::max(0, reserve), missing);
    kit::AmmoBackpack::SetAmount(slot.ammoIndex, std::max(0, reserve - missing));
    if (kit::WeaponHud* hud = kit::WeaponHud::Current()) {
        hud->ShowMagazine(slot.currentAmmo);
        hud->ShowReserve(kit::AmmoBackpack::CurrentAmount(slot.ammoIndex));
    }
    m_isReloading = false;
}

// Steps to the next slot and wraps to the first after the last; each slot keeps its own magazine
// count.
bool Firearms::SwitchProjectileType() {
    if (projectiles.size() < 2) return false;
    projectileIndex = (projectileIndex + 1) % static_cast<int>(projectiles.size());
    kit::WeaponsManager::RefreshHud(false);
    return true;
}

}  // namespace game

namespace engine {
template <>
struct FieldCodec<game::Firearms::ProjectileSlot> {
    static FieldStatus Read(const FieldValue& value, game::Firearms::ProjectileSlot& out, FieldReadContext& ctx) {
        const RecordReader record(value, ctx);
        // Read into a local first, so an error in any member leaves the caller's slot unchanged.
        game::Firearms::ProjectileSlot read;
        if (auto error = record.Check({"ammoIndex", "currentAmmo", "projectileObject"}, "a projectile slot")) return error;
        if (auto error = record.Member("ammoIndex", read.ammoIndex)) return error;
        if (auto error = record.Member("currentAmmo", read.currentAmmo)) return error;
        if (auto error = record.Member("projectileObject", read.projectileObject)) return error;
        out = std::move(read);
        return {};
    }
};
}  // namespace engine

namespace game {
// The slot index, rest angles and flash parts are not fields here, because OnCreate sets them.
ENGINE_REGISTER(Firearms, kit::WeaponBase) {
    r.Field("infiniteAmmo", &Firearms::infiniteAmmo);
    r.Field("maxAmmo", &Firearms::maxAmmo);
    r.Field("addDamage", &Firearms::addDamage);
    r.Field("addSpeed", &Firearms::addSpeed);
    r.Field("dispersion", &Firearms::dispersion);
    r.Field("projectilesPerShot", &Firearms::projectilesPerShot);
    r.Field("emptySFX", &Firearms::emptySFX);
    r.Field("reloadSFX", &Firearms::reloadSFX);
    r.Field("shelloutForce", &Firearms::shelloutForce);
    r.Field("shellOuter", &Firearms::shellOuter);
    r.Field("projectiles", &Firearms::projectiles);
}
}  // namespace game
