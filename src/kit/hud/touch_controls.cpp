/*
 * Keeps the on-screen touch controls and the input system in step. PublishLayout gives KitInput
 * the screen circles of the stick and buttons, and KitInput answers with whether the controls are
 * visible and what is being touched. OnAfterFrame uses those answers to show the widgets, move the
 * knob and tint the buttons; no touch is interpreted here.
 */
#include "kit/hud/touch_controls.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "kit/input/kit_input.h"

namespace kit {

namespace {

/// The circle inscribed in a widget's rectangle on screen.
TouchLayout::Circle CircleOf(const engine::Ref<engine::RectTransform>& widget) {
    const engine::RectTransform* rect = widget.Get();
    if (!rect) return {};
    const auto corners = rect->ScreenCorners();
    // Corners 0 and 2 are opposite, so their midpoint is the centre. The shorter side sets the
    // radius: a widget of 200 by 120 gives 60.
    const engine::Vec2 center = (corners[0] + corners[2]) * 0.5f;
    const float width = glm::length(corners[1] - corners[0]);
    const float height = glm::length(corners[3] - corners[0]);
    return {center, std::min(width, height) * 0.5f};
}

}  // namespace

void TouchControls::OnStart() {
    // The fire button's colour at start serves as the idle colour of all four buttons, so it must
    // be read before the first tint.
    if (fireButton)
        if (auto* image = fireButton->Owner().GetComponent<engine::Image>()) m_idleColor = image->color;
    ShowControls(false);
}

void TouchControls::ShowControls(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    // Switches the children and not the owner, since this behaviour has to keep running to bring
    // them back.
    for (int i = 0; i < Owner().ChildCount(); ++i) Owner().Child(i)->SetActive(shown);
}

void TouchControls::PublishLayout() {
    const engine::Vec2 screen{static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    // The circles are measured again only when the screen size changes; a widget moved at the same
    // size keeps its published circle.
    if (screen == m_laidOutFor) return;
    m_laidOutFor = screen;
    TouchLayout layout;
    layout.stick = CircleOf(stick);
    layout.fire = CircleOf(fireButton);
    layout.zoom = CircleOf(zoomButton);
    layout.reload = CircleOf(reloadButton);
    layout.jump = CircleOf(jumpButton);
    KitInput::SetTouchLayout(layout);
}

void TouchControls::Tint(const engine::Ref<engine::RectTransform>& button, bool pressed, engine::Color idle) {
    if (!button) return;
    if (auto* image = button->Owner().GetComponent<engine::Image>()) image->color = pressed ? pressedColor : idle;
}

void TouchControls::OnAfterFrame() {
    // The layout is read with the controls laid out, even while they are hidden.
    PublishLayout();
    ShowControls(KitInput::TouchControlsVisible());
    if (!m_shown) return;
    const TouchView view = KitInput::Touches();
    if (knob && stick) {
        // The offset is scaled by half the stick's width: for a stick 160 wide, an offset of (0.5,
        // 0) puts the knob 40 units to the right of the stick's position.
        const float travel = stick->sizeDelta.x * 0.5f;
        knob->anchoredPosition = stick->anchoredPosition + view.stickOffset * travel;
    }
    Tint(fireButton, view.fireHeld, m_idleColor);
    Tint(zoomButton, view.zoomOn, m_idleColor);
    Tint(reloadButton, view.reloadHeld, m_idleColor);
    Tint(jumpButton, view.jumpHeld, m_idleColor);
}

ENGINE_REGISTER(TouchControls, engine::Behaviour) {
    r.Field("stick", &TouchControls::stick);
    r.Field("knob", &TouchControls::knob);
    r.Field("fireButton", &TouchControls::fireButton);
    r.Field("zoomButton", &TouchControls::zoomButton);
    r.Field("reloadButton", &TouchControls::reloadButton);
    r.Field("jumpButton", &TouchControls::jumpButton);
    r.Field("pressedColor", &TouchControls::pressedColor);
}

}  // namespace kit
