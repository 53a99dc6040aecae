#pragma once
// A gun on a bench for the weapon tests: an owner body with a health (player or NPC),
// a firearm with its audio source and muzzle, an ammo backpack and the weapon HUD,
// and projectile templates built in code.

#include <memory>
#include <vector>

#include "game/weapons/firearms.h"
#include "platform/engine.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace test {

/// A silent clip of `seconds`.
inline engine::AudioClipRef Clip(const char* name, float seconds) {
    return engine::AudioClipRef(engine::AudioClip::FromSamples(
        name, 8000, 1, std::vector<int16_t>(static_cast<size_t>(seconds * 8000.0f), 0)));
}

/// A template of a projectile (and, optionally, a shell template on it).
inline engine::TemplateRef ProjectileTemplate(float damage = 10.0f, engine::TemplateRef shell = {}) {
    auto root = std::make_unique<engine::SceneObject>("Bullet");
    auto& projectile = root->AddComponent<kit::Projectile>();
    projectile.damage = damage;
    projectile.speed = 100.0f;
    projectile.shell = std::move(shell);
    return engine::TemplateRef(std::make_shared<engine::Template>(std::move(root)));
}

inline engine::TemplateRef ShellTemplate() {
    auto root = std::make_unique<engine::SceneObject>("Shell");
    root->AddComponent<kit::Shell>();
    return engine::TemplateRef(std::make_shared<engine::Template>(std::move(root)));
}

struct GunOptions {
    kit::CharacterKind owner = kit::CharacterKind::Player;
    int magazine = 15;
    int reserve = 100;
    bool infiniteAmmo = false;
    bool withProjectile = true;
    int slots = 1;
    float dispersion = 0.0f;
    int projectilesPerShot = 1;
};

struct GunBench {
    engine::SceneObject* owner = nullptr;
    kit::Health* health = nullptr;
    engine::SceneObject* gunObject = nullptr;
    game::Firearms* gun = nullptr;
    engine::AudioSource* audio = nullptr;
    engine::SceneObject* muzzle = nullptr;
    kit::WeaponHud* hud = nullptr;

    int Projectiles() const { return static_cast<int>(engine::SceneObject::FindAll<kit::Projectile>().size()); }
};

/// Builds the bench; the gun's creation step runs when the call returns.
inline GunBench MakeGun(Stage& stage, const GunOptions& options = {}) {
    GunBench bench;
    engine::SceneObject& hudObject = stage.Create("HUD");
    bench.hud = &hudObject.AddComponent<kit::WeaponHud>();
    engine::SceneObject& packObject = stage.Create("Backpack");
    packObject.SetActive(false);
    auto& backpack = packObject.AddComponent<kit::AmmoBackpack>();
    backpack.supplies = {{"a", options.reserve, 1000}, {"b", options.reserve, 1000}, {"c", options.reserve, 1000}};
    packObject.SetActive(true);

    bench.owner = &stage.Create("Owner");
    bench.owner->SetActive(false);
    bench.health = &bench.owner->AddComponent<kit::Health>();
    bench.health->character = options.owner;
    bench.gunObject = &stage.Create("Gun", bench.owner);
    bench.muzzle = &stage.Create("Muzzle", bench.gunObject);
    bench.muzzle->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f});
    bench.audio = &bench.gunObject->AddComponent<engine::AudioSource>();
    bench.gun = &bench.gunObject->AddComponent<game::Firearms>();
    bench.gun->muzzle = bench.muzzle;
    bench.gun->shotSFX = Clip("shot", 0.2f);
    bench.gun->emptySFX = Clip("empty", 0.05f);
    bench.gun->infiniteAmmo = options.infiniteAmmo;
    bench.gun->dispersion = options.dispersion;
    bench.gun->projectilesPerShot = options.projectilesPerShot;
    bench.gun->projectiles.assign(static_cast<size_t>(options.slots), {});
    for (int i = 0; i < options.slots; ++i) {
        auto& slot = bench.gun->projectiles[static_cast<size_t>(i)];
        slot.ammoIndex = i;
        slot.currentAmmo = options.magazine;
        if (options.withProjectile) slot.projectileObject = ProjectileTemplate();
    }
    bench.owner->SetActive(true);
    return bench;
}

}  // namespace test
