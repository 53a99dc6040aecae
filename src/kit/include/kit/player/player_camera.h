#pragma once
// The player's eyes: a behaviour on the camera object, a child of the player's body.
// Looking turns the body about the up axis and pitches this object, by the look
// sensitivity (scaled down while aiming and, with aim assist, while the crosshair
// crosses a live enemy), inverted on request, with pitch kept short of straight up
// and down. The main camera draws the world; the weapon camera draws the weapon over
// it with its own field of view. Others narrow the fields of view to aim and ask what
// lies under the crosshair through the aim ray.

#include "engine/core/state_hash.h"
#include "kit/damage/damage_handler.h"

namespace kit {

/// What lies under the crosshair, as of the last refresh.
struct AimHit {
    bool hit = false;
    engine::Vec3 origin{0.0f};
    engine::Vec3 direction{0.0f, 0.0f, 1.0f};
    /// The hit point, or the end of the ray when nothing was hit.
    engine::Vec3 point{0.0f};
    engine::Vec3 normal{0.0f};
    float distance = 0.0f;
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::SceneObject> object;
};

class PlayerCamera : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> weaponCamera;
    /// Pitch kept within ±maxPitch degrees.
    float maxPitch = 85.0f;
    /// Look speed while aiming, as a share of the normal speed.
    float zoomLookFactor = 0.5f;
    /// Look speed while aim assist holds the crosshair over an enemy.
    float aimAssistFactor = 0.4f;
    /// Layers the aim ray sees.
    engine::LayerMask aimMask;
    float aimDistance = 500.0f;

    /// The camera of the scene's player, or nullptr.
    static PlayerCamera* Instance();

    float MainFieldOfView() const;
    void SetMainFieldOfView(float degrees);
    float WeaponFieldOfView() const;
    void SetWeaponFieldOfView(float degrees);
    /// Fields of view before anyone narrowed them: the main one is the player's chosen
    /// width (KitSettings), else the scene's; it follows a new choice at once.
    float NativeMainFieldOfView() const { return m_nativeMainFov; }
    float NativeWeaponFieldOfView() const { return m_nativeWeaponFov; }

    /// What lies under the crosshair: refreshed now when `refresh`, else as of the
    /// last refresh (the camera refreshes it every frame before it looks).
    const AimHit& GetAimHit(bool refresh = false);
    /// Ray from the camera through the centre of the view.
    engine::Ray AimRay() const;

    float Pitch() const { return m_pitch; }
    float Yaw() const { return m_yaw; }
    /// Turns the view to `yaw` and `pitch` (clamped), e.g. after the player was placed.
    void SetLook(float yaw, float pitch);
    /// Takes the view's angles from the body's and this object's current rotation.
    void SyncLookFromTransforms();
    /// Turns the view by raw degrees as the look input would (sensitivity, invert,
    /// aiming and assist applied).
    void Look(engine::Vec2 degrees);
    /// Look freezes (the player died, a menu froze time) while false.
    bool lookEnabled = true;

    /// Whether the live enemy under the crosshair slows the look right now.
    bool AimAssistActive() const { return m_assistActive; }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;

public:
    void HashState(engine::StateHash& hash) const override {
        hash.Add(m_yaw);
        hash.Add(m_pitch);
        hash.Add(m_pointerFreed);
    }

private:
    engine::Transform* Body() const;
    void ReadNativeFieldsOfView();
    void FollowFieldOfViewChoice();
    static void CapturePointer(bool capture);
    void ApplyAngles();
    bool EnemyUnderCrosshair() const;

    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_nativeMainFov = 60.0f;
    float m_sceneMainFov = 60.0f;
    bool m_sceneFovRead = false;
    float m_nativeWeaponFov = 60.0f;
    bool m_assistActive = false;
    /// The pause control freed the mouse; a click takes it back.
    bool m_pointerFreed = false;
    AimHit m_aim;
};

}  // namespace kit
