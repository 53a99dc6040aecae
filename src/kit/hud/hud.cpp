/*
 * Shows the player's health, the crosshair and where damage came from. The player's Health calls
 * ShowDamage, which only stores timers and a source point, and the crosshair setters likewise only
 * store values. OnAfterFrame turns that state into widgets: it connects to a new player if there
 * is one, refreshes the health, lays out the crosshair and fades the indication. The health and
 * crosshair steps remember what they last showed and skip the work when nothing changed.
 */
#include "kit/hud/hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/damage/damage_handler.h"
#include "kit/player/player_character.h"
#include "kit/settings/kit_settings.h"

namespace kit {

namespace {
engine::Ref<Hud> g_instance;
constexpr float kRadToDeg = 57.2957795f;

void Show(engine::SceneObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

/// Whether the hit came from a character (a weapon in someone's hands).
bool FromCharacter(const DamageInfo& damage) {
    const engine::SceneObject* owner = damage.owner.Get();
    if (!owner) return false;
    const IDamageHandler* handler = owner->GetComponentInParent<IDamageHandler>();
    return handler && (handler->IsNPC() || handler->IsPlayer());
}
}  // namespace

Hud* Hud::Instance() { return g_instance.Get(); }

void Hud::OnCreate() { g_instance = this; }

void Hud::OnDestroy() {
    // A newer Hud may already have taken the instance, so only the current holder clears it.
    if (g_instance.Get() == this) g_instance.Reset();
}

void Hud::OnStart() {
    // Clears the alpha set in the scene, so no flash shows before the first hit.
    if (damageFlash) damageFlash->color.a = 0.0f;
    Show(damageMarker.Get(), false);
    ConnectToPlayer();
    LayOutCrosshair();
    ShowHealth();
}

// Runs every frame because the player may appear or be replaced after the HUD starts. Remembering
// the connected object keeps a second listener from being added to the same Health, which would
// handle each hit twice.
void Hud::ConnectToPlayer() {
    PlayerCharacter* player = PlayerCharacter::Instance();
    Health* health = player ? player->GetHealth() : nullptr;
    if (!health || m_connectedTo.Get() == &health->Owner()) return;
    m_connectedTo = &health->Owner();
    // The listener is stored in the player's Health and can outlive this HUD, so it captures a
    // reference it can test instead of a bare pointer.
    engine::Ref<Hud> self(this);
    health->AddDamageListener([self](const DamageInfo& damage) {
        if (Hud* hud = self.Get()) hud->ShowDamage(damage);
    });
}

void Hud::SetCrosshairView(CrosshairView view) { m_view = view; }

// An infinite or NaN spread becomes 0, so it never reaches the positions of the crosshair lines.
void Hud::SetCrosshairSpread(float spread) { m_spread = std::isfinite(spread) ? std::max(0.0f, spread) : 0.0f; }

bool Hud::CrosshairShown() const { return m_view != CrosshairView::None && KitSettings::GetShowCrosshair(); }

void Hud::ShowDamage(const DamageInfo& damage) {
    const DamageIndication setting = KitSettings::GetDamageIndication();
    if (setting == DamageIndication::OFF) return;
    m_flashLeft = flashTime;
    const bool hasSource = damage.owner.Get() != nullptr || glm::length(damage.hitDirection) > 0.0f;
    // The flash has already been started for any hit. The marker also needs a known source and,
    // under OnlyCharacters, an owner that is or belongs to a player or NPC.
    if (!hasSource || (setting == DamageIndication::OnlyCharacters && !FromCharacter(damage))) return;
    const engine::SceneObject* owner = damage.owner.Get();
    // The source: where the shooter stands, else back along the hit's direction.
    m_markerSource = owner ? owner->GetTransform().Position() : damage.hitPoint - damage.hitDirection * 10.0f;
    // The source is kept as a fixed point, so the marker goes on turning as the player moves, even
    // if the shooter has gone.
    m_markerLeft = markerTime;
}

void Hud::ShowHealth() {
    PlayerCharacter* player = PlayerCharacter::Instance();
    const Health* health = player ? player->GetHealth() : nullptr;
    if (!health) return;
    // Rounded up, so 0.4 still reads 1 and 0 appears only when no health is left. The bar also
    // waits for this number to change: going from 80.7 to 80.2 leaves both at 81.
    const int shown = static_cast<int>(std::ceil(health->CurrentHealth()));
    if (shown == m_shownHealth) return;
    m_shownHealth = shown;
    if (healthText) healthText->text = std::to_string(shown);
    if (healthBar) healthBar->SetFillAmount(health->MaxHealth() > 0.0f ? health->CurrentHealth() / health->MaxHealth() : 0.0f);
}

void Hud::LayOutCrosshair() {
    const bool shown = CrosshairShown();
    const int point = shown && (m_view == CrosshairView::PointOnly || m_view == CrosshairView::All);
    const int cross = shown && (m_view == CrosshairView::CrossOnly || m_view == CrosshairView::All);
    if (point != m_pointShown) Show(crosshairPoint.Get(), point != 0);
    if (cross != m_crossShown) {
        for (const auto& line : {crosshairUp, crosshairDown, crosshairLeft, crosshairRight})
            if (line) Show(&line->Owner(), cross != 0);
    }
    m_pointShown = point;
    m_crossShown = cross;
    // With a crosshairGap of 8, a spread of 2 and a spreadScale of 10, each line sits 28 units
    // from the centre.
    const float gap = crosshairGap + m_spread * spreadScale;
    // A hidden cross is not moved and m_laidOutGap keeps its old value, so a gap that changed
    // meanwhile is applied when the cross returns.
    if (!cross || gap == m_laidOutGap) return;
    m_laidOutGap = gap;
    if (crosshairUp) crosshairUp->anchoredPosition = {0.0f, gap};
    if (crosshairDown) crosshairDown->anchoredPosition = {0.0f, -gap};
    if (crosshairLeft) crosshairLeft->anchoredPosition = {-gap, 0.0f};
    if (crosshairRight) crosshairRight->anchoredPosition = {gap, 0.0f};
}

void Hud::TurnMarker() {
    PlayerCharacter* player = PlayerCharacter::Instance();
    engine::SceneObject* marker = damageMarker.Get();
    if (!player || !marker) return;
    const engine::Transform& body = player->GetTransform();
    // Brings the source into the player's own frame, with x to the right and z ahead. Height is
    // left out of the angle.
    const engine::Vec3 local = engine::Inverse(body.Rotation()) * (m_markerSource - body.Position());
    // Canvas angles turn anticlockwise; a source to the right turns the marker clockwise.
    const float degrees = -std::atan2(local.x, local.z) * kRadToDeg;
    marker->GetTransform().SetLocalRotation(engine::FromEuler({0.0f, 0.0f, degrees}));
}

void Hud::FadeIndication(float dt) {
    if (engine::Image* flash = damageFlash.Get()) {
        m_flashLeft = std::max(0.0f, m_flashLeft - dt);
        // Alpha falls in a straight line: with a flashTime of 0.5 and 0.2 left it is 40% of
        // flashAlpha. The test avoids dividing by a flashTime of 0.
        flash->color.a = flashTime > 0.0f ? flashAlpha * m_flashLeft / flashTime : 0.0f;
    }
    m_markerLeft = std::max(0.0f, m_markerLeft - dt);
    Show(damageMarker.Get(), m_markerLeft > 0.0f);
    if (m_markerLeft > 0.0f) TurnMarker();
}

void Hud::OnAfterFrame() {
    ConnectToPlayer();
    ShowHealth();
    LayOutCrosshair();
    // Unscaled time lets the indication fade at its normal pace while game time is slowed or
    // stopped.
    FadeIndication(engine::Time::UnscaledDeltaTime());
}

ENGINE_REGISTER(Hud, engine::Behaviour) {
    r.Field("healthText", &Hud::healthText);
    r.Field("healthBar", &Hud::healthBar);
    r.Field("crosshairPoint", &Hud::crosshairPoint);
    r.Field("crosshairUp", &Hud::crosshairUp);
    r.Field("crosshairDown", &Hud::crosshairDown);
    r.Field("crosshairLeft", &Hud::crosshairLeft);
    r.Field("crosshairRight", &Hud::crosshairRight);
    r.Field("crosshairGap", &Hud::crosshairGap);
    r.Field("spreadScale", &Hud::spreadScale);
    r.Field("damageFlash", &Hud::damageFlash);
    r.Field("flashAlpha", &Hud::flashAlpha);
    r.Field("flashTime", &Hud::flashTime);
    r.Field("damageMarker", &Hud::damageMarker);
    r.Field("markerTime", &Hud::markerTime);
}

[[maybe_unused]] static const bool kCrosshairViews = engine::RegisterEnum<CrosshairView>(
    {{"None", CrosshairView::None}, {"PointOnly", CrosshairView::PointOnly}, {"CrossOnly", CrosshairView::CrossOnly},
     {"All", CrosshairView::All}});

}  // namespace kit
