#pragma once
// A small world for the player tests: static boxes, and the player as the game scenes
// build it (capsule, collider, health, character, controller, head bob, camera with
// a weapon camera), on the game's own binding file.

#include "kit/damage/health.h"
#include "kit/player/first_person_controller.h"
#include "kit/player/head_bob.h"
#include "kit/player/player_camera.h"
#include "kit/player/player_character.h"
#include "stage.h"

namespace test {

inline StageOptions KitStage() { return AssetsAt(GAME_ASSET_DIR); }

inline engine::SceneObject& StaticBox(Stage& stage, const char* name, engine::Vec3 center, engine::Vec3 size,
                                      engine::Vec3 euler = engine::Vec3{0.0f}) {
    engine::SceneObject& box = stage.Create(name);
    box.GetTransform().SetPosition(center);
    box.GetTransform().SetEulerAngles(euler);
    box.AddComponent<engine::BoxCollider>().size = size;
    return box;
}

struct PlayerRig {
    engine::SceneObject* body = nullptr;
    kit::FirstPersonController* controller = nullptr;
    kit::PlayerCamera* camera = nullptr;
    kit::Health* health = nullptr;
    engine::Camera* weaponCamera = nullptr;

    engine::Vec3 Feet() const { return body->GetTransform().Position(); }
};

inline PlayerRig MakePlayer(Stage& stage, engine::Vec3 feet) {
    PlayerRig rig;
    rig.body = &stage.Create("Player");
    rig.body->tag = "Player";
    rig.body->GetTransform().SetPosition(feet);
    auto& capsule = rig.body->AddComponent<engine::CharacterController>();
    capsule.radius = 0.4f;
    capsule.stepOffset = 0.35f;
    rig.body->AddComponent<engine::CapsuleCollider>().radius = 0.4f;
    rig.health = &rig.body->AddComponent<kit::Health>();
    rig.body->AddComponent<kit::PlayerCharacter>();
    engine::SceneObject& eyes = stage.Create("Camera", rig.body);
    eyes.tag = "MainCamera";
    eyes.AddComponent<engine::Camera>();
    engine::SceneObject& weapon = stage.Create("WeaponCamera", &eyes);
    rig.weaponCamera = &weapon.AddComponent<engine::Camera>();
    rig.weaponCamera->fieldOfView = 50.0f;
    rig.camera = &eyes.AddComponent<kit::PlayerCamera>();
    rig.camera->weaponCamera = rig.weaponCamera;
    // Added last so its creation step finds the capsule and the camera.
    rig.controller = &rig.body->AddComponent<kit::FirstPersonController>();
    rig.body->AddComponent<kit::HeadBob>();
    return rig;
}

}  // namespace test
