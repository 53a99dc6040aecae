#pragma once
// The player's heads-up display: the health readout, the crosshair (drawn in the view
// a weapon asks for and spread by its current spread, hidden when the settings say
// so), and the damage indication the settings choose: a red flash for a hit, and a
// marker at the screen's centre turned towards the hit's source. Sits on the HUD's
// canvas object; its widgets are scene objects the scene file names.

#include "kit/damage/damage_info.h"

namespace kit {

enum class CrosshairView : int32_t { None = 0, PointOnly = 1, CrossOnly = 2, All = 3 };

class Hud : public engine::Behaviour {
public:
    engine::Ref<engine::Text> healthText;
    /// Filled by the share of health left, when set.
    engine::Ref<engine::Image> healthBar;
    engine::Ref<engine::SceneObject> crosshairPoint;
    /// The four lines of the cross: up, down, left, right.
    engine::Ref<engine::RectTransform> crosshairUp, crosshairDown, crosshairLeft, crosshairRight;
    /// Gap between the centre and each line with no spread, in canvas units.
    float crosshairGap = 8.0f;
    /// Canvas units of gap per unit of spread.
    float spreadScale = 40.0f;
    engine::Ref<engine::Image> damageFlash;
    /// Alpha of the flash at a hit; it fades in `flashTime` seconds.
    float flashAlpha = 0.45f;
    float flashTime = 0.6f;
    /// Turned about the screen's centre towards the source of the last hit.
    engine::Ref<engine::SceneObject> damageMarker;
    float markerTime = 1.5f;

    /// The HUD of the running scene, or nullptr.
    static Hud* Instance();

    void SetCrosshairView(CrosshairView view);
    CrosshairView GetCrosshairView() const { return m_view; }
    void SetCrosshairSpread(float spread);
    float CrosshairSpread() const { return m_spread; }
    /// Whether the crosshair is on screen now (its view and the setting).
    bool CrosshairShown() const;

    /// Shows a hit as the damage-indication setting says.
    void ShowDamage(const DamageInfo& damage);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;
    void OnAfterFrame() override;

private:
    void ConnectToPlayer();
    void ShowHealth();
    void LayOutCrosshair();
    void FadeIndication(float dt);
    void TurnMarker();

    CrosshairView m_view = CrosshairView::All;
    float m_spread = 0.0f;
    int m_shownHealth = -1;
    float m_flashLeft = 0.0f;
    float m_markerLeft = 0.0f;
    engine::Vec3 m_markerSource{0.0f};
    engine::Ref<engine::SceneObject> m_connectedTo;
    // What the crosshair widgets show, to touch them only on change.
    int m_pointShown = -1, m_crossShown = -1;
    float m_laidOutGap = -1.0f;
};

}  // namespace kit
