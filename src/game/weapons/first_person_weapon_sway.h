#pragma once
// Makes the first-person weapon feel held. On the weapon model, whose parent is the
// sway pivot, it drifts the pivot at idle (following the head bob), lets the weapon
// lag behind fast turns, holds a running pose and keeps the weapon within a border of
// the view direction. It runs ironsight aiming (the pivot glides to the aim position
// while both cameras' fields of view narrow), plays the fire and reload clips, turns
// the model between its drawn and put-away rotations on weapon changes, and after
// every frame sets the spread of its firearm to zero.
//
// Aim state, the changing flag, the movement multiplier and the current instance are
// class-wide: one first-person weapon is in hand at a time.

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class Firearms;

enum class IronsightingMode : int32_t { Press = 0, Click = 1 };

class FirstPersonWeaponSway : public engine::Behaviour, public kit::IWeaponSway {
public:
    FirstPersonWeaponSway() = default;
    FirstPersonWeaponSway(const FirstPersonWeaponSway& other) = default;

    bool useSway = true;
    float swaySmoothing = 2.2f;
    float borderSize = 25.0f;
    float fpMoveSpeed = 1.0f;
    engine::AnimationClipRef fireClip;
    float fireAnimSpeed = 1.0f;
    engine::AnimationClipRef reloadClip;
    float reloadAnimSpeed = 1.0f;
    float dropoutSmoothing = 4.5f;
    engine::Vec3 dropoutRotation{0.0f};
    engine::Vec3 runOffset{0.0f};
    bool useIronsighting = true;
    IronsightingMode ironsightingMode = IronsightingMode::Press;
    float ironsightSmoothing = 3.5f;
    float ironsightDispersion = 0.5f;
    float addMove = 0.85f;
    float addLook = 0.4f;
    float addRunAndInAir = 1.15f;
    float crouched = 0.55f;
    float zoomFOV = 20.0f;
    float ironsightMoveSpeed = 1.0f;
    engine::Vec3 zoomPos{0.0f};
    int crosshairView = 3;
    engine::Vec3 pivotPosition{0.0f};

    static inline float moveSpeed = 0.0f;
    static inline bool isChanging = false;
    static inline bool ironsightZoomed = false;
    static inline bool ironsightZooming = false;
    static inline engine::Ref<FirstPersonWeaponSway> instance;
    /// Whether the weapon in hand plays a clip; false before any sway was enabled.
    static bool isPlaying();
    static void IronsightUnzoom();
    static void FullReset();

    void Sway();
    void Ironsighting();
    void SetPivot();
    void PlayFireAnimation() override;
    void PlayReloadAnimation();
    void DropinAnimation() override;
    void DropoutAnimation() override;
    bool DropAnimationPlay(engine::Vec3 targetRotation);
    engine::Routine IronsightZoomming();
    engine::Routine IronsightUnzoomming();
    int CrosshairView() const override { return crosshairView; }

    // State the steps keep (read by tests and the firearm).
    engine::Vec3 nativePosition{0.0f};
    engine::Vec3 noisePosition{0.0f};
    float halfBorderSize = 0.0f;
    float fullBorderSize = 0.0f;
    float divider = 400.0f;
    float idleX = 0.0f;
    float idleY = 0.0f;
    engine::Vec3 dropinRotation{0.0f};
    bool meleeWeapon = false;
    float mainCamNativeFOV = 60.0f;
    float secondCamNativeFOV = 60.0f;
    float nativeDispersion = 0.0f;
    static constexpr int ironsightingDigits = 4;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnActivate() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    engine::Routine StartDropinAnimation();
    engine::Routine StartDropoutAnimation();
    void ZoomStep(engine::Vec3 target, float mainFov, float weaponFov);
    void CompleteZoom(bool zoomedIn);
    void RotationLag();
    void BorderClamp();
    void ZoomIn();
    void ZoomOut();
    engine::Transform* Pivot() const;

    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::Transform> m_Transform;
    engine::Ref<engine::Transform> cameraTransform;
    engine::Ref<engine::Animation> m_Animation;
    engine::Ref<Firearms> m_Firearm;
    engine::Vec3 prevRotation{0.0f};
    engine::Vec3 prevVelocity{0.0f};
    float vel01 = 0.0f, vel02 = 0.0f, vel03 = 0.0f;
    engine::Vec3 velRotation{0.0f};
    engine::Vec3 m_dropAngles{0.0f};
    engine::Vec3 zoomVel{0.0f};
    float camFovVel = 0.0f;
    engine::Vec3 parentPosition{0.0f};
    engine::Vec3 prevPivotPosition{0.0f};
};

}  // namespace game
