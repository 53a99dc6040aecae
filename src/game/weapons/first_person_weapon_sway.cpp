/*
 * Splits aiming and swaying across the frame. OnFrame turns input into a zoom routine, and
 * OnAfterFrame calls Sway, which places and then rotates the pivot. The two share noisePosition,
 * the pivot's current goal, and the class-wide ironsightZooming flag decides who moves the pivot:
 * the zoom routine while it is true, Sway otherwise. Weapon changes turn the model's own transform
 * instead, under isChanging, so they don't compete with the pivot's rotation. OnCreate must run
 * first, because it captures the parent, the rest position and the drawn rotation that the other
 * steps return to.
 */
#include "game/weapons/first_person_weapon_sway.h"

#include <cmath>

#include "game/weapons/firearms.h"
#include "game/weapons/player_view.h"

namespace game {
namespace {

// Narrows the border while aiming: the default borderSize of 25 degrees becomes 25 / 2.75, about
// 9.1.
constexpr float kHalfBorderDivisor = 2.75f;
// The three dividers scale down the idle drift, so a larger one means a steadier weapon. A sine
// peak of 1 moves the pivot 0.0025 units at 400 but only 0.000625 at 1600.
constexpr float kDividerRest = 400.0f;
constexpr float kDividerMoving = 800.0f;
constexpr float kDividerZoomed = 1600.0f;
constexpr float kHeadBobDrift = 50.0f;
constexpr float kSlerpRate = 25.0f;
constexpr float kBorderSlerpRate = 20.0f;
constexpr float kDropFadeDigits = 2;
constexpr float kReloadCrossFade = 0.33f;

// Lets a damped value count as arrived although it only creeps toward its goal. With 4 digits,
// 0.12346 becomes 1234.6, rounds to 1235 and returns 0.1235.
float RoundTo(float value, int digits) {
    const float scale = std::pow(10.0f, static_cast<float>(digits));
    return engine::RoundHalfEven(value * scale) / scale;
}

float SmoothedDelta() { return engine::Time::SmoothDeltaTime(); }

}  // namespace

bool FirstPersonWeaponSway::isPlaying() {
    const FirstPersonWeaponSway* current = instance.Get();
    const engine::Animation* animation = current ? current->m_Animation.Get() : nullptr;
    return animation && animation->IsPlaying();
}

// RotationLag calls this on each running frame. Once the unzoom routine has raised
// ironsightZooming, further calls return here instead of restarting it.
void FirstPersonWeaponSway::IronsightUnzoom() {
    FirstPersonWeaponSway* current = instance.Get();
    if (!current || !ironsightZoomed || ironsightZooming) return;
    current->StopRoutine("IronsightZoomming");
    current->StartRoutine("IronsightUnzoomming");
}

void FirstPersonWeaponSway::FullReset() {
    FirstPersonWeaponSway* current = instance.Get();
    if (!current) return;
    // Routines stop first, so that none is left to move the pivot or model away from the poses set
    // below.
    current->StopAllRoutines();
    if (engine::Transform* pivot = current->Pivot(); pivot && (ironsightZoomed || ironsightZooming))
        pivot->SetLocalPosition(current->nativePosition);
    if (engine::Transform* model = current->m_Transform.Get(); model && isChanging)
        model->SetLocalEulerAngles(current->dropoutRotation);
    if (engine::Animation* animation = current->m_Animation.Get(); animation && animation->IsPlaying()) animation->Stop();
    // The flags are cleared last because the pivot and model checks above read them to decide what
    // needs putting back.
    isChanging = false;
    ironsightZooming = false;
    ironsightZoomed = false;
}

// Null when the weapon has no parent, so callers test it; RotationLag and BorderClamp rely on the
// test Sway makes before calling them.
engine::Transform* FirstPersonWeaponSway::Pivot() const { return m_Parent.Get(); }

void FirstPersonWeaponSway::OnCreate() {
    isChanging = false;
    ironsightZooming = false;
    ironsightZoomed = false;
    // Both sizes are kept because CompleteZoom overwrites borderSize with one or the other.
    halfBorderSize = borderSize / kHalfBorderDivisor;
    fullBorderSize = borderSize;
    m_Transform = &GetTransform();
    m_Parent = GetTransform().Parent();
    m_Animation = Owner().GetComponentInChildren<engine::Animation>(true);
    // The rotation the model has at creation becomes its drawn pose, so it must be read before a
    // weapon change turns the model.
    dropinRotation = GetTransform().LocalEulerAngles();
    if (engine::Animation* animation = m_Animation.Get()) {
        if (fireClip) animation->SetSpeed(fireClip->name, fireAnimSpeed);
        if (reloadClip) animation->SetSpeed(reloadClip->name, reloadAnimSpeed);
    }
    // Must come before SetPivot, which overwrites the pivot's local position and needs the
    // original one to offset the model.
    if (engine::Transform* pivot = Pivot()) parentPosition = pivot->LocalPosition();
    m_Firearm = Owner().GetComponentInParent<Firearms>();
    if (Firearms* firearm = m_Firearm.Get()) {
        nativeDispersion = firearm->dispersion;
    } else {
        // With no Firearms on the object or above it, the weapon counts as melee and aiming is
        // switched off, whatever the field was set to.
        meleeWeapon = true;
        useIronsighting = false;
    }
    SetPivot();
    noisePosition = nativePosition;
    if (engine::Transform* pivot = Pivot()) pivot->SetLocalPosition(nativePosition);
}

void FirstPersonWeaponSway::OnStart() {
    cameraTransform = PlayerView::CameraTransform();
    mainCamNativeFOV = PlayerView::MainFieldOfView();
    // The weapon camera's field of view is read only here, so it has to be unzoomed at this point;
    // CompleteZoom returns to this value.
    secondCamNativeFOV = PlayerView::WeaponFieldOfView();
}

void FirstPersonWeaponSway::OnActivate() {
    moveSpeed = useSway ? fpMoveSpeed : 1.0f;
    // The weapon activated last receives the static calls such as IronsightUnzoom and FullReset.
    instance = this;
}

void FirstPersonWeaponSway::OnFrame() {
    // The player may choose another field of view in the options at any time.
    mainCamNativeFOV = PlayerView::NativeMainFieldOfView(mainCamNativeFOV);
    // Aim input waits while a fire or reload clip plays or the weapon is being changed; a zoom
    // already under way goes on, since its routine drives it.
    if (useIronsighting && !meleeWeapon && !isPlaying() && !isChanging) Ironsighting();
    // Picks up changes to pivotPosition at run time; SetPivot stores the new value, so each change
    // is applied once.
    if (pivotPosition != prevPivotPosition) SetPivot();
}

void FirstPersonWeaponSway::OnAfterFrame() {
    Sway();
    // Running is blocked during the glide as well as at the sight, in both directions.
    PlayerView::HoldPlayer(moveSpeed, ironsightZoomed || ironsightZooming);
    if (meleeWeapon || !useIronsighting) return;
    if (Firearms* firearm = m_Firearm.Get()) firearm->dispersion = 0.0f;
    PlayerView::SetCrosshairSpread(0.0f);
}

void FirstPersonWeaponSway::ZoomIn() {
    PlayerView::SetCrosshairView(0);
    // The opposite routine is stopped even if it has finished its glide: it may still be waiting
    // at its last co_await, and would loop on if it found ironsightZooming true again.
    StopRoutine("IronsightUnzoomming");
    StartRoutine("IronsightZoomming");
}

void FirstPersonWeaponSway::ZoomOut() {
    StopRoutine("IronsightZoomming");
    StartRoutine("IronsightUnzoomming");
}

void FirstPersonWeaponSway::Ironsighting() {
    // Input during a glide is ignored, not queued. In Press mode, a release halfway through takes
    // effect after the zoom in completes.
    if (ironsightZooming || PlayerView::Running()) return;
    const bool zoom = PlayerView::ZoomAction();
    if (ironsightingMode == IronsightingMode::Press) {
        if (zoom && !ironsightZoomed) ZoomIn();
        else if (!zoom && ironsightZoomed) ZoomOut();
    } else if (ironsightingMode == IronsightingMode::Click && zoom) {
        if (ironsightZoomed) ZoomOut();
        else ZoomIn();
    }
}

// Moves one frame toward the target. The goal includes the idle offsets Sway computed, so the
// weapon keeps drifting during the glide and doesn't jump when Sway takes over again.
void FirstPersonWeaponSway::ZoomStep(engine::Vec3 target, float mainFov, float weaponFov) {
    // The smoothing time grows with the frame time: 3.5 at 0.02 s per frame gives 0.07 s.
    const float s = ironsightSmoothing * SmoothedDelta();
    const float dt = engine::Time::DeltaTime();
    noisePosition = target + engine::Vec3(idleX, idleY, 0.0f);
    PlayerView::SetMainFieldOfView(engine::SmoothDamp(PlayerView::MainFieldOfView(), mainFov, camFovVel, s, dt));
    PlayerView::SetWeaponFieldOfView(engine::SmoothDamp(PlayerView::WeaponFieldOfView(), weaponFov, camFovVel, s, dt));
    if (engine::Transform* pivot = Pivot())
        pivot->SetLocalPosition(engine::SmoothDamp(pivot->LocalPosition(), noisePosition, zoomVel, s, dt));
}

// Ends a glide by snapping to the exact goal, as the routines stop on rounded lengths. With the
// default values and a native view of 60 degrees, zooming in leaves the main camera at 60 - 20 =
// 40 and the border at about 9.1; zooming out restores 60 and 25.
void FirstPersonWeaponSway::CompleteZoom(bool zoomedIn) {
    ironsightZooming = false;
    ironsightZoomed = zoomedIn;
    if (engine::Transform* pivot = Pivot()) pivot->SetLocalPosition(noisePosition);
    PlayerView::SetMainFieldOfView(zoomedIn ? mainCamNativeFOV - zoomFOV : mainCamNativeFOV);
    PlayerView::SetWeaponFieldOfView(zoomedIn ? secondCamNativeFOV - zoomFOV : secondCamNativeFOV);
    borderSize = zoomedIn ? halfBorderSize : fullBorderSize;
    if (Firearms* firearm = m_Firearm.Get()) firearm->dispersion = zoomedIn ? ironsightDispersion : nativeDispersion;
    moveSpeed = zoomedIn ? fpMoveSpeed * ironsightMoveSpeed : fpMoveSpeed;
    // The crosshair returns only once the weapon is fully lowered, and only if the settings show
    // it; ZoomIn set view 0 at the start.
    if (!zoomedIn) PlayerView::SetCrosshairView(PlayerView::ShowCrosshair() ? crosshairView : 0);
}

engine::Routine FirstPersonWeaponSway::IronsightZoomming() {
    ironsightZooming = true;
    while (ironsightZooming) {
        ZoomStep(zoomPos, mainCamNativeFOV - zoomFOV, secondCamNativeFOV - zoomFOV);
        const engine::Transform* pivot = Pivot();
        // Arrival means the lengths of both positions agree to 4 decimals. Without a pivot there
        // is nothing to wait for, so the zoom completes at once.
        if (!pivot || RoundTo(glm::length(pivot->LocalPosition()), ironsightingDigits) ==
                          RoundTo(glm::length(noisePosition), ironsightingDigits))
            CompleteZoom(true);
        co_await engine::NextFrame();
    }
}

engine::Routine FirstPersonWeaponSway::IronsightUnzoomming() {
    ironsightZooming = true;
    while (ironsightZooming) {
        // ironsightZoomed stays true until CompleteZoom(false), so until then the weapon still
        // counts as aimed.
        ZoomStep(nativePosition, mainCamNativeFOV, secondCamNativeFOV);
        const engine::Transform* pivot = Pivot();
        if (!pivot || RoundTo(glm::length(pivot->LocalPosition()), ironsightingDigits) ==
                          RoundTo(glm::length(noisePosition), ironsightingDigits))
            CompleteZoom(false);
        co_await engine::NextFrame();
    }
}

void FirstPersonWeaponSway::Sway() {
    engine::Transform* pivot = Pivot();
    if (!pivot) return;
    if (useSway) {
        const engine::Vec2 bob = PlayerView::HeadBob();
        const float t = engine::Time::Now();
        idleX = std::sin(1.25f * t) + kHeadBobDrift * bob.x;
        idleY = std::sin(1.5f * t) + kHeadBobDrift * bob.y;
        // The divider changes by 1000 per second, so going from rest at 400 to the aimed 1600
        // takes about 1.2 s and the drift fades instead of jumping.
        const float step = SmoothedDelta() * 1000.0f;
        if (ironsightZoomed) {
            if (divider < kDividerZoomed) divider += step;
        } else if (PlayerView::Moving()) {
            if (divider < kDividerMoving) divider += step;
            else if (divider > kDividerMoving) divider -= step;
        } else if (divider > kDividerRest) {
            divider -= step;
        }
        idleX /= divider;
        idleY /= divider;
        // Starts again from the base position each frame; otherwise the offsets added below would
        // pile up. Without sway they are zero, so noisePosition can stay as it is.
        if (!ironsightZooming) noisePosition = ironsightZoomed ? zoomPos : nativePosition;
    } else {
        idleX = idleY = 0.0f;
    }
    // During a glide ZoomStep places the pivot, and a second write here would pull against it.
    if (!ironsightZooming) {
        noisePosition.x += idleX;
        noisePosition.y += idleY;
        pivot->SetLocalPosition(noisePosition);
    }
    if (!useSway) return;
    RotationLag();
    BorderClamp();
}

void FirstPersonWeaponSway::RotationLag() {
    engine::Transform* pivot = Pivot();
    const engine::Transform* view = cameraTransform.Get();
    const engine::Vec3 cameraAngles = view ? view->LocalEulerAngles() : engine::Vec3(0.0f);
    const engine::Vec3 a = PlayerView::BodyAngles() + cameraAngles;
    const float fixedStep = engine::Time::FixedDeltaTime();
    const engine::Vec3 v = (a - prevRotation) / fixedStep;
    // The fixed step cancels out, leaving minus the sum of the last two frames' turns: 2 degrees
    // now and 1 before give -3. Wrapping does no harm: a turn from 359 to 1 reads as -358 and
    // gives 358, the same angle as -2.
    const engine::Vec3 target = -(v + prevVelocity) * fixedStep;
    prevRotation = a;
    prevVelocity = v;
    const float smoothed = SmoothedDelta();
    const float dt = smoothed > 0.0f ? smoothed : engine::Time::DeltaTime();
    const float smoothTime = swaySmoothing * smoothed;
    const engine::Vec3 current = pivot->LocalEulerAngles();
    float x = engine::SmoothDampAngle(current.x, target.x, vel01, smoothTime, dt);
    float y = engine::SmoothDampAngle(current.y, target.y, vel02, smoothTime, dt);
    float z = engine::SmoothDampAngle(current.z, target.z, vel03, smoothTime, dt);
    if (PlayerView::Running()) {
        IronsightUnzoom();
        const engine::Vec2 bob = PlayerView::HeadBob();
        // The running pose is added on top of the lag: a runOffset of (10, 20, 5) without head bob
        // adds -10, -20 and +5 degrees.
        x += -runOffset.x - 10.0f * bob.y;
        y += -runOffset.y + 15.0f * bob.x;
        z += runOffset.z;
    }
    // Covers part of the remaining turn per frame, 0.016 * 25 = 0.4 at 16 ms, which also eases the
    // weapon into and out of the running pose.
    pivot->SetLocalRotation(engine::Slerp(pivot->LocalRotation(), engine::FromEuler({x, y, z}), smoothed * kSlerpRate));
}

// Runs after RotationLag to correct the rotation it just set. Running is exempt, as the border
// would pull the weapon out of its running pose.
void FirstPersonWeaponSway::BorderClamp() {
    engine::Transform* pivot = Pivot();
    const engine::Transform* view = cameraTransform.Get();
    if (!view || PlayerView::Running()) return;
    if (engine::Angle(pivot->Forward(), view->Forward()) <= borderSize) return;
    const float s = engine::Sign(PlayerView::LookHorizontal());
    // The goal lies on the border, not at the centre: the view direction turned by borderSize,
    // with the sign opposite to the look input.
    const engine::Vec3 turned = engine::AngleAxis(-s * borderSize, engine::kVecUp) * view->Forward();
    pivot->SetRotation(engine::Slerp(pivot->Rotation(), engine::LookRotation(turned), SmoothedDelta() * kBorderSlerpRate));
}

void FirstPersonWeaponSway::SetPivot() {
    // Model and pivot offsets add up to parentPosition, so with an unrotated, unscaled pivot the
    // weapon stays in place and only its centre of rotation moves. For parentPosition z 0 and
    // pivotPosition z 0.3, the model sits at -0.3 and the pivot at 0.3.
    GetTransform().SetLocalPosition(parentPosition - pivotPosition);
    if (engine::Transform* pivot = Pivot()) pivot->SetLocalPosition(pivotPosition);
    nativePosition = pivotPosition;
    prevPivotPosition = pivotPosition;
}

void FirstPersonWeaponSway::PlayFireAnimation() {
    engine::Animation* animation = m_Animation.Get();
    if (!fireClip || !animation) return;
    animation->SetSpeed(fireClip->name, fireAnimSpeed);
    // Rewinding makes each shot start the clip from its beginning, even if the previous shot's
    // clip is still playing.
    animation->Rewind(fireClip->name);
    animation->Play(fireClip->name);
}

void FirstPersonWeaponSway::PlayReloadAnimation() {
    engine::Animation* animation = m_Animation.Get();
    if (!reloadClip || !animation) return;
    animation->SetSpeed(reloadClip->name, reloadAnimSpeed);
    animation->Rewind(reloadClip->name);
    animation->CrossFade(reloadClip->name, kReloadCrossFade);
}

void FirstPersonWeaponSway::DropinAnimation() {
    // Set before the routine starts, so aim input is held from this call on; the routine clears it
    // when the turn ends.
    isChanging = true;
    StartRoutine(StartDropinAnimation(), "StartDropinAnimation");
}

void FirstPersonWeaponSway::DropoutAnimation() {
    isChanging = true;
    StartRoutine(StartDropoutAnimation(), "StartDropoutAnimation");
}

bool FirstPersonWeaponSway::DropAnimationPlay(engine::Vec3 targetRotation) {
    // The turn follows its own angles: read back from the transform they would come
    // back wrapped into [0, 360) and a turn to a negative angle would never arrive.
    m_dropAngles = engine::SmoothDamp(m_dropAngles, targetRotation, velRotation, dropoutSmoothing * SmoothedDelta(),
                                      engine::Time::DeltaTime());
    GetTransform().SetLocalEulerAngles(m_dropAngles);
    // True while the turn must go on. Lengths are compared to 2 decimals, so 29.996 counts as
    // having reached 30.
    return RoundTo(glm::length(m_dropAngles), kDropFadeDigits) != RoundTo(glm::length(targetRotation), kDropFadeDigits);
}

engine::Routine FirstPersonWeaponSway::StartDropoutAnimation() {
    // Starting from the full drawn rotation makes the turn the same whatever angle the model had
    // before.
    m_dropAngles = dropinRotation;
    GetTransform().SetLocalEulerAngles(dropinRotation);
    while (DropAnimationPlay(dropoutRotation)) co_await engine::NextFrame();
    // Removes the small remainder that the rounded comparison lets through.
    GetTransform().SetLocalEulerAngles(dropoutRotation);
    isChanging = false;
}

engine::Routine FirstPersonWeaponSway::StartDropinAnimation() {
    m_dropAngles = dropoutRotation;
    GetTransform().SetLocalEulerAngles(dropoutRotation);
    while (DropAnimationPlay(dropinRotation)) co_await engine::NextFrame();
    GetTransform().SetLocalEulerAngles(dropinRotation);
    isChanging = false;
}

namespace {
[[maybe_unused]] const bool kModesNamed =
    engine::RegisterEnum<IronsightingMode>({{"Press", IronsightingMode::Press}, {"Click", IronsightingMode::Click}});

// The constant exists for its initializer, which installs the callbacks during static
// initialization. They read the static members when called, so they follow whichever weapon is
// current and need none to exist yet.
[[maybe_unused]] const bool kSwayInstalled = [] {
    kit::WeaponSwayState state;
    state.isChanging = [] { return FirstPersonWeaponSway::isChanging; };
    state.ironsightZooming = [] { return FirstPersonWeaponSway::ironsightZooming; };
    state.ironsightZoomed = [] { return FirstPersonWeaponSway::ironsightZoomed; };
    state.isPlaying = [] { return FirstPersonWeaponSway::isPlaying(); };
    state.moveSpeed = [] { return FirstPersonWeaponSway::moveSpeed; };
    // A speed set here reaches the player at the next OnAfterFrame and lasts until a completed
    // zoom or an activation writes moveSpeed again.
    state.setMoveSpeed = [](float speed) { FirstPersonWeaponSway::moveSpeed = speed; };
    state.ironsightUnzoom = [] { FirstPersonWeaponSway::IronsightUnzoom(); };
    state.fullReset = [] { FirstPersonWeaponSway::FullReset(); };
    kit::WeaponSway::Install(state);
    return true;
}();
}  // namespace

ENGINE_REGISTER(FirstPersonWeaponSway, engine::Behaviour) {
    r.Field("useSway", &FirstPersonWeaponSway::useSway);
    r.Field("swaySmoothing", &FirstPersonWeaponSway::swaySmoothing);
    r.Field("borderSize", &FirstPersonWeaponSway::borderSize);
    r.Field("fpMoveSpeed", &FirstPersonWeaponSway::fpMoveSpeed);
    r.Field("fireClip", &FirstPersonWeaponSway::fireClip);
    r.Field("fireAnimSpeed", &FirstPersonWeaponSway::fireAnimSpeed);
    r.Field("reloadClip", &FirstPersonWeaponSway::reloadClip);
    r.Field("reloadAnimSpeed", &FirstPersonWeaponSway::reloadAnimSpeed);
    r.Field("dropoutSmoothing", &FirstPersonWeaponSway::dropoutSmoothing);
    r.Field("dropoutRotation", &FirstPersonWeaponSway::dropoutRotation);
    r.Field("runOffset", &FirstPersonWeaponSway::runOffset);
    r.Field("useIronsighting", &FirstPersonWeaponSway::useIronsighting);
    r.Field("ironsightingMode", &FirstPersonWeaponSway::ironsightingMode);
    r.Field("ironsightSmoothing", &FirstPersonWeaponSway::ironsightSmoothing);
    r.Field("ironsightDispersion", &FirstPersonWeaponSway::ironsightDispersion);
    r.Field("addMove", &FirstPersonWeaponSway::addMove);
    r.Field("addLook", &FirstPersonWeaponSway::addLook);
    r.Field("addRunAndInAir", &FirstPersonWeaponSway::addRunAndInAir);
    r.Field("crouched", &FirstPersonWeaponSway::crouched);
    r.Field("zoomFOV", &FirstPersonWeaponSway::zoomFOV);
    r.Field("ironsightMoveSpeed", &FirstPersonWeaponSway::ironsightMoveSpeed);
    r.Field("zoomPos", &FirstPersonWeaponSway::zoomPos);
    r.Field("crosshairView", &FirstPersonWeaponSway::crosshairView);
    r.Field("pivotPosition", &FirstPersonWeaponSway::pivotPosition);
    // These names must match the strings passed to StartRoutine and StopRoutine exactly, spelling
    // included.
    r.Routine("IronsightZoomming", &FirstPersonWeaponSway::IronsightZoomming);
    r.Routine("IronsightUnzoomming", &FirstPersonWeaponSway::IronsightUnzoomming);
}

}  // namespace game
